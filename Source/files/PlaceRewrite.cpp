#include "files/PlaceRewrite.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace
{
/// A stretch of the text and what replaces it.
struct Replacement
{
    std::size_t begin;
    std::size_t end;
    int value;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Reads a valid JSON text; every step leaves `at` on the first byte after what it read.
class Scanner
{
public:
    Scanner(std::string_view text, std::size_t at) : m_text(text), m_at(at) {}

    bool Take(char c)
    {
        SkipSpace();
        if (m_at >= m_text.size() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    /// A string whose opening quote is next, decoded as far as comparing names needs: escapes
    /// of ASCII characters come out as themselves, any other as a zero byte.
    bool ReadName(std::string& name)
    {
        name.clear();
        if (!Take('"'))
            return false;
        while (m_at < m_text.size() && m_text[m_at] != '"')
        {
            const char c = m_text[m_at++];
            if (c != '\\')
            {
                name += c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const char escaped = m_text[m_at++];
            if (escaped != 'u')
            {
                name += escaped == '"' || escaped == '\\' || escaped == '/' ? escaped : '\0';
                continue;
            }
            if (m_at + 4 > m_text.size())
                return false;
            const unsigned long code = std::stoul(std::string(m_text.substr(m_at, 4)), nullptr, 16);
            m_at += 4;
            name += code < 0x80 ? static_cast<char>(code) : '\0';
        }
        return Take('"');
    }

    /// Passes over one value of any kind. Nesting is counted, not recursed into.
    bool SkipValue()
    {
        SkipSpace();
        std::size_t depth = 0;
        do
        {
            if (m_at >= m_text.size())
                return false;
            const char c = m_text[m_at];
            if (c == '"')
            {
                SkipString();
                continue;
            }
            ++m_at;
            if (c == '[' || c == '{')
                ++depth;
            else if (c == ']' || c == '}')
                --depth;
            else if (depth == 0)
            {
                // A number, true, false or null: runs to the next delimiter.
                while (m_at < m_text.size() && !IsSpace(m_text[m_at]) && m_text[m_at] != ',' &&
                       m_text[m_at] != '}' && m_text[m_at] != ']')
                    ++m_at;
            }
            SkipSpace();
        } while (depth > 0);
        return true;
    }

    /// The stretch of the number that comes next.
    bool Number(std::size_t& begin, std::size_t& end)
    {
        SkipSpace();
        begin = m_at;
        while (m_at < m_text.size() &&
               (m_text[m_at] == '-' || (m_text[m_at] >= '0' && m_text[m_at] <= '9')))
            ++m_at;
        end = m_at;
        return end > begin;
    }

private:
    void SkipSpace()
    {
        while (m_at < m_text.size() && IsSpace(m_text[m_at]))
            ++m_at;
    }
    void SkipString()
    {
        ++m_at;
        while (m_at < m_text.size() && m_text[m_at] != '"')
            m_at += m_text[m_at] == '\\' ? 2u : 1u;
        ++m_at;
    }

    std::string_view m_text;
    std::size_t m_at;
};

/// Finds the two numbers of the first "Position" and "HalfExtent" of the object at `offset`.
bool FindPlaces(std::string_view text, std::size_t offset, const NodePlace& place,
                std::vector<Replacement>& replacements)
{
    if (offset >= text.size() || text[offset] != '{')
        return false;
    Scanner scan(text, offset + 1);
    bool positionSeen = false;
    bool extentSeen = false;
    std::string name;
    if (scan.Take('}'))
        return false;
    do
    {
        if (!scan.ReadName(name) || !scan.Take(':'))
            return false;
        const bool position = name == "Position" && !positionSeen;
        const bool extent = name == "HalfExtent" && !extentSeen;
        if (!position && !extent)
        {
            if (!scan.SkipValue())
                return false;
            continue;
        }
        const wxPoint& point = position ? place.position : place.halfExtent;
        Replacement x{0, 0, point.x};
        Replacement y{0, 0, point.y};
        if (!scan.Take('[') || !scan.Number(x.begin, x.end) || !scan.Take(',') ||
            !scan.Number(y.begin, y.end))
            return false;
        replacements.push_back(x);
        replacements.push_back(y);
        // The rest of the array: elements after the second are kept as they are.
        while (scan.Take(','))
            if (!scan.SkipValue())
                return false;
        if (!scan.Take(']'))
            return false;
        (position ? positionSeen : extentSeen) = true;
    } while (scan.Take(','));
    return positionSeen && extentSeen && scan.Take('}');
}
} // namespace

bool RewritePlaces(std::string_view text, const std::vector<std::uint32_t>& offsets,
                   const std::vector<NodePlace>& places, std::ostream& out)
{
    if (offsets.size() != places.size())
        return false;
    std::vector<Replacement> replacements;
    replacements.reserve(4 * places.size());
    std::size_t last = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i)
    {
        if (i > 0 && offsets[i] <= last)
            return false;
        last = offsets[i];
        const std::size_t before = replacements.size();
        if (!FindPlaces(text, offsets[i], places[i], replacements))
            return false;
        // Position may come after HalfExtent in the object: keep the stretches in text order.
        if (replacements[before].begin > replacements[before + 2].begin)
        {
            std::swap(replacements[before], replacements[before + 2]);
            std::swap(replacements[before + 1], replacements[before + 3]);
        }
    }
    std::size_t from = 0;
    for (const Replacement& r : replacements)
    {
        out.write(text.data() + from, static_cast<std::streamsize>(r.begin - from));
        const std::string number = std::to_string(r.value);
        out.write(number.data(), static_cast<std::streamsize>(number.size()));
        from = r.end;
    }
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
    return true;
}
