/*
 * Works in two passes: overlong lines first lose their middle, then the rejoined text gets its
 * zero-width spaces, so those never count towards a line's length.
 */
#include "MessageText.h"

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
    return line.Left(keep) + " " + kEllipsis + " " + line.Right(keep);
}
} // namespace

wxString WrappableMessage(const wxString& text)
{
    wxString shortened;
    std::size_t lineStart = 0;
    // `<=` admits the empty piece after a final line break: "a\n" has length 2 and takes a second
    // pass at lineStart 2.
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

    wxString wrapped;
    wrapped.reserve(shortened.length() + shortened.length() / kMessageRunLength);
    std::size_t run = 0;
    for (const wxUniChar c : shortened)
    {
        // Tested before appending, so a run of exactly 40 stays untouched and the space goes in
        // front of the 41st character.
        if (run == kMessageRunLength && !IsBreak(c))
        {
            wrapped += kZeroWidthSpace;
            run = 0;
        }
        wrapped += c;
        run = IsBreak(c) ? 0 : run + 1;
        if (c == '/')
        {
            wrapped += kZeroWidthSpace;
            run = 0;
        }
    }
    return wrapped;
}
