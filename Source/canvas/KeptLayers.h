// The canvas's picture kept between repaints: one opaque layer the size of the view, holding
// the background, the grid, the nodes and the links over them, as a whole repaint draws them.
// (Links in a layer of their own, laid over the nodes, would differ from drawing them in place
// by a rounding step at every antialiased pixel over a node; one layer keeps every pixel.)
// It is a Cairo surface (a wxBitmap on GTK3): drawn into through a wxMemoryDC, as any repaint
// draws, and moved and put on screen through Cairo directly.
#ifndef KESTREL_KEPTLAYERS_H
#define KESTREL_KEPTLAYERS_H

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxDC;

class KeptLayers
{
public:
    /// Makes the layer `size`; returns false when it already was (its pixels kept).
    bool Fit(const wxSize& size);
    const wxSize& Size() const { return m_size; }
    wxBitmap& Picture() { return m_picture; }

    /// Moves the pixels by `offset`; what comes into view holds nothing worth keeping until
    /// it is drawn again.
    void Shift(const wxPoint& offset);
    /// Puts the picture on `target` at its logical origin, which must be the view's, one unit
    /// a pixel. False when the DC offers no Cairo context for it.
    bool Composite(wxDC& target);

private:
    wxSize m_size{0, 0};
    wxBitmap m_picture;
    wxBitmap m_spare; ///< where a shift lands; swapped in afterwards
};

#endif
