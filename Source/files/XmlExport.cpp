// The XML export: a check that the graph is a tree that can be written as well-formed XML,
// and a writer for it. The export itself checks and writes in one walk, into memory, and
// creates the file only once the walk found nothing. Walks keep their own stack, never
// recursing, so the depth of a tree is limited by memory and not by the thread's stack.
#include "files/XmlExport.h"

#include "files/AtomicFile.h"
#include "model/Node.h"
#include "files/XmlNameRules.h"
#include "files/XmlWords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
using XmlExporting::AllPrintableAscii;
using XmlExporting::BadNameMessage;
using XmlExporting::Describe;
using XmlExporting::HasByte;
using XmlExporting::IsValidElementName;
using XmlExporting::kCannotExport;
using XmlExporting::LabelProblem;
using XmlExporting::Word;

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
/// How many siblings ahead the walk asks for a branch's child list.
constexpr std::size_t kListAhead = 2;

bool HasLiveChild(const Node& node)
{
    for (const Node* child : node.Children)
        if (!child->IsDeleted)
            return true;
    return false;
}

/// Whether `text` is all printable ASCII, the common label that needs no closer look.
bool IsPlainText(const std::string& text)
{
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

/// The verdicts on the few type names a tree uses, remembered by content: checking the name of
/// every branch afresh costs more than comparing it with the names already found good.
class ElementNames
{
public:
    bool IsValid(const std::string& type)
    {
        const std::string_view name(type);
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_valid[i] == name)
                return true;
        if (!IsValidElementName(type))
            return false;
        if (m_count < kRemembered)
            m_valid[m_count++] = name;
        return true;
    }

private:
    static constexpr std::size_t kRemembered = 8;
    std::string_view m_valid[kRemembered]; ///< texts of nodes, which stay put during a walk
    std::size_t m_count = 0;
};

// ---- Writing -------------------------------------------------------------------------------

static_assert(std::string_view(kFunctionNodeType) == "Action", "the leaf tags below name it");
constexpr char kLeafOpen[] = "<Action>";
constexpr char kLeafClose[] = "</Action>\n";

/// What one byte of a label becomes in the document. Eight bytes are always stored, so a
/// byte costs a table read and one store instead of a branch.
struct Entity
{
    char bytes[8];
    std::size_t length;
};

constexpr std::array<Entity, 256> MakeEntities()
{
    std::array<Entity, 256> entities{};
    for (std::size_t byte = 0; byte < entities.size(); ++byte)
        entities[byte] = {{static_cast<char>(byte)}, 1};
    entities['&'] = {{'&', 'a', 'm', 'p', ';'}, 5};
    entities['<'] = {{'&', 'l', 't', ';'}, 4};
    entities['>'] = {{'&', 'g', 't', ';'}, 4};
    return entities;
}
constexpr std::array<Entity, 256> kEntities = MakeEntities();
/// The most one byte of a label becomes.
constexpr std::size_t kLongestEntity = 5;

/// Whether some byte of `word` is one that character data writes as an entity.
bool HasMarkup(std::uint64_t word)
{
    return HasByte(word, '&') || HasByte(word, '<') || HasByte(word, '>');
}

/// Collects the document in memory, formatted through a plain pointer: many small appends to a
/// string or a stream cost far more than the bytes do. Every reservation leaves kSlack bytes
/// beyond what is written, so short pieces can be stored in fixed-size moves.
class XmlText
{
public:
    void Append(const char* text, std::size_t length) { m_at = Put(Reserve(length), text, length); }

    void Open(const Node& node, std::size_t depth)
    {
        const std::string& type = node.NodeType;
        char* at = Reserve(depth + type.size() + 3);
        at = Indent(at, depth);
        *at++ = '<';
        at = Put(at, type.data(), type.size());
        std::memcpy(at, ">\n", 2);
        m_at = at + 2;
    }

    void Close(const Node& node, std::size_t depth)
    {
        const std::string& type = node.NodeType;
        char* at = Reserve(depth + type.size() + 4);
        at = Indent(at, depth);
        std::memcpy(at, "</", 2);
        at = Put(at + 2, type.data(), type.size());
        std::memcpy(at, ">\n", 2);
        m_at = at + 2;
    }

    /// The element of a leaf when its label is printable ASCII; otherwise writes nothing and
    /// returns false.
    bool PlainLeaf(const Node& node, std::size_t depth)
    {
        const std::string& text = node.NodeText;
        char* at = LeafStart(text, depth);
        const char* bytes = text.data();
        const std::size_t size = text.size();
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8)
        {
            const std::uint64_t word = Word(text, i);
            if (!AllPrintableAscii(word))
                return false;
            at = Escaped(at, word, bytes + i);
        }
        for (; i < size; ++i)
        {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte < 0x20 || byte >= 0x80)
                return false;
            at = Escaped(at, byte);
        }
        LeafEnd(at);
        return true;
    }

    /// The element of a leaf with any label.
    void Leaf(const Node& node, std::size_t depth)
    {
        const std::string& text = node.NodeText;
        char* at = LeafStart(text, depth);
        const char* bytes = text.data();
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8)
            at = Escaped(at, Word(text, i), bytes + i);
        for (; i < text.size(); ++i)
            at = Escaped(at, static_cast<unsigned char>(bytes[i]));
        LeafEnd(at);
    }

    /// Hands the document to `out`, one piece after the other.
    void WriteTo(std::ostream& out)
    {
        if (!m_pieces.empty())
            m_pieces.back().used = static_cast<std::size_t>(m_at - m_pieces.back().bytes.get());
        for (const Piece& piece : m_pieces)
            out.write(piece.bytes.get(), static_cast<std::streamsize>(piece.used));
    }

private:
    /// Pieces of this size are written to the stream as they stand; gathering the whole
    /// document in one block would copy it at every growth.
    static constexpr std::size_t kPieceSize = 1 << 20;
    static constexpr std::size_t kSlack = 16;

    struct Piece
    {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0;
    };

    /// Room for `bound` bytes and the slack after them.
    char* Reserve(std::size_t bound)
    {
        if (static_cast<std::size_t>(m_end - m_at) < bound + kSlack)
            NewPiece(bound + kSlack);
        return m_at;
    }

    void NewPiece(std::size_t bound)
    {
        if (!m_pieces.empty())
            m_pieces.back().used = static_cast<std::size_t>(m_at - m_pieces.back().bytes.get());
        const std::size_t capacity = std::max(bound, kPieceSize);
        m_pieces.push_back({std::unique_ptr<char[]>(new char[capacity]), 0});
        m_at = m_pieces.back().bytes.get();
        m_end = m_at + capacity;
    }

    char* LeafStart(const std::string& text, std::size_t depth)
    {
        char* at =
            Reserve(depth + sizeof kLeafOpen + sizeof kLeafClose + kLongestEntity * text.size());
        at = Indent(at, depth);
        std::memcpy(at, kLeafOpen, sizeof kLeafOpen - 1);
        return at + sizeof kLeafOpen - 1;
    }

    void LeafEnd(char* at)
    {
        std::memcpy(at, kLeafClose, sizeof kLeafClose - 1);
        m_at = at + sizeof kLeafClose - 1;
    }

    /// Copies `length` bytes; the short names and labels of a tree by fixed-size moves, which
    /// cost less than a call.
    static char* Put(char* at, const char* text, std::size_t length)
    {
        if (length >= 8 && length <= 16)
        {
            std::memcpy(at, text, 8);
            std::memcpy(at + length - 8, text + length - 8, 8);
        }
        else if (length >= 4 && length < 8)
        {
            std::memcpy(at, text, 4);
            std::memcpy(at + length - 4, text + length - 4, 4);
        }
        else
            std::memcpy(at, text, length);
        return at + length;
    }

    static char* Indent(char* at, std::size_t depth)
    {
        static constexpr char kTabs[kSlack + 1] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        if (depth <= kSlack)
            std::memcpy(at, kTabs, kSlack);
        else
            std::memset(at, '\t', depth);
        return at + depth;
    }

    static char* Escaped(char* at, unsigned char byte)
    {
        const Entity& entity = kEntities[byte];
        std::memcpy(at, entity.bytes, sizeof entity.bytes);
        return at + entity.length;
    }

    /// The eight bytes of `word`, read from `bytes`, as character data.
    static char* Escaped(char* at, std::uint64_t word, const char* bytes)
    {
        if (!HasMarkup(word))
        {
            std::memcpy(at, &word, sizeof word);
            return at + sizeof word;
        }
        for (std::size_t i = 0; i < sizeof word; ++i)
            at = Escaped(at, static_cast<unsigned char>(bytes[i]));
        return at;
    }

    std::vector<Piece> m_pieces;
    char* m_at = nullptr;  ///< where the next byte goes, in the last piece
    char* m_end = nullptr; ///< the end of the last piece
};

// ---- The check -----------------------------------------------------------------------------

/// What one pass over all nodes of a graph finds.
struct Census
{
    const Node* head = nullptr; ///< the last live node marked as the head
    bool parentless = false;    ///< some other live node is linked under no parent
    std::size_t live = 0;
};

Census TakeCensus(const NodeGraph& graph)
{
    Census census;
    const auto& nodes = graph.Nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        if (i + kPrefetchAhead < nodes.size())
        {
            const Node* later = nodes[i + kPrefetchAhead].get();
            __builtin_prefetch(&later->Parent);
            __builtin_prefetch(&later->IsDeleted);
        }
        const Node& node = *nodes[i];
        if (node.IsDeleted)
            continue;
        ++census.live;
        if (node.IsHead)
            census.head = &node;
        else if (node.Parent == nullptr)
            census.parentless = true;
    }
    return census;
}

/// The head the export starts from, or nullptr when no live node is the head or some live
/// node is drawn as unlinked.
const Node* LinkedHead(const NodeGraph& graph)
{
    const Node* head = nullptr;
    bool linked = true;
    for (const auto& owned : graph.Nodes)
    {
        const Node& node = *owned;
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

    /// The mark of `node`; `own` tells whether the node is one of the graph's.
    Mark& Of(const Node& node, bool& own)
    {
        own = node.Slot < m_nodes.size() && m_nodes[node.Slot].get() == &node;
        if (own)
            return m_marks[node.Slot];
        return m_strangers[&node];
    }

private:
    const std::vector<std::unique_ptr<Node>>& m_nodes;
    std::vector<Mark> m_marks;
    std::unordered_map<const Node*, Mark> m_strangers;
};

/// What a walk of the head's tree found.
struct Walk
{
    /// The first reason the tree cannot be written: a loop in the links, a node reached twice,
    /// or an element that would not be well-formed. Empty when the whole tree can be written.
    std::string problem;
    std::size_t ownNodes = 0; ///< nodes of the graph reached, each once
    bool childless = false;   ///< some branch reached has no live child
    /// What the census would find among the graph's nodes reached: the head (the last in the
    /// graph's order) and whether another is linked under no parent.
    Census census;
};

/// Walks the tree under `head` in the writer's order, checking every element and, when `xml`
/// is given, writing it there, the head's at `depth`. Stops at the first problem.
Walk WalkTree(const NodeGraph& graph, const Node& head, XmlText* xml, std::size_t depth)
{
    Walk walk;
    NodeMarks marks(graph);
    ElementNames names;
    struct Frame
    {
        const Node* node;
        Mark* mark;
        std::size_t next;
        bool hasLiveChild;
    };
    std::vector<Frame> path;

    // Marks `node`, writes it and, for a branch, descends; false with the refusal in `walk`.
    const auto enter = [&](const Node& node) -> bool
    {
        bool own = false;
        Mark& mark = marks.Of(node, own);
        if (mark != Mark::None)
        {
            walk.problem =
                kCannotExport + Describe(node) +
                (mark == Mark::OnPath ? " is linked below itself, so its links form a loop."
                                      : " is linked in more than one place in the tree.");
            return false;
        }
        if (own)
        {
            ++walk.ownNodes;
            if (node.IsHead)
            {
                if (walk.census.head == nullptr || walk.census.head->Slot < node.Slot)
                    walk.census.head = &node;
            }
            else if (node.Parent == nullptr)
                walk.census.parentless = true;
        }
        const std::size_t level = depth + path.size();
        if (node.IsFunction())
        {
            const bool plain =
                xml != nullptr ? xml->PlainLeaf(node, level) : IsPlainText(node.NodeText);
            if (!plain)
            {
                walk.problem = LabelProblem(node);
                if (!walk.problem.empty())
                    return false;
                if (xml != nullptr)
                    xml->Leaf(node, level);
            }
            mark = Mark::Done;
            return true;
        }
        if (!names.IsValid(node.NodeType))
        {
            walk.problem = BadNameMessage(node);
            return false;
        }
        mark = Mark::OnPath;
        if (xml != nullptr)
            xml->Open(node, level);
        path.push_back({&node, &mark, 0, false});
        const auto& children = node.Children;
        for (std::size_t i = 0; i < kPrefetchAhead && i < children.size(); ++i)
            Prefetch(children[i]);
        return true;
    };

    if (!enter(head))
        return walk;
    while (!path.empty())
    {
        Frame& top = path.back();
        const auto& children = top.node->Children;
        if (top.next == children.size())
        {
            const Node& done = *top.node;
            *top.mark = Mark::Done;
            walk.childless |= !top.hasLiveChild;
            path.pop_back();
            if (xml != nullptr)
                xml->Close(done, depth + path.size());
            continue;
        }
        if (top.next + kPrefetchAhead < children.size())
            Prefetch(children[top.next + kPrefetchAhead]);
        // The child list of a branch a little ahead, whose node was asked for earlier: entering
        // a branch otherwise waits for it.
        if (top.next + kListAhead < children.size())
        {
            const auto& list = children[top.next + kListAhead]->Children;
            if (!list.empty())
                __builtin_prefetch(list.data());
        }
        const Node* child = children[top.next++];
        if (child->IsDeleted)
            continue;
        top.hasLiveChild = true;
        if (!enter(*child))
            break;
    }
    return walk;
}

/// The first live node marked as the head: usually the only one, and near the front.
const Node* FirstHead(const NodeGraph& graph)
{
    for (const auto& node : graph.Nodes)
        if (!node->IsDeleted && node->IsHead)
            return node.get();
    return nullptr;
}

/// The whole check; when it passes, `xml`, when given, holds the whole document.
ExportCheck Check(const NodeGraph& graph, XmlText* xml)
{
    ExportCheck check;
    const Node* start = FirstHead(graph);
    if (start == nullptr)
    {
        check.error = kExportNotLinkedMessage;
        return check;
    }
    // The walk starts before the census: when it reaches every node of the graph, it has seen
    // all the census would look at, and the nodes need not be read twice.
    const auto walkFrom = [&](const Node& head)
    {
        if (xml != nullptr)
        {
            *xml = XmlText();
            xml->Append("<Root>\n", 7);
        }
        return WalkTree(graph, head, xml, 1);
    };
    Walk walk = walkFrom(*start);
    const bool reachedAll = walk.problem.empty() && walk.ownNodes == graph.Nodes.size();
    Census census = reachedAll ? walk.census : TakeCensus(graph);
    if (reachedAll)
        census.live = graph.Nodes.size();
    if (census.head == nullptr || census.parentless)
    {
        check.error = kExportNotLinkedMessage;
        return check;
    }
    if (census.head != start)
        walk = walkFrom(*census.head);
    // A branch without a live child is refused before anything the walk finds, and it may lie
    // where the walk did not go, or past where it stopped: then every node has to be looked at.
    const bool sawEveryNode = walk.problem.empty() && walk.ownNodes == census.live;
    if ((!sawEveryNode || walk.childless) && LinkedHead(graph) == nullptr)
    {
        check.error = kExportNotLinkedMessage;
        return check;
    }
    if (!walk.problem.empty())
    {
        check.error = walk.problem;
        return check;
    }
    if (xml != nullptr)
        xml->Append("</Root>\n", 8);
    check.head = census.head;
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
