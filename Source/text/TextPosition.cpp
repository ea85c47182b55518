/*
 * Turns a byte offset into a line and column by scanning the text once. PositionInText counts line
 * feeds up to the offset, then hands the start of the last line to ColumnAfter, which steps from
 * character to character with Utf8CharacterLength. For display columns each character is also
 * decoded and its width looked up in two range tables. Malformed bytes count as characters of one
 * byte, so a scan moves forward on any input. No state is kept between calls.
 */
#include "text/TextPosition.h"

#include <algorithm>
#include <cstring>

namespace
{
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// `length` must come from Utf8CharacterLength, since nothing is validated here. The bytes E2 82 AC
// give 0x2, then 0x82, then 0x20AC. A stray byte is returned as its own value, below 0x300, and so
// takes one cell.
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length == 1)
        return byte(0);
    // Indexed by sequence length: the bits of the lead byte that carry data.
    const unsigned char leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code = byte(0) & leadBits[length];
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (byte(i) & 0x3Fu);
    return code;
}

// Both ends are inclusive.
struct Range
{
    char32_t first;
    char32_t last;
};

// East Asian Wide and Fullwidth (Unicode 15), the blocks and the emoji that terminals draw in
// two cells.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202}, {0x1F210, 0x1F23B},
    {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
    {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945},
    {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks and zero-width characters that take no cell of their own.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},   {0x064B, 0x065F},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x2066, 0x206F},   {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// The table must be sorted and free of overlaps for the binary search. It finds the first range
// that doesn't end before `code`, which then only has to start early enough: 0x2330 lands on
// 0x23E9 to 0x23EC and is rejected.
template <std::size_t N> bool InRanges(const Range (&ranges)[N], char32_t code)
{
    const Range* end = ranges + N;
    const Range* range =
        std::lower_bound(ranges, end, code, [](const Range& r, char32_t c) { return r.last < c; });
    return range != end && range->first <= code;
}

constexpr std::size_t kTabStop = 8;
} // namespace

// `at` must be below text.size(), as the lead byte is read unchecked.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t at)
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
        // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F would
        // be a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        // After F0, a second byte below 90 would be overlong; after F4, one above 8F would pass
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    // The size test comes first, so that a sequence cut off by the end of the text is not read
    // past it.
    if (length == 1 || text.size() - at < length || byte(1) < low || byte(1) > high)
        return 1;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(byte(i)))
            return 1;
    return length;
}

std::size_t DisplayWidth(char32_t codePoint)
{
    // Neither table starts below 0x300, so common text skips both searches.
    if (codePoint < 0x300)
        return 1;
    if (InRanges(kZeroWidth, codePoint))
        return 0;
    return InRanges(kWide, codePoint) ? 2 : 1;
}

std::size_t ColumnAfter(std::string_view text, std::size_t from, std::size_t column,
                        std::size_t offset, ColumnUnit unit)
{
    offset = std::min(offset, text.size());
    // `from` must not exceed the clamped offset, or this unsigned subtraction wraps.
    if (unit == ColumnUnit::Byte)
        return column + (offset - from);
    for (std::size_t at = from; at < offset;)
    {
        const std::size_t length = Utf8CharacterLength(text, at);
        if (at + length > offset)
            break; // the offset is inside this character
        // A tab moves to the next of columns 9, 17, 25 and so on: from column 1 it adds 8, from
        // column 8 it adds 1.
        if (unit == ColumnUnit::Character)
            ++column;
        else if (text[at] == '\t')
            column += kTabStop - (column - 1) % kTabStop;
        else
            column += DisplayWidth(CodePointAt(text, at, length));
        at += length;
    }
    return column;
}

TextPosition PositionInText(std::string_view text, std::size_t offset, ColumnUnit unit)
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
    position.column = ColumnAfter(text, lineStart, 1, offset, unit);
    return position;
}
