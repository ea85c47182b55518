// The canvas's picture kept between repaints: one opaque layer the size of the view, holding
// the background, the grid, the nodes and the links over them, as a whole repaint draws them.
// (Links in a layer of their own, laid over the nodes, would differ from drawing them in place
// by a rounding step at every antialiased pixel over a node; one layer keeps every pixel.)
// The layer is a Cairo image surface in the program's memory, drawn into through a wxGCDC with
// the font options of the DC it is put on (a window's antialias text otherwise than a
// bitmap's), so that what it holds comes out as drawing on that DC directly would; compositing
// copies it onto the DC's surface whole.
#ifndef KESTREL_KEPTLAYERS_H
#define KESTREL_KEPTLAYERS_H

#include <wx/gdicmn.h>

#include <memory>

class wxDC;
class wxGCDC;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_options cairo_font_options_t;

class KeptLayers
{
public:
    KeptLayers();
    ~KeptLayers();
    KeptLayers(const KeptLayers&) = delete;
    KeptLayers& operator=(const KeptLayers&) = delete;

    /// Makes the layer `size` and for the surface kind, scale and font options of `target`;
    /// returns false when it already was (its pixels kept), and also false, with `usable`
    /// false, when `target` has no Cairo context.
    bool Fit(wxDC& target, const wxSize& size, bool& usable);
    /// A DC that draws into the layer, clipped to `area`.
    std::unique_ptr<wxGCDC> Draw(const wxRect& area);
    /// Moves the pixels by `offset`; what comes into view holds nothing worth keeping until
    /// it is drawn again.
    void Shift(const wxPoint& offset);
    /// Puts the picture on the DC of the last Fit at its logical origin, which must be the
    /// view's, one unit a pixel.
    void Composite(wxDC& target);
    /// Lets the surfaces go.
    void Release();

private:
    wxSize m_size{0, 0};
    cairo_surface_t* m_picture = nullptr;
    cairo_surface_t* m_spare = nullptr; ///< where a shift lands; swapped in afterwards
    int m_surfaceType = -1;             ///< the cairo_surface_type_t of the target
    double m_scaleX = 1, m_scaleY = 1;  ///< the target's device pixels a logical one
    cairo_font_options_t* m_fontOptions; ///< the target context's, given to the layer's
};

#endif
