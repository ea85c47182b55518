// The character rules of XML 1.0 for element names and character data, over strict UTF-8, and
// the messages that show a node's texts safely.
#include "files/XmlNameRules.h"

#include "model/Node.h"
#include "files/XmlWords.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace XmlExporting
{
namespace
{

/// One decoded character; `length` is 0 when the bytes at the position are not UTF-8.
struct Decoded
{
    char32_t codePoint = 0;
    std::size_t length = 0;
};

/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
Decoded DecodeUtf8(const std::string& text, std::size_t at)
{
    // Through unsigned char, since a plain char may be signed and bytes from 0x80 up would compare
    // as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    // The lead byte gives the length, the top bits and the smallest value that needs that length.
    // 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could only begin overlong forms,
    // so they fall through to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return {};
    // Refuses a character cut off by the end of the text. Callers pass `at` below the size, so the
    // subtraction cannot wrap.
    if (text.size() - at < length)
        return {};
    for (std::size_t i = 1; i < length; ++i)
    {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return {};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // E0 80 AF decodes to 0x2F, below the 0x800 minimum for three bytes, and is refused as
    // overlong; ED A0 80 gives the surrogate 0xD800, and F4 90 80 80 gives 0x110000, past the last
    // code point.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    return {codePoint, length};
}

/// XML 1.0 NameStartChar without ':', since a namespace-aware reader takes a colon for an
/// undeclared prefix.
bool IsNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

// Takes in every start character, so a name's later characters need only this test.
bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// U+FFFE, U+FFFF and the control characters below 0x20 other than tab, line feed and carriage
// return are valid UTF-8 but not XML characters; 0x7F is allowed.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

/// For each ASCII byte: 1 when it may start a name, 2 when it may stand inside one.
unsigned char AsciiNameClass(unsigned char byte)
{
    // Filled once, on the first call, from the two predicates, so the table cannot disagree with
    // them. 'A' gets 3, '-' gets 2 and a space 0.
    static const auto kClasses = []
    {
        std::array<unsigned char, 0x80> classes{};
        for (char32_t c = 0; c < 0x80; ++c)
            classes[c] =
                static_cast<unsigned char>((IsNameStartChar(c) ? 1 : 0) | (IsNameChar(c) ? 2 : 0));
        return classes;
    }();
    // The table has 128 entries, so `byte` must be below 0x80; IsValidElementName tests that
    // first.
    return kClasses[byte];
}

std::string Hex(unsigned value, int digits)
{
    // `digits` is a minimum width: 0xA with 2 gives "0A", and a larger value is written in full.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

/// Empty when `text` can stand as XML character data (after escaping & < >), otherwise what
/// is wrong with it, in words.
std::string CharacterDataProblem(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();)
    {
        // The bound comes first because Word reads eight bytes. A word that fails is not yet a
        // fault: the steps below take one character, then the next eight bytes are tried from
        // there.
        if (at + 8 <= text.size() && AllPrintableAscii(Word(text, at)))
        {
            at += 8;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80 && (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r'))
        {
            ++at;
            continue;
        }
        // Only bytes from 0x80 up and the control characters XML forbids get this far.
        const Decoded c = DecodeUtf8(text, at);
        if (c.length == 0)
            return "is not valid UTF-8 text (the byte 0x" +
                   Hex(static_cast<unsigned char>(text[at]), 2) + " cannot stand there)";
        if (!IsXmlChar(c.codePoint))
            return c.codePoint < 0x20 ? "holds the control character 0x" + Hex(c.codePoint, 2) +
                                            ", which an XML file cannot hold"
                                      : "holds the character U+" + Hex(c.codePoint, 4) +
                                            ", which an XML file cannot hold";
        at += c.length;
    }
    return {};
}

// ---- Messages ------------------------------------------------------------------------------

/// A node's text as it can be shown in a message: bytes that are not printable UTF-8 appear
/// as \xNN, and long texts are cut short.
std::string Shown(const std::string& text)
{
    constexpr std::size_t kMaxCharacters = 40;
    std::string shown;
    std::size_t characters = 0;
    // Counts decoded characters, not bytes; an escaped one also counts once, however many \xNN it
    // takes.
    for (std::size_t at = 0; at < text.size(); ++characters)
    {
        // Tested only while text remains, so exactly 40 characters are shown whole and a 41st
        // turns into "...".
        if (characters == kMaxCharacters)
            return shown + "...";
        const Decoded c = DecodeUtf8(text, at);
        // 0x7F and U+0080 to U+009F are legal in XML but do not print, so they are escaped too.
        if (c.length == 0 || c.codePoint < 0x20 || c.codePoint == 0x7F ||
            (c.codePoint >= 0x80 && c.codePoint < 0xA0) || !IsXmlChar(c.codePoint))
        {
            // A byte that does not decode is taken alone, so the loop moves on and the next byte
            // gets its own chance. U+0085 decodes with length 2 and shows as \xC2\x85.
            const std::size_t length = c.length == 0 ? 1 : c.length;
            for (std::size_t i = 0; i < length; ++i)
                shown += "\\x" + Hex(static_cast<unsigned char>(text[at + i]), 2);
            at += length;
        }
        else
        {
            shown.append(text, at, c.length);
            at += c.length;
        }
    }
    return shown;
}

std::string Quoted(const std::string& text) { return "\"" + Shown(text) + "\""; }

std::string BadLabelMessage(const Node& node, const std::string& problem)
{
    return kCannotExport + std::string("the label ") + Quoted(node.NodeText()) + " of an " +
           Quoted(node.NodeType()) + " node " + problem + ".";
}
} // namespace

bool IsValidElementName(const std::string& name)
{
    // The loop below would accept an empty name, having nothing to test.
    if (name.empty())
        return false;
    for (std::size_t at = 0; at < name.size();)
    {
        const auto byte = static_cast<unsigned char>(name[at]);
        // These are the bits of AsciiNameClass: 1 for the first character, 2 for later ones. So
        // "a-b" passes, but "-a" fails, as '-' has only bit 2.
        const unsigned char wanted = at == 0 ? 1 : 2;
        if (byte < 0x80)
        {
            if ((AsciiNameClass(byte) & wanted) == 0)
                return false;
            ++at;
            continue;
        }
        // Beyond ASCII the table does not reach, so the character is decoded and put to the same
        // two predicates.
        const Decoded c = DecodeUtf8(name, at);
        if (c.length == 0 || !(at == 0 ? IsNameStartChar(c.codePoint) : IsNameChar(c.codePoint)))
            return false;
        at += c.length;
    }
    return true;
}

std::string Describe(const Node& node)
{
    if (node.NodeText().empty())
        return "a " + Quoted(node.NodeType()) + " node without a label";
    return "the " + Quoted(node.NodeType()) + " node labelled " + Quoted(node.NodeText());
}

std::string BadNameMessage(const Node& node)
{
    std::string message = kCannotExport;
    message += "the node type " + Quoted(node.NodeType()) + " is not a valid XML element name";
    if (!node.NodeText().empty())
        message += " (on the node labelled " + Quoted(node.NodeText()) + ")";
    message += ". An element name starts with a letter or \"_\" and holds only letters, "
               "digits, \"-\", \"_\" and \".\", without spaces.";
    return message;
}

std::string LabelProblem(const Node& node)
{
    // Wraps the bare reason in a full sentence that names the node; CharacterDataFault returns the
    // reason alone.
    const std::string problem = CharacterDataProblem(node.NodeText());
    return problem.empty() ? std::string() : BadLabelMessage(node, problem);
}

std::string CharacterDataFault(const std::string& text) { return CharacterDataProblem(text); }

std::string ShownText(const std::string& text) { return Shown(text); }
} // namespace XmlExporting
