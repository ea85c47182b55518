// The XML export. One check walks the tree under the head: it decides whether the graph can
// be exported, works out the exact size of the document and notes the order of its pieces.
// The one writer then formats those pieces into a buffer of bounded size and hands it on
// whenever it is full, to a file or to standard output alike. The walk keeps its own stack
// instead of recursing, so the depth of a tree is limited by memory and not by the thread's
// stack; an export holds the walk's path and eight bytes for each node written, never the
// document, whose size grows with the square of the depth.
#include "files/XmlExport.h"

#include "files/AtomicFile.h"
#include "model/Node.h"
#include "files/XmlNameRules.h"
#include "files/XmlWords.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace
{
using XmlExporting::AllPrintableAscii;
using XmlExporting::BytesEqualTo;
using XmlExporting::BadNameMessage;
using XmlExporting::Describe;
using XmlExporting::HasByte;
using XmlExporting::IsValidElementName;
using XmlExporting::kCannotExport;
using XmlExporting::LabelProblem;
using XmlExporting::kEveryByte;
using XmlExporting::Word;

/// Asks for every cache line of `node` ahead of use. Nodes lie in memory in the order they
/// were created, which the tree's order need not follow, so a walk that waits for each one in
/// turn spends most of its time waiting for memory.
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
    for (const Node* child : node.Children())
        if (!child->IsDeleted())
            return true;
    return false;
}

/// Sizes of the document, added without wrapping: a sum too large for 64 bits is simply more
/// than any file system holds.
std::uint64_t Add(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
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

// ---- The walk ------------------------------------------------------------------------------

/// Walks the tree under `head` in the document's order: the head's element at `depth`, the
/// live children of each branch one level deeper, in the order of Children; the children of a
/// leaf are not part of the document. Tells `visit`
///   bool Leaf(const Node&, std::size_t depth)
///   bool Open(const Node&, std::size_t depth)    before the branch's children
///   void Close(const Node&, std::size_t depth, bool hadLiveChild)
/// and stops as soon as Leaf or Open returns false. Open returning true is a promise that the
/// walk may descend: it is the visitor that stops a walk from going round a loop.
template <class Visitor> void WalkTree(const Node& head, std::size_t depth, Visitor& visit)
{
    struct Frame
    {
        const Node* node;
        std::size_t next;
        bool hasLiveChild;
    };
    std::vector<Frame> path;

    const auto enter = [&](const Node& node) -> bool
    {
        const std::size_t level = depth + path.size();
        if (node.IsFunction())
            return visit.Leaf(node, level);
        if (!visit.Open(node, level))
            return false;
        path.push_back({&node, 0, false});
        const auto& children = node.Children();
        for (std::size_t i = 0; i < kPrefetchAhead && i < children.size(); ++i)
            Prefetch(children[i]);
        return true;
    };

    if (!enter(head))
        return;
    while (!path.empty())
    {
        Frame& top = path.back();
        const auto& children = top.node->Children();
        if (top.next == children.size())
        {
            const Frame done = top;
            path.pop_back();
            visit.Close(*done.node, depth + path.size(), done.hasLiveChild);
            continue;
        }
        if (top.next + kPrefetchAhead < children.size())
            Prefetch(children[top.next + kPrefetchAhead]);
        // The child list of a branch a little ahead, whose node was asked for earlier: entering
        // a branch otherwise waits for it.
        if (top.next + kListAhead < children.size())
        {
            const auto& list = children[top.next + kListAhead]->Children();
            if (!list.empty())
                __builtin_prefetch(list.data());
        }
        const Node* child = children[top.next++];
        if (child->IsDeleted())
            continue;
        top.hasLiveChild = true;
        if (!enter(*child))
            return;
    }
}

// ---- Writing -------------------------------------------------------------------------------

static_assert(std::string_view(kFunctionNodeType) == "Action", "the leaf tags below name it");
constexpr char kLeafOpen[] = "<Action>";
constexpr char kLeafClose[] = "</Action>\n";
constexpr char kRootOpen[] = "<Root>\n";
constexpr char kRootClose[] = "</Root>\n";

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

/// What the eight bytes of `word` add to their length as character data: & becomes five
/// bytes, < and > four.
std::uint64_t EntityBytes(std::uint64_t word)
{
    if (!HasMarkup(word))
        return 0;
    // One bit in the low bit of each byte that is an entity, times what it adds; the sum of
    // the bytes (at most 8 x 4) is gathered in the top byte by the multiplication.
    const std::uint64_t added = (BytesEqualTo(word, '&') >> 7) * 4 +
                                ((BytesEqualTo(word, '<') | BytesEqualTo(word, '>')) >> 7) * 3;
    return (added * kEveryByte) >> 56;
}

/// The length of `text` as character data, its markup written as entities.
std::uint64_t EscapedSize(const std::string& text)
{
    std::uint64_t size = text.size();
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8)
        size += EntityBytes(Word(text, at));
    for (; at < text.size(); ++at)
        size += kEntities[static_cast<unsigned char>(text[at])].length - 1;
    return size;
}

// The bytes of each element as the writer below formats them: TABs, tags, LF.
std::uint64_t OpenSize(const Node& node, std::size_t depth)
{
    return depth + node.NodeType().size() + 3;
}
std::uint64_t CloseSize(const Node& node, std::size_t depth)
{
    return depth + node.NodeType().size() + 4;
}
std::uint64_t LeafSize(const Node& node, std::size_t depth)
{
    return depth + (sizeof kLeafOpen - 1) + EscapedSize(node.NodeText()) + (sizeof kLeafClose - 1);
}

/// Formats the document through a plain pointer into a buffer of bounded size, which it hands
/// to `out` whenever the next element does not fit: many small appends to a stream cost far
/// more than the bytes do. Every reservation leaves kSlack bytes beyond what is written, so
/// short pieces can be stored in fixed-size moves. The buffer grows only for an element longer
/// than itself: its indentation and label.
class XmlText
{
public:
    explicit XmlText(std::ostream& out) : m_out(out), m_buffer(kBufferSize)
    {
        m_at = m_buffer.data();
        m_end = m_at + m_buffer.size();
    }
    XmlText(const XmlText&) = delete;
    XmlText& operator=(const XmlText&) = delete;

    /// False once `out` failed: nothing written after that can arrive.
    bool Good() const { return m_good; }

    void Append(const char* text, std::size_t length) { m_at = Put(Reserve(length), text, length); }

    void Open(const Node& node, std::size_t depth)
    {
        const std::string& type = node.NodeType();
        char* at = Reserve(depth + type.size() + 3);
        at = Indent(at, depth);
        *at++ = '<';
        at = Put(at, type.data(), type.size());
        std::memcpy(at, ">\n", 2);
        m_at = at + 2;
    }

    void Close(const Node& node, std::size_t depth)
    {
        const std::string& type = node.NodeType();
        char* at = Reserve(depth + type.size() + 4);
        at = Indent(at, depth);
        std::memcpy(at, "</", 2);
        at = Put(at + 2, type.data(), type.size());
        std::memcpy(at, ">\n", 2);
        m_at = at + 2;
    }

    void Leaf(const Node& node, std::size_t depth)
    {
        const std::string& text = node.NodeText();
        char* at =
            Reserve(depth + sizeof kLeafOpen + sizeof kLeafClose + kLongestEntity * text.size());
        at = Indent(at, depth);
        std::memcpy(at, kLeafOpen, sizeof kLeafOpen - 1);
        at += sizeof kLeafOpen - 1;
        const char* bytes = text.data();
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8)
            at = Escaped(at, Word(text, i), bytes + i);
        for (; i < text.size(); ++i)
            at = Escaped(at, static_cast<unsigned char>(bytes[i]));
        std::memcpy(at, kLeafClose, sizeof kLeafClose - 1);
        m_at = at + sizeof kLeafClose - 1;
    }

    /// Hands what is buffered to `out`.
    void Flush()
    {
        const auto used = static_cast<std::size_t>(m_at - m_buffer.data());
        if (used > 0 && m_good)
        {
            m_out.write(m_buffer.data(), static_cast<std::streamsize>(used));
            m_good = m_out.good();
        }
        m_at = m_buffer.data();
    }

private:
    /// Large enough that each hand-over costs little beside its bytes, small enough to stay in
    /// the processor's cache.
    static constexpr std::size_t kBufferSize = 256 << 10;
    static constexpr std::size_t kSlack = 16;

    /// Room for `bound` bytes and the slack after them.
    char* Reserve(std::size_t bound)
    {
        if (static_cast<std::size_t>(m_end - m_at) < bound + kSlack)
        {
            Flush();
            if (m_buffer.size() < bound + kSlack)
            {
                m_buffer.resize(bound + kSlack);
                m_at = m_buffer.data();
                m_end = m_at + m_buffer.size();
            }
        }
        return m_at;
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

    std::ostream& m_out;
    std::vector<char> m_buffer;
    char* m_at = nullptr;  ///< where the next byte goes
    char* m_end = nullptr; ///< the end of the buffer
    bool m_good = true;
};

/// The document as a walk found it: each node in the order its pieces are written, with which
/// piece comes (the opening tag of a branch, a leaf's whole line, the closing tag). Nodes are
/// aligned to at least 4 bytes, so the piece fits in the low bits of the node's address. The
/// writer reads this list from front to back and can ask for each node's memory well ahead,
/// where a second walk of the tree would wait for every child list and every node in turn.
class Elements
{
public:
    enum Piece : std::uintptr_t
    {
        kOpen = 0,
        kLeaf = 1,
        kClose = 2
    };

    void Add(const Node& node, Piece piece)
    {
        m_steps.push_back(reinterpret_cast<std::uintptr_t>(&node) | piece);
    }
    void Clear() { m_steps.clear(); }

    /// Writes every piece to `xml`, the first at `depth`; stops once the stream failed.
    void WriteTo(XmlText& xml, std::size_t depth) const
    {
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < m_steps.size() && xml.Good(); ++i)
        {
            if (i + kAhead < m_steps.size())
                Prefetch(NodeOf(m_steps[i + kAhead]));
            const Node& node = *NodeOf(m_steps[i]);
            switch (m_steps[i] & kPieceBits)
            {
            case kOpen:
                xml.Open(node, depth++);
                break;
            case kLeaf:
                xml.Leaf(node, depth);
                break;
            default:
                xml.Close(node, --depth);
                break;
            }
        }
    }

private:
    static constexpr std::uintptr_t kPieceBits = 3;
    static_assert(alignof(Node) > kPieceBits, "a node's address leaves room for the piece");

    static const Node* NodeOf(std::uintptr_t step)
    {
        return reinterpret_cast<const Node*>(step & ~kPieceBits);
    }

    std::vector<std::uintptr_t> m_steps;
};

// ---- The check -----------------------------------------------------------------------------

/// What one pass over all nodes of a graph finds: the validation of the export as the editor
/// states it, which is the rule by which the canvas draws a node as unlinked.
struct Census
{
    const Node* head = nullptr; ///< the last live node marked as the head
    bool unlinked = false;      ///< some live node is drawn as unlinked
    std::size_t live = 0;
};

Census TakeCensus(const NodeGraph& graph)
{
    Census census;
    const auto& nodes = graph.Nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        if (i + kPrefetchAhead < nodes.size())
            Prefetch(nodes[i + kPrefetchAhead].get());
        const Node& node = *nodes[i];
        if (node.IsDeleted())
            continue;
        ++census.live;
        if (node.IsHead())
            census.head = &node;
        census.unlinked |= node.IsUnlinked();
    }
    return census;
}

/// Whether some live branch lists children, all of them deleted. The editor never leaves a
/// deleted node in a live parent's list, so only a graph changed by other code has one; the
/// export refuses it as a branch without children.
bool SomeBranchListsOnlyDeletedChildren(const NodeGraph& graph)
{
    for (const auto& owned : graph.Nodes)
    {
        const Node& node = *owned;
        if (!node.IsDeleted() && !node.IsFunction() && !HasLiveChild(node))
            return true;
    }
    return false;
}

enum class Mark : unsigned char
{
    None,
    OnPath,
    Done
};

/// A mark for every node of a graph, found by the node's place in the graph.
class NodeMarks
{
public:
    explicit NodeMarks(const NodeGraph& graph) : m_graph(graph), m_marks(graph.Nodes.size()) {}

    /// The mark of `node`; nullptr for a node that is not one of the graph's, which only a
    /// caller that linked nodes of two graphs by hand can bring (NodeGraph::Link refuses it).
    Mark* Of(const Node& node)
    {
        return m_graph.Owns(&node) ? &m_marks[node.Slot] : nullptr;
    }

private:
    const NodeGraph& m_graph;
    std::vector<Mark> m_marks;
};

/// Checks every element the walk reaches, as the writer will write it, and adds up its size.
/// Stops at the first element that cannot be written: a loop in the links, a node reached
/// twice, a type that is not an element name or a label that XML cannot hold.
class ElementChecker
{
public:
    /// Adds what it found good to `elements`, when given.
    ElementChecker(const NodeGraph& graph, Elements* elements)
        : m_marks(graph), m_elements(elements)
    {
    }

    bool Leaf(const Node& node, std::size_t depth)
    {
        Mark* mark = Reach(node);
        if (mark == nullptr)
            return false;
        *mark = Mark::Done;
        // The common label is all printable ASCII, which needs no closer look.
        if (!IsPlainText(node.NodeText()))
        {
            problem = LabelProblem(node);
            if (!problem.empty())
                return false;
        }
        size = Add(size, LeafSize(node, depth));
        if (m_elements != nullptr)
            m_elements->Add(node, Elements::kLeaf);
        return true;
    }

    bool Open(const Node& node, std::size_t depth)
    {
        Mark* mark = Reach(node);
        if (mark == nullptr)
            return false;
        if (!m_names.IsValid(node.NodeType()))
        {
            problem = BadNameMessage(node);
            return false;
        }
        *mark = Mark::OnPath;
        size = Add(size, Add(OpenSize(node, depth), CloseSize(node, depth)));
        if (m_elements != nullptr)
            m_elements->Add(node, Elements::kOpen);
        return true;
    }

    void Close(const Node& node, std::size_t, bool hadLiveChild)
    {
        *m_marks.Of(node) = Mark::Done;
        childless |= !hadLiveChild;
        if (m_elements != nullptr)
            m_elements->Add(node, Elements::kClose);
    }

    /// The first reason the tree cannot be written; empty when the whole tree can be.
    std::string problem;
    std::uint64_t size = 0; ///< of the elements reached
    /// What the census finds among the nodes of the graph reached, each once: all it would
    /// find when the walk reached every node of the graph.
    Census census;
    bool childless = false; ///< some branch of the graph reached has no live child

private:
    /// The mark of `node` when the walk may go on there; otherwise nullptr, with the problem.
    Mark* Reach(const Node& node)
    {
        Mark* mark = m_marks.Of(node);
        if (mark == nullptr)
        {
            problem = kCannotExport + Describe(node) + " is not a node of this project.";
            return nullptr;
        }
        if (*mark != Mark::None)
        {
            problem = kCannotExport + Describe(node) +
                      (*mark == Mark::OnPath ? " is linked below itself, so its links form a loop."
                                             : " is linked in more than one place in the tree.");
            return nullptr;
        }
        ++census.live;
        if (node.IsHead() && (census.head == nullptr || census.head->Slot < node.Slot))
            census.head = &node;
        census.unlinked |= node.IsUnlinked();
        return mark;
    }

    static bool IsPlainText(const std::string& text)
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

    NodeMarks m_marks;
    ElementNames m_names;
    Elements* m_elements;
};

/// The first live node marked as the head: usually the only one, and near the front.
const Node* FirstHead(const NodeGraph& graph)
{
    for (const auto& node : graph.Nodes)
        if (!node->IsDeleted() && node->IsHead())
            return node.get();
    return nullptr;
}

ExportCheck Refusal(std::string error)
{
    ExportCheck check;
    check.error = std::move(error);
    return check;
}

/// The bytes the file system holding `path` has free for an unprivileged user: the file's
/// own file system when it exists (through any links), else its folder's.
std::optional<std::uint64_t> StatFreeBytes(const std::string& path, StatVfsCall statCall)
{
    struct statvfs info
    {
    };
    if (statCall(path.c_str(), &info) != 0)
    {
        const std::size_t slash = path.rfind('/');
        const std::string folder =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        if (statCall(folder.c_str(), &info) != 0)
            return std::nullopt;
    }
    // Many FUSE file systems answer with zeros: a file system of no blocks, or of blocks of no
    // size, tells nothing about its free space, and the write finds out.
    if (info.f_blocks == 0 || info.f_frsize == 0)
        return std::nullopt;
    const std::uint64_t blocks = info.f_bavail;
    const std::uint64_t blockSize = info.f_frsize;
    return blocks > std::numeric_limits<std::uint64_t>::max() / blockSize
               ? std::numeric_limits<std::uint64_t>::max()
               : blocks * blockSize;
}

/// "1000000 bytes (977 KiB)": the exact figure, and one a person can read.
std::string Bytes(std::uint64_t bytes)
{
    std::string text = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    if (bytes < 1024)
        return text;
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(kUnits))
    {
        value /= 1024;
        ++unit;
    }
    char shown[32];
    std::snprintf(shown, sizeof shown, value < 10 ? " (%.1f %s)" : " (%.0f %s)", value,
                  kUnits[unit]);
    return text + shown;
}
} // namespace

namespace
{
/// The whole check; when it passes and `elements` is given, that holds the document's pieces.
ExportCheck Check(const NodeGraph& graph, Elements* elements)
{
    // The walk from the first head comes before the census: the head is usually the only one
    // and near the front, and when its tree holds every node of the graph, the walk has seen
    // all that the census looks at, and the nodes need not be read twice.
    const Node* first = FirstHead(graph);
    if (first == nullptr)
        return Refusal(kExportNotLinkedMessage);
    std::optional<ElementChecker> checker(std::in_place, graph, elements);
    WalkTree(*first, 1, *checker);
    const bool reachedAll =
        checker->problem.empty() && checker->census.live == graph.Nodes.size();
    const Census census = reachedAll ? checker->census : TakeCensus(graph);
    if (census.head == nullptr || census.unlinked)
        return Refusal(kExportNotLinkedMessage);
    if (census.head != first)
    {
        if (elements != nullptr)
            elements->Clear();
        checker.emplace(graph, elements);
        WalkTree(*census.head, 1, *checker);
    }
    // A branch that lists only deleted children is refused as a branch without children,
    // before anything else the walk finds; where the walk did not go, or past where it
    // stopped, it has to be looked for.
    const bool sawEveryNode = checker->problem.empty() && checker->census.live == census.live;
    if (checker->childless || (!sawEveryNode && SomeBranchListsOnlyDeletedChildren(graph)))
        return Refusal(kExportNotLinkedMessage);
    if (!checker->problem.empty())
        return Refusal(checker->problem);
    ExportCheck check;
    check.head = census.head;
    check.size = Add(checker->size, (sizeof kRootOpen - 1) + (sizeof kRootClose - 1));
    return check;
}

/// The one writer of the document, to a file and to standard output alike.
void WriteDocument(std::ostream& out, const Elements& elements)
{
    XmlText xml(out);
    xml.Append(kRootOpen, sizeof kRootOpen - 1);
    elements.WriteTo(xml, 1);
    xml.Append(kRootClose, sizeof kRootClose - 1);
    xml.Flush();
}
} // namespace

ExportCheck CheckExportable(const NodeGraph& graph) { return Check(graph, nullptr); }

ExportCheck WriteTreeXml(std::ostream& out, const NodeGraph& graph)
{
    Elements elements;
    const ExportCheck check = Check(graph, &elements);
    if (check.head != nullptr)
        WriteDocument(out, elements);
    return check;
}

void WriteTreeXml(std::ostream& out, const NodeGraph& graph, const Node& head)
{
    Elements elements;
    ElementChecker walk(graph, &elements);
    WalkTree(head, 1, walk);
    if (walk.problem.empty())
        WriteDocument(out, elements);
}

std::optional<std::uint64_t> FreeBytesFor(const std::string& path, StatVfsCall statCall)
{
    return StatFreeBytes(path, statCall);
}

ExportResult ExportTreeXml(const std::string& path, const NodeGraph& graph)
{
    return ExportTreeXml(path, graph,
                         [](const std::string& target) { return FreeBytesFor(target); });
}

ExportResult ExportTreeXml(const std::string& path, const NodeGraph& graph,
                           const FreeSpaceQuery& freeBytes)
{
    ExportResult result;
    Elements elements;
    const ExportCheck check = Check(graph, &elements);
    if (check.head == nullptr)
    {
        result.refused = true;
        result.error = check.error;
        return result;
    }
    // Written straight into the temporary file, which replaces the target only once it is
    // whole; a failure part way (the disk filling up, say) leaves the target as it was.
    AtomicFileWriter file(path);
    if (!file.IsOpen())
    {
        result.error = file.Error();
        return result;
    }
    // Asked of the file the writer replaces, with links followed, before a byte is written;
    // the temporary file goes with the writer.
    if (const std::optional<std::uint64_t> free = freeBytes(file.Target());
        free && *free < check.size)
    {
        result.error = "the XML takes " + Bytes(check.size) + ", but only " + Bytes(*free) +
                       " are free on the file system there";
        return result;
    }
    WriteDocument(file.Stream(), elements);
    if (!file.Commit())
    {
        result.error = file.Error();
        return result;
    }
    result.ok = true;
    return result;
}
