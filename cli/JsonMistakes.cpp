/*
 * Looks at the bytes around the offset where a JSON parser stopped and words a reason for the
 * mistakes it recognises. The tests run in order and the first match wins; an empty string means
 * none matched.
 */
#include "JsonMistakes.h"

namespace
{
bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool StartsWith(std::string_view text, std::size_t at, std::string_view start)
{
    // The bounds test comes first because substr throws when the start is past the end. A text
    // that ends too early gives a shorter piece, which compares unequal.
    return at <= text.size() && text.substr(at, start.size()) == start;
}
} // namespace

std::string NamedJsonMistake(std::string_view text, std::size_t offset)
{
    if (offset == 0 && StartsWith(text, 0, "\xEF\xBB\xBF"))
        return "the file starts with a byte-order mark (EF BB BF), which JSON does not allow; "
               "save it as UTF-8 without one";
    if (offset >= text.size())
        return {};
    const char at = text[offset];
    if (at == ']' || at == '}')
    {
        // Walks back over white space: in "[1, 2, ]" the offset is 7, before stops at 6, and
        // text[5] is the comma.
        std::size_t before = offset;
        while (before > 0 && IsJsonSpace(text[before - 1]))
            --before;
        if (before > 0 && text[before - 1] == ',')
            return std::string("a comma before the closing '") + at +
                   "' (a trailing comma), which JSON does not allow";
    }
    if (StartsWith(text, offset, "//") || StartsWith(text, offset, "/*"))
        return "a comment, which JSON does not allow";
    if (at == '\'')
        return "a text in single quotes; JSON strings take double quotes";
    // The parser stops at the start of the word, or after a minus sign.
    const std::size_t word = offset > 0 && text[offset - 1] == '-' ? offset - 1 : offset;
    // For "-NaN" with the offset at 1, word is 0 and the entry with the minus sign matches.
    for (const char* number : {"NaN", "-NaN", "Infinity", "-Infinity"})
        if (StartsWith(text, word, number))
            return "'" + std::string(number) +
                   "' is no JSON number (JSON has no NaN or infinities); write a number";
    return {};
}
