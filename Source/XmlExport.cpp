// The XML export: a check that the graph is a tree that can be written as well-formed XML,
// and a writer for it. The export itself checks and writes in one walk, into memory, and
// creates the file only once the walk found nothing. Walks keep their own stack, never
// recursing, so the depth of a tree is limited by memory and not by the thread's stack.
#include "XmlExport.h"

#include "AtomicFile.h"
#include "Node.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace
{
/// Asks for every cache line of `node` ahead of use. Nodes lie apart in the heap, so a walk
/// that waits for each one in turn spends most of its time waiting for memory.
void Prefetch(const Node* node)
{
    const char* first = reinterpret_cast<const char*>(node);
    for (std::size_t offset = 0; offset < sizeof(Node); offset += 64)
        __builtin_prefetch(first + offset);
    __builtin_prefetch(first + sizeof(Node) - 1);
}

/// How many nodes ahead the passes ask for memory.
constexpr std::size_t kPrefetchAhead = 8;

bool HasLiveChild(const Node& node)
{
    for (const Node* child : node.Children)
        if (!child->IsDeleted)
            return true;
    return false;
}

// ---- Eight bytes at a time -----------------------------------------------------------------
// Labels are mostly plain text; testing a word at once instead of each byte takes about a third
// off the check of a tree.

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t Word(const std::string& text, std::size_t at)
{
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
}

/// Whether every byte of `word` lies in 0x20..0x7F. A byte below 0x20 borrows in the
/// subtraction and so sets its own high bit; a borrow it passes on can only make the answer
/// false, never true.
bool AllPrintableAscii(std::uint64_t word)
{
    return ((word | (word - 0x20 * kEveryByte)) & kHighBits) == 0;
}

/// Whether some byte of `word` equals `byte`.
bool HasByte(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t zeroWhereEqual = word ^ (byte * kEveryByte);
    return ((zeroWhereEqual - kEveryByte) & ~zeroWhereEqual & kHighBits) != 0;
}

// ---- UTF-8 and the XML character classes -------------------------------------------------

/// One decoded character; `length` is 0 when the bytes at the position are not UTF-8.
struct Decoded
{
    char32_t codePoint = 0;
    std::size_t length = 0;
};

/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
Decoded DecodeUtf8(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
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
    if (text.size() - at < length)
        return {};
    for (std::size_t i = 1; i < length; ++i)
    {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return {};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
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

bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

/// For each ASCII byte: 1 when it may start a name, 2 when it may stand inside one.
unsigned char AsciiNameClass(unsigned char byte)
{
    static const auto kClasses = []
    {
        std::array<unsigned char, 0x80> classes{};
        for (char32_t c = 0; c < 0x80; ++c)
            classes[c] =
                static_cast<unsigned char>((IsNameStartChar(c) ? 1 : 0) | (IsNameChar(c) ? 2 : 0));
        return classes;
    }();
    return kClasses[byte];
}

bool IsValidElementName(const std::string& name)
{
    if (name.empty())
        return false;
    for (std::size_t at = 0; at < name.size();)
    {
        const auto byte = static_cast<unsigned char>(name[at]);
        const unsigned char wanted = at == 0 ? 1 : 2;
        if (byte < 0x80)
        {
            if ((AsciiNameClass(byte) & wanted) == 0)
                return false;
            ++at;
            continue;
        }
        const Decoded c = DecodeUtf8(name, at);
        if (c.length == 0 || !(at == 0 ? IsNameStartChar(c.codePoint) : IsNameChar(c.codePoint)))
            return false;
        at += c.length;
    }
    return true;
}

std::string Hex(unsigned value, int digits)
{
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
    for (std::size_t at = 0; at < text.size(); ++characters)
    {
        if (characters == kMaxCharacters)
            return shown + "...";
        const Decoded c = DecodeUtf8(text, at);
        if (c.length == 0 || c.codePoint < 0x20 || c.codePoint == 0x7F ||
            (c.codePoint >= 0x80 && c.codePoint < 0xA0) || !IsXmlChar(c.codePoint))
        {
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

/// "the "Selector" node labelled "Chase"", or without a label "a "Selector" node without a
/// label".
std::string Describe(const Node& node)
{
    if (node.NodeText.empty())
        return "a " + Quoted(node.NodeType) + " node without a label";
    return "the " + Quoted(node.NodeType) + " node labelled " + Quoted(node.NodeText);
}

const char kCannotExport[] = "The tree cannot be exported: ";

std::string BadNameMessage(const Node& node)
{
    std::string message = kCannotExport;
    message += "the node type " + Quoted(node.NodeType) + " is not a valid XML element name";
    if (!node.NodeText.empty())
        message += " (on the node labelled " + Quoted(node.NodeText) + ")";
    message += ". An element name starts with a letter or \"_\" and holds only letters, "
               "digits, \"-\", \"_\" and \".\", without spaces.";
    return message;
}

std::string BadLabelMessage(const Node& node, const std::string& problem)
{
    return kCannotExport + std::string("the label ") + Quoted(node.NodeText) + " of an " +
           Quoted(node.NodeType) + " node " + problem + ".";
}

/// True for the common element that plainly can be written: a label of printable ASCII, or a
/// type of ASCII name characters. False says nothing; ElementProblem decides.
bool IsPlainElement(const Node& node)
{
    if (node.IsFunction())
    {
        const std::string& text = node.NodeText;
        std::size_t at = 0;
        for (; at + 8 <= text.size(); at += 8)
            if (!AllPrintableAscii(Word(text, at)))
                return false;
        for (; at < text.size(); ++at)
        {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (byte < 0x20 || byte >= 0x80)
                return false;
        }
        return true;
    }
    return IsValidElementName(node.NodeType);
}

/// Empty when `node` can be written as an element; otherwise the refusal message.
std::string ElementProblem(const Node& node)
{
    if (node.IsFunction())
    {
        const std::string problem = CharacterDataProblem(node.NodeText);
        return problem.empty() ? std::string() : BadLabelMessage(node, problem);
    }
    return IsValidElementName(node.NodeType) ? std::string() : BadNameMessage(node);
}

// ---- Writing -------------------------------------------------------------------------------

/// Collects the document in memory, formatted through a plain pointer: many small appends to a
/// string or a stream cost far more than the bytes do.
class XmlText
{
public:
    void Append(const char* text, std::size_t length)
    {
        Commit(Put(Reserve(length), text, length));
    }

    void Open(const Node& node, std::size_t depth)
    {
        char* at = Reserve(depth + node.NodeType.size() + 3);
        at = Tag(Indent(at, depth), node, false);
        *at++ = '\n';
        Commit(at);
    }

    void Close(const Node& node, std::size_t depth)
    {
        char* at = Reserve(depth + node.NodeType.size() + 4);
        at = Tag(Indent(at, depth), node, true);
        *at++ = '\n';
        Commit(at);
    }

    void Leaf(const Node& node, std::size_t depth)
    {
        // An entity takes at most five bytes for one.
        char* at = Reserve(depth + 2 * node.NodeType.size() + 5 * node.NodeText.size() + 6);
        at = Tag(Indent(at, depth), node, false);
        at = Escaped(at, node.NodeText);
        at = Tag(at, node, true);
        *at++ = '\n';
        Commit(at);
    }

    /// Hands the document to `out`, one piece after the other.
    void WriteTo(std::ostream& out) const
    {
        for (const Piece& piece : m_pieces)
            out.write(piece.bytes.get(), static_cast<std::streamsize>(piece.used));
    }

private:
    /// Pieces of this size are written to the stream as they stand; gathering the whole
    /// document in one block would copy it at every growth.
    static constexpr std::size_t kPieceSize = 1 << 20;

    struct Piece
    {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };

    char* Reserve(std::size_t bound)
    {
        if (m_pieces.empty() || m_pieces.back().used + bound > m_pieces.back().capacity)
        {
            Piece piece;
            piece.capacity = std::max(bound, kPieceSize);
            piece.bytes.reset(new char[piece.capacity]);
            m_pieces.push_back(std::move(piece));
        }
        Piece& last = m_pieces.back();
        return last.bytes.get() + last.used;
    }

    void Commit(const char* end)
    {
        Piece& last = m_pieces.back();
        last.used = static_cast<std::size_t>(end - last.bytes.get());
    }

    static char* Put(char* at, const char* text, std::size_t length)
    {
        std::memcpy(at, text, length);
        return at + length;
    }

    static char* Indent(char* at, std::size_t depth)
    {
        std::memset(at, '\t', depth);
        return at + depth;
    }

    static char* Tag(char* at, const Node& node, bool closing)
    {
        at = closing ? Put(at, "</", 2) : Put(at, "<", 1);
        at = Put(at, node.NodeType.data(), node.NodeType.size());
        *at++ = '>';
        return at;
    }

    static char* Escaped(char* at, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (i + 8 <= text.size())
            {
                const std::uint64_t word = Word(text, i);
                if (!HasByte(word, '&') && !HasByte(word, '<') && !HasByte(word, '>'))
                {
                    std::memcpy(at, &word, sizeof word);
                    at += sizeof word;
                    i += sizeof word - 1;
                    continue;
                }
            }
            const char c = text[i];
            switch (c)
            {
            case '&':
                at = Put(at, "&amp;", 5);
                break;
            case '<':
                at = Put(at, "&lt;", 4);
                break;
            case '>':
                at = Put(at, "&gt;", 4);
                break;
            default:
                *at++ = c;
            }
        }
        return at;
    }

    std::vector<Piece> m_pieces;
};

// ---- The check -----------------------------------------------------------------------------

enum class Mark : unsigned char
{
    None,
    OnPath,
    Done
};

/// A mark for every node of a graph, found by the node's place in the graph. A node that is
/// not where its Slot says (one linked in from another graph) is looked up by address.
class NodeMarks
{
public:
    explicit NodeMarks(const NodeGraph& graph) : m_nodes(graph.Nodes), m_marks(graph.Nodes.size())
    {
    }

    Mark& Of(const Node& node)
    {
        if (node.Slot < m_nodes.size() && m_nodes[node.Slot].get() == &node)
            return m_marks[node.Slot];
        return m_strangers[&node];
    }

private:
    const std::vector<std::unique_ptr<Node>>& m_nodes;
    std::vector<Mark> m_marks;
    std::unordered_map<const Node*, Mark> m_strangers;
};

/// Walks the tree under `head` in the writer's order and returns the first reason it cannot be
/// written: a loop in the links, a node reached twice, or an element that would not be
/// well-formed. Empty when the whole tree can be written; `xml`, when given, then holds its
/// elements, the head's at `depth`.
std::string WalkTree(const NodeGraph& graph, const Node& head, XmlText* xml, std::size_t depth)
{
    NodeMarks marks(graph);
    struct Frame
    {
        const Node* node;
        std::size_t next;
    };
    std::vector<Frame> path;

    // Returns the refusal for `node`, or marks it, writes it and, for a composite, descends.
    const auto enter = [&](const Node& node) -> std::string
    {
        Mark& mark = marks.Of(node);
        if (mark != Mark::None)
            return kCannotExport + Describe(node) +
                   (mark == Mark::OnPath ? " is linked below itself, so its links form a loop."
                                         : " is linked in more than one place in the tree.");
        if (!IsPlainElement(node))
        {
            std::string problem = ElementProblem(node);
            if (!problem.empty())
                return problem;
        }
        if (node.IsFunction())
        {
            mark = Mark::Done;
            if (xml != nullptr)
                xml->Leaf(node, depth + path.size());
        }
        else
        {
            mark = Mark::OnPath;
            if (xml != nullptr)
                xml->Open(node, depth + path.size());
            path.push_back({&node, 0});
            const auto& children = node.Children;
            for (std::size_t i = 0; i < kPrefetchAhead && i < children.size(); ++i)
                Prefetch(children[i]);
        }
        return {};
    };

    std::string problem = enter(head);
    while (problem.empty() && !path.empty())
    {
        Frame& top = path.back();
        if (top.next == top.node->Children.size())
        {
            const Node& done = *top.node;
            marks.Of(done) = Mark::Done;
            path.pop_back();
            if (xml != nullptr)
                xml->Close(done, depth + path.size());
            continue;
        }
        const auto& children = top.node->Children;
        if (top.next + kPrefetchAhead < children.size())
            Prefetch(children[top.next + kPrefetchAhead]);
        const Node* child = children[top.next++];
        if (!child->IsDeleted)
            problem = enter(*child);
    }
    return problem;
}

/// The head the export starts from, or nullptr when no live node is the head or some live
/// node is drawn as unlinked.
const Node* LinkedHead(const NodeGraph& graph)
{
    const Node* head = nullptr;
    bool linked = true;
    const auto& nodes = graph.Nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        // A branch's first child is read below, wherever in the heap it lies.
        if (i + kPrefetchAhead < nodes.size() && !nodes[i + kPrefetchAhead]->Children.empty())
            __builtin_prefetch(&nodes[i + kPrefetchAhead]->Children.front()->IsDeleted);
        const Node& node = *nodes[i];
        if (node.IsDeleted)
            continue;
        if (node.IsHead)
            head = &node;
        else if (node.Parent == nullptr)
            linked = false;
        if (!node.IsFunction() && !HasLiveChild(node))
            linked = false;
    }
    return linked ? head : nullptr;
}

/// The whole check; when it passes, `xml`, when given, holds the whole document.
ExportCheck Check(const NodeGraph& graph, XmlText* xml)
{
    ExportCheck check;
    const Node* head = LinkedHead(graph);
    if (head == nullptr)
    {
        check.error = kExportNotLinkedMessage;
        return check;
    }
    if (xml != nullptr)
        xml->Append("<Root>\n", 7);
    check.error = WalkTree(graph, *head, xml, 1);
    if (!check.error.empty())
        return check;
    if (xml != nullptr)
        xml->Append("</Root>\n", 8);
    check.head = head;
    return check;
}
} // namespace

ExportCheck CheckExportable(const NodeGraph& graph) { return Check(graph, nullptr); }

void WriteTreeXml(std::ostream& out, const NodeGraph& graph, const Node& head)
{
    out << "<Root>\n";
    graph.WriteXmlElement(out, head, 1);
    out << "</Root>\n";
}

void NodeGraph::WriteXmlElement(std::ostream& out, const Node& node, unsigned depth) const
{
    XmlText xml;
    if (node.IsFunction())
    {
        xml.Leaf(node, depth);
        xml.WriteTo(out);
        return;
    }
    struct Frame
    {
        const Node* node;
        std::size_t next;
    };
    std::vector<Frame> stack;
    stack.push_back({&node, 0});
    xml.Open(node, depth);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        const std::size_t level = depth + stack.size() - 1;
        if (top.next == top.node->Children.size())
        {
            xml.Close(*top.node, level);
            stack.pop_back();
            continue;
        }
        const Node* child = top.node->Children[top.next++];
        if (child->IsDeleted)
            continue;
        if (child->IsFunction())
            xml.Leaf(*child, level + 1);
        else
        {
            xml.Open(*child, level + 1);
            stack.push_back({child, 0});
        }
    }
    xml.WriteTo(out);
}

ExportResult ExportTreeXml(const std::string& path) { return ExportTreeXml(path, gNodeGraph); }

ExportResult ExportTreeXml(const std::string& path, const NodeGraph& graph)
{
    ExportResult result;
    // Checked and written in one walk, into memory, so a refused graph touches no file.
    XmlText xml;
    const ExportCheck check = Check(graph, &xml);
    if (check.head == nullptr)
    {
        result.refused = true;
        result.error = check.error;
        return result;
    }
    AtomicFileWriter file(path);
    if (!file.IsOpen())
    {
        result.error = file.Error();
        return result;
    }
    xml.WriteTo(file.Stream());
    if (!file.Commit())
    {
        result.error = file.Error();
        return result;
    }
    result.ok = true;
    return result;
}
