/*
 * Prepares a message for wrapping in two steps: each overlong line loses its middle, then long
 * runs without a break get zero-width spaces to break at. Shortening comes first, so the inserted
 * spaces don't count towards a line's length.
 */
#include "text/MessageText.h"

namespace
{
const wxUniChar kZeroWidthSpace(0x200B);
const wxUniChar kEllipsis(0x2026);

bool IsBreak(wxUniChar c) { return c == ' ' || c == '\n' || c == '\t' || c == kZeroWidthSpace; }

wxString Shortened(const wxString& line)
{
    if (line.length() <= kMessageParagraphLength)
        return line;
    const std::size_t keep = kMessageParagraphLength / 2;
    // A limit of 100 would keep 50 characters from each end, 103 in all with the ellipsis and its
    // two spaces.
    return line.Left(keep) + " " + kEllipsis + " " + line.Right(keep);
}
} // namespace

wxString WrappableMessage(const wxString& text)
{
    wxString shortened;
    std::size_t lineStart = 0;
    // The test includes equality so that an empty last line is handled too; lineEnd + 1 then
    // passes the length and ends the loop.
    while (lineStart <= text.length())
    {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == wxString::npos)
            lineEnd = text.length();
        shortened += Shortened(text.substr(lineStart, lineEnd - lineStart));
        if (lineEnd < text.length())
            shortened += '\n';
        lineStart = lineEnd + 1;
    }

    // Runs of up to kMessageRunLength characters stay as they are; a longer one is cut into
    // pieces that each end after a '/' where the piece's second half has one.
    wxString wrapped;
    wrapped.reserve(shortened.length() + shortened.length() / kMessageRunLength);
    std::size_t at = 0;
    const std::size_t length = shortened.length();
    while (at < length)
    {
        if (IsBreak(shortened[at]))
        {
            wrapped += shortened[at++];
            continue;
        }
        std::size_t runEnd = at;
        while (runEnd < length && !IsBreak(shortened[runEnd]))
            ++runEnd;
        while (runEnd - at > kMessageRunLength)
        {
            std::size_t cut = at + kMessageRunLength;
            // Searches backwards for the last '/' in the piece's second half. With a run length of
            // 40 it tries cuts from 40 down to 21 characters, and without a '/' the cut stays at
            // 40.
            for (std::size_t slash = cut; slash > at + kMessageRunLength / 2; --slash)
            {
                if (shortened[slash - 1] == '/')
                {
                    cut = slash;
                    break;
                }
            }
            wrapped += shortened.substr(at, cut - at);
            wrapped += kZeroWidthSpace;
            at = cut;
        }
        wrapped += shortened.substr(at, runEnd - at);
        at = runEnd;
    }
    return wrapped;
}
