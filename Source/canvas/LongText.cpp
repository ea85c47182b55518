/*
 * Splits a long node text into pieces, measures each once and draws those within horizontal reach
 * of the visible area. Extent and DrawNodeText both go through Get, so the measured size and the
 * drawn pieces come from one layout. Layouts are shared through the cache the caller passes in,
 * and a text not yet in it is measured while drawing.
 */
#include "canvas/LongText.h"

#include "scene/TextPieces.h"

#include "canvas/FreeStorage.h"

#include <wx/dc.h>

#include <algorithm>

namespace
{
/// Layouts kept at most; each holds its text.
constexpr std::size_t kMaxLayouts = 64;
} // namespace

bool IsUnscaled(wxDC& dc)
{
    double x = 1.0;
    double y = 1.0;
    dc.GetUserScale(&x, &y);
    double logicalX = 1.0;
    double logicalY = 1.0;
    dc.GetLogicalScale(&logicalX, &logicalY);
    return x == 1.0 && y == 1.0 && logicalX == 1.0 && logicalY == 1.0;
}

const LongTextLayouts::Layout& LongTextLayouts::Get(wxDC& dc, const wxString& text)
{
    // The key is the text alone, not the font, so layouts measured in another font must be cleared
    // first.
    const auto found = m_layouts.find(text);
    if (found != m_layouts.end())
        return found->second;
    // A full cache is emptied whole, which ends any reference an earlier call returned.
    if (m_layouts.size() >= kMaxLayouts)
        m_layouts.clear();
    Layout layout;
    int x = 0;
    layout.starts = TextPieceStarts(text);
    for (std::size_t i = 0; i < layout.starts.size(); ++i)
    {
        const std::size_t start = layout.starts[i];
        const std::size_t end = i + 1 < layout.starts.size() ? layout.starts[i + 1] : text.length();
        wxCoord width = 0;
        wxCoord height = 0;
        dc.GetTextExtent(text.substr(start, end - start), &width, &height);
        // Pieces 300 and 280 wide get offsets 0 and 300, and the extent becomes 580 wide.
        layout.offsets.push_back(x);
        layout.widths.push_back(width);
        x += width;
        layout.extent.y = std::max(layout.extent.y, height);
    }
    layout.extent.x = x;
    return m_layouts.emplace(text, std::move(layout)).first->second;
}

wxSize LongTextLayouts::Extent(wxDC& dc, const wxString& text) { return Get(dc, text).extent; }

void DrawNodeText(wxDC& dc, const wxString& text, const wxPoint& at, const wxRect* visible,
                  LongTextLayouts* layouts)
{
    const int x = at.x;
    const int y = at.y;
    // Stored offsets are in pixels, so a scaled DC draws the text whole.
    if (visible == nullptr || layouts == nullptr || !LongTextLayouts::IsLong(text) ||
        !IsUnscaled(dc))
    {
        dc.DrawText(text, x, y);
        return;
    }
    const LongTextLayouts::Layout& layout = layouts->Get(dc, text);
    // Glyphs may overhang their piece's extent a little.
    const int margin = layout.extent.y;
    const long left = static_cast<long>(visible->x) - margin;
    const long right = static_cast<long>(visible->x) + visible->width + margin;
    for (std::size_t i = 0; i < layout.starts.size(); ++i)
    {
        const long pieceLeft = static_cast<long>(x) + layout.offsets[i];
        // With `visible` from 500 to 800 and height 20, a piece spanning 100 to 400 ends before
        // 480 and is skipped.
        if (pieceLeft + layout.widths[i] < left || pieceLeft > right)
            continue;
        const std::size_t end = i + 1 < layout.starts.size() ? layout.starts[i + 1] : text.length();
        dc.DrawText(text.substr(layout.starts[i], end - layout.starts[i]),
                    static_cast<int>(pieceLeft), y);
    }
}

void LongTextLayouts::Clear() { FreeStorage(m_layouts); }
