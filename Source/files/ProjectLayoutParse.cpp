// The quick way through a load: a text in exactly the layout that the writer produces (the
// root's "TagCount" then "Nodes", each node's eight members in the writer's order, integers in
// range, strings within their limits) is read straight into records, without the general
// parser's events. Anything else, however small, makes this parse give up before it has
// changed a byte of the text, and the general parse (ProjectParse.cpp) reads the text from the
// start: it alone decides every refusal, so a text is refused exactly as it always was.
//
// What is accepted here is a subset of what the general parse accepts, and gives the same
// records: strict JSON (RFC 8259 whitespace, no leading zeros, no fractions or exponents),
// every member present once and of its type. Strings with escapes are checked on the way and
// decoded over the text only once the whole text has been accepted, as the general parse
// decodes them in place.
#include "files/ProjectLoad.h"
#include "files/ProjectText.h"
#include "model/Node.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ProjectLoading
{
namespace
{
bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// The value of a hexadecimal digit, or -1.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The code point of the four hexadecimal digits at `at`, or -1.
long Hex4(const char* at)
{
    long value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int digit = HexValue(at[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

/// The bytes an escape stands for, after its backslash: 1 for the short escapes; 1 to 3 for a
/// \u escape outside the surrogates (UTF-8), whose length in the text is then 6. 0 for what
/// this parse leaves to the general one: surrogates and anything invalid.
std::size_t EscapedBytes(const char* escape, char& decoded, long& codePoint)
{
    codePoint = -1;
    switch (*escape)
    {
    case '"':
    case '\\':
    case '/':
        decoded = *escape;
        return 1;
    case 'b':
        decoded = '\b';
        return 1;
    case 'f':
        decoded = '\f';
        return 1;
    case 'n':
        decoded = '\n';
        return 1;
    case 'r':
        decoded = '\r';
        return 1;
    case 't':
        decoded = '\t';
        return 1;
    case 'u':
        codePoint = Hex4(escape + 1);
        if (codePoint < 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return 0;
        return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
    default:
        return 0;
    }
}

/// Decodes the escaped string of `length` raw bytes at `at` over itself; returns its decoded
/// length. The string was checked by the parse.
std::size_t DecodeInPlace(char* at, std::size_t length)
{
    const char* from = at;
    const char* const end = at + length;
    char* to = at;
    while (from < end)
    {
        if (*from != '\\')
        {
            *to++ = *from++;
            continue;
        }
        char decoded = 0;
        long codePoint = 0;
        const std::size_t bytes = EscapedBytes(from + 1, decoded, codePoint);
        if (codePoint < 0)
        {
            *to++ = decoded;
            from += 2;
            continue;
        }
        const auto point = static_cast<unsigned long>(codePoint);
        if (bytes == 1)
            *to++ = static_cast<char>(point);
        else if (bytes == 2)
        {
            *to++ = static_cast<char>(0xC0 | (point >> 6));
            *to++ = static_cast<char>(0x80 | (point & 0x3F));
        }
        else
        {
            *to++ = static_cast<char>(0xE0 | (point >> 12));
            *to++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (point & 0x3F));
        }
        from += 6;
    }
    return static_cast<std::size_t>(to - at);
}

/// One pass over the text; every method returns false where the text leaves the layout.
/// `kReadsOn`: the text is read from its file as the parse goes; otherwise it is all there,
/// and the zero byte after it ends every loop without a test of its own.
template <bool kReadsOn> class LayoutParser
{
public:
    LayoutParser(ProjectText& text, Project& project)
        : m_text(text), m_at(text.Begin()), m_project(project)
    {
    }

    bool Parse()
    {
        std::uint64_t tagCount = 0;
        if (!Take('{') || !Key("\"TagCount\"") || !Unsigned(tagCount) || !Take(',') ||
            !Key("\"Nodes\"") || !Take('['))
            return false;
        SkipSpace();
        if (Peek() == ']')
            ++m_at;
        else
        {
            for (;;)
            {
                if (!Node())
                    return false;
                SkipSpace();
                const char c = Peek();
                ++m_at;
                if (c == ']')
                    break;
                if (c != ',')
                    return false;
            }
        }
        if (!Take('}'))
            return false;
        SkipSpace();
        // The end of the text, read whole, with no zero byte in it.
        if (Peek() != '\0' || !m_text.Complete() || m_text.ZeroAt() != ProjectText::kNoZero ||
            m_text.ReadError() != 0)
            return false;
        m_project.fileTagCount = static_cast<std::uint32_t>(tagCount);
        for (const Escaped& escaped : m_escaped)
        {
            NodeRecord& record = m_project.nodes[escaped.node];
            if (escaped.inType)
                record.typeLength = static_cast<std::uint32_t>(
                    DecodeInPlace(const_cast<char*>(record.type), record.typeLength));
            else
                record.textLength = static_cast<std::uint32_t>(
                    DecodeInPlace(const_cast<char*>(record.text), record.textLength));
        }
        return true;
    }

private:
    /// A string with escapes, still raw in the text.
    struct Escaped
    {
        std::uint32_t node;
        bool inType;
    };

    /// The byte at `at`. A zero byte is either the end of what has been read so far, and the
    /// text is read on, or the end of the text; so the common case costs one test.
    char At(char* at) const
    {
        const char c = *at;
        if constexpr (kReadsOn)
            return c != '\0' ? c : ReadOn(at);
        return c;
    }
    /// Kept out of line, so that the loops that test every byte stay small.
    [[gnu::noinline, gnu::cold]] char ReadOn(char* at) const
    {
        return kReadsOn ? m_text.AtZero(at) : '\0';
    }
    char Peek() const { return At(m_at); }

    // The loops below run on a local pointer, which stays in a register: the call that reads
    // on happens only at a zero byte.
    void SkipSpace()
    {
        char* at = m_at;
        while (IsSpace(At(at)))
            ++at;
        m_at = at;
    }

    bool Take(char c)
    {
        SkipSpace();
        if (Peek() != c)
            return false;
        ++m_at;
        return true;
    }

    /// The bytes of `word` here.
    template <std::size_t N> bool Word(const char (&word)[N])
    {
        char* at = m_at;
        for (std::size_t i = 0; i + 1 < N; ++i, ++at)
            if (At(at) != word[i])
                return false;
        m_at = at;
        return true;
    }

    /// The key `quoted` (with its quotes, as the writer spells it) and its colon.
    template <std::size_t N> bool Key(const char (&quoted)[N])
    {
        SkipSpace();
        return Word(quoted) && Take(':');
    }

    /// A string of at most `limit` bytes once decoded: where it starts and its raw length.
    bool String(const char*& start, std::uint32_t& length, std::size_t limit, bool& escaped)
    {
        if (!Take('"'))
            return false;
        char* at = m_at;
        start = at;
        std::size_t decoded = 0;
        escaped = false;
        for (;;)
        {
            const auto c = static_cast<unsigned char>(*at);
            if (c == '"')
                break;
            if (c < 0x20)
            {
                // A control byte, or the end of the text; or only of what has been read.
                if (c == 0 && ReadOn(at) != '\0')
                    continue;
                return false;
            }
            if (c == '\\')
            {
                // The escape's bytes read, as far as the text has them.
                for (char* next = at + 1; next < at + 6 && At(next) != '\0'; ++next)
                {
                }
                char ignored = 0;
                long codePoint = 0;
                const std::size_t bytes = EscapedBytes(at + 1, ignored, codePoint);
                if (bytes == 0)
                    return false;
                decoded += bytes;
                at += codePoint < 0 ? 2 : 6;
                escaped = true;
                continue;
            }
            ++decoded;
            ++at;
        }
        m_at = at + 1;
        if (decoded > limit)
            return false;
        // No more than six bytes of text for each byte decoded: within 32 bits.
        length = static_cast<std::uint32_t>(at - start);
        return true;
    }

    /// An integer without fraction or exponent, as sign and magnitude; at most ten digits.
    bool Integer(bool& negative, std::uint64_t& magnitude)
    {
        SkipSpace();
        char* at = m_at;
        negative = At(at) == '-';
        if (negative)
            ++at;
        const char first = At(at);
        if (!IsDigit(first))
            return false;
        std::uint64_t value = 0;
        char* const digits = at;
        for (char c = first; IsDigit(c); c = At(at))
        {
            if (at - digits == 10)
                return false;
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            ++at;
        }
        const char after = At(at);
        m_at = at;
        magnitude = value;
        return (first != '0' || at - digits == 1) && after != '.' && after != 'e' && after != 'E';
    }

    /// An integer from 0 to 4294967295 ("-0" is 0, as the general parse reads it).
    bool Unsigned(std::uint64_t& value)
    {
        bool negative = false;
        if (!Integer(negative, value))
            return false;
        return value <= std::numeric_limits<std::uint32_t>::max() && (!negative || value == 0);
    }

    /// An integer from -2147483648 to 2147483647.
    bool Signed(std::int32_t& value)
    {
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (!Integer(negative, magnitude))
            return false;
        const std::int64_t signedValue =
            negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        if (signedValue < std::numeric_limits<std::int32_t>::min() ||
            signedValue > std::numeric_limits<std::int32_t>::max())
            return false;
        value = static_cast<std::int32_t>(signedValue);
        return true;
    }

    /// An array of exactly two integers from -2147483648 to 2147483647.
    bool Point(wxPoint& point)
    {
        return Take('[') && Signed(point.x) && Take(',') && Signed(point.y) && Take(']');
    }

    bool Node()
    {
        NodeRecord record;
        SkipSpace();
        // Where the object starts, as the general parse records it; beyond 4 GiB the largest.
        record.offset = static_cast<std::uint32_t>(
            std::min<std::size_t>(static_cast<std::size_t>(m_at - m_text.Begin()),
                                  std::numeric_limits<std::uint32_t>::max()));
        bool typeEscaped = false;
        bool textEscaped = false;
        if (!Take('{') || !Key("\"NodeType\"") ||
            !String(record.type, record.typeLength, kMaxNodeTypeBytes, typeEscaped) || !Take(',') ||
            !Key("\"NodeText\"") ||
            !String(record.text, record.textLength, kMaxNodeTextBytes, textEscaped) || !Take(',') ||
            !Key("\"Position\"") || !Point(record.position) || !Take(',') ||
            !Key("\"HalfExtent\"") || !Point(record.halfExtent) || !Take(',') || !Key("\"IsHead\""))
            return false;
        SkipSpace();
        if (Peek() == 't')
        {
            if (!Word("true"))
                return false;
            record.isHead = true;
        }
        else if (!Word("false"))
            return false;
        std::uint64_t tag = 0;
        if (!Take(',') || !Key("\"Tag\"") || !Unsigned(tag) || !Take(',') ||
            !Key("\"ParentTag\"") || !Signed(record.parentTag) || !Take(',') || !Key("\"Index\""))
            return false;
        record.tag = static_cast<std::uint32_t>(tag);
        bool negative = false;
        std::uint64_t index = 0;
        if (!Integer(negative, index) || !Take('}'))
            return false;
        // Read as the general parse reads it: a negative Index wraps into the unsigned range.
        if (negative)
        {
            if (index > std::uint64_t{1} << 31)
                return false;
            record.index = static_cast<std::uint32_t>(0 - index);
        }
        else
        {
            if (index > std::numeric_limits<std::uint32_t>::max())
                return false;
            record.index = static_cast<std::uint32_t>(index);
        }
        const auto position = static_cast<std::uint32_t>(m_project.nodes.size());
        if (typeEscaped)
            m_escaped.push_back({position, true});
        if (textEscaped)
            m_escaped.push_back({position, false});
        m_project.nodes.push_back(record);
        return true;
    }

    ProjectText& m_text;
    char* m_at;
    Project& m_project;
    ScratchVector<Escaped> m_escaped;
};
} // namespace

bool ParseWrittenLayout(ProjectText& text, std::size_t size, Project& project)
{
    if (text.ZeroAt() != ProjectText::kNoZero || text.ReadError() != 0)
        return false;
    project.nodes.reserve(size / kShortestNodeText + 1);
    if (text.Complete() ? LayoutParser<false>(text, project).Parse()
                        : LayoutParser<true>(text, project).Parse())
        return true;
    project.nodes.clear();
    return false;
}
} // namespace ProjectLoading
