#include "canvas/LongText.h"

#include <wx/dc.h>

#include <algorithm>

namespace
{
constexpr std::size_t kPieceLength = 256;
/// A piece ends after a space when there is one this near its end.
constexpr std::size_t kSpaceSearch = 64;
/// Layouts kept at most; each holds its text.
constexpr std::size_t kMaxLayouts = 64;

/// Characters that shape together with the one before them: a piece never starts with one.
bool JoinsPrevious(wxUniChar c)
{
    const wxUint32 v = c.GetValue();
    return (v >= 0x0300 && v <= 0x036F) || (v >= 0x1AB0 && v <= 0x1AFF) ||
           (v >= 0x1DC0 && v <= 0x1DFF) || (v >= 0x200C && v <= 0x200D) ||
           (v >= 0x20D0 && v <= 0x20FF) || (v >= 0xFE00 && v <= 0xFE0F) ||
           (v >= 0xFE20 && v <= 0xFE2F) || (v >= 0x1F3FB && v <= 0x1F3FF) ||
           (v >= 0xE0100 && v <= 0xE01EF);
}

/// Where the piece that starts at `start` ends.
std::size_t PieceEnd(const wxString& text, std::size_t start)
{
    const std::size_t length = text.length();
    if (length - start <= kPieceLength)
        return length;
    std::size_t end = start + kPieceLength;
    for (std::size_t at = end; at > end - kSpaceSearch; --at)
    {
        if (text[at - 1] == ' ')
            return at;
    }
    // A text made only of joining characters is cut all the same, a little later.
    const std::size_t latest = std::min(length, end + kSpaceSearch);
    while (end < latest && (JoinsPrevious(text[end]) || text[end - 1] == wxUniChar(0x200D)))
        ++end;
    return end;
}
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
    const auto found = m_layouts.find(text);
    if (found != m_layouts.end())
        return found->second;
    if (m_layouts.size() >= kMaxLayouts)
        m_layouts.clear();
    Layout layout;
    int x = 0;
    for (std::size_t start = 0; start < text.length();)
    {
        const std::size_t end = PieceEnd(text, start);
        wxCoord width = 0;
        wxCoord height = 0;
        dc.GetTextExtent(text.substr(start, end - start), &width, &height);
        layout.starts.push_back(start);
        layout.offsets.push_back(x);
        layout.widths.push_back(width);
        x += width;
        layout.extent.y = std::max(layout.extent.y, height);
        start = end;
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
        if (pieceLeft + layout.widths[i] < left || pieceLeft > right)
            continue;
        const std::size_t end = i + 1 < layout.starts.size() ? layout.starts[i + 1] : text.length();
        dc.DrawText(text.substr(layout.starts[i], end - layout.starts[i]),
                    static_cast<int>(pieceLeft), y);
    }
}
