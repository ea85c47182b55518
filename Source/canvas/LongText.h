// Node texts of thousands of characters. Measuring or drawing a text lays out its whole
// length, however little of it can be seen: about 25 ms for 64 KiB of Latin text, and drawing
// costs twice that again. A long text is therefore cut into pieces, each measured once, and a
// repaint draws only the pieces that can reach the visible area.
#ifndef KESTREL_LONGTEXT_H
#define KESTREL_LONGTEXT_H

#include "scene/TextPieces.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

class wxDC;

/// Whether one logical unit of `dc` is one pixel: no user or logical scale.
bool IsUnscaled(wxDC& dc);

/// The pieces of the long texts one extent cache has measured, in its font.
class LongTextLayouts
{
public:
    static bool IsLong(const wxString& text) { return IsLongText(text); }

    /// The extent of a long `text` in the DC's current font (DC unscaled), as DrawNodeText
    /// draws it: its pieces side by side.
    wxSize Extent(wxDC& dc, const wxString& text);
    /// Forgets every layout (the font or the text conversion changed).
    void Clear();

private:
    struct Layout
    {
        wxSize extent;
        std::vector<std::size_t> starts; ///< first character of each piece
        std::vector<int> offsets;        ///< x of each piece from the text's start
        std::vector<int> widths;
    };
    const Layout& Get(wxDC& dc, const wxString& text);

    std::unordered_map<wxString, Layout, wxStringHash, wxStringEqual> m_layouts;

    friend void DrawNodeText(wxDC& dc, const wxString& text, const wxPoint& at,
                             const wxRect* visible, LongTextLayouts* layouts);
};

/// Draws `text` at `at` as wxDC::DrawText does. A long text is drawn in the pieces of
/// `layouts` (the cache it was measured with), only where they can reach `visible` (client
/// coordinates); without either it is drawn whole.
void DrawNodeText(wxDC& dc, const wxString& text, const wxPoint& at, const wxRect* visible,
                  LongTextLayouts* layouts);

#endif
