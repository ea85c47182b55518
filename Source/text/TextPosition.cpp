#include "text/TextPosition.h"

#include <cstring>

namespace
{
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

/// The length of the UTF-8 sequence at `at` (strict: no overlong forms, no surrogates, nothing
/// above U+10FFFF), or 1 when the byte there starts none.
std::size_t CharacterLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 1;
    unsigned char low = 0x80; // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 1 || text.size() - at < length || byte(1) < low || byte(1) > high)
        return 1;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(byte(i)))
            return 1;
    return length;
}
} // namespace

TextPosition PositionInText(std::string_view text, std::size_t offset)
{
    if (offset > text.size())
        offset = text.size();
    TextPosition position;
    std::size_t lineStart = 0;
    for (const char* at = text.data(); at != text.data() + offset;)
    {
        const void* feed =
            std::memchr(at, '\n', static_cast<std::size_t>(text.data() + offset - at));
        if (feed == nullptr)
            break;
        ++position.line;
        at = static_cast<const char*>(feed) + 1;
        lineStart = static_cast<std::size_t>(at - text.data());
    }
    for (std::size_t at = lineStart; at < offset;)
    {
        const std::size_t length = CharacterLength(text, at);
        if (at + length > offset)
            break; // the offset is inside this character
        at += length;
        ++position.column;
    }
    return position;
}
