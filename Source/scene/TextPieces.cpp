#include "scene/TextPieces.h"

#include <algorithm>

namespace
{
constexpr std::size_t kPieceLength = 256;
/// A piece ends after a space when there is one this near its end.
constexpr std::size_t kSpaceSearch = 64;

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

std::vector<std::size_t> TextPieceStarts(const wxString& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t start = 0; start < text.length(); start = PieceEnd(text, start))
        starts.push_back(start);
    return starts;
}
