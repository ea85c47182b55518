// Loading runs in two phases. The first parses the text and checks the whole document,
// gathering every node's values as the parser reports them, without a document tree; any
// fault refuses the file and the graph is never touched.
// The second rebuilds the graph from the gathered values: nodes in file order, links by the
// first node carrying the named tag, then each parent's children in the order of their saved
// Index.
#include "ProjectReader.h"

#include "Node.h"

#include <fcntl.h>
#include <malloc.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace
{
/// Strict JSON, strings decoded over the buffer, and no recursion however deep the nesting.
constexpr unsigned kParseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag;

constexpr std::uint64_t kMaxTag = std::numeric_limits<std::uint32_t>::max();

/// Takes large blocks straight from the system, so that freeing them hands the memory back at
/// once. From the heap they would leave holes below the graph's nodes, which the C library
/// keeps; and trimming the heap afterwards would make the next load fault all of it in again.
template <typename T> class ScratchAllocator
{
public:
    using value_type = T;

    ScratchAllocator() = default;
    template <typename U> ScratchAllocator(const ScratchAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kSystemBlockSize)
            return static_cast<T*>(::operator new(bytes));
        void* memory =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kSystemBlockSize)
            ::operator delete(memory);
        else
            ::munmap(memory, bytes);
    }

    friend bool operator==(const ScratchAllocator&, const ScratchAllocator&) { return true; }
    friend bool operator!=(const ScratchAllocator&, const ScratchAllocator&) { return false; }

private:
    static constexpr std::size_t kSystemBlockSize = 256 * 1024;
};

/// For what a load needs only until its graph is built.
template <typename T> using ScratchVector = std::vector<T, ScratchAllocator<T>>;

/// One node as the file describes it; the strings point into the parsed buffer.
struct NodeRecord
{
    const char* type = nullptr;
    std::size_t typeLength = 0;
    const char* text = nullptr;
    std::size_t textLength = 0;
    wxPoint position;
    wxPoint halfExtent;
    bool isHead = false;
    std::uint32_t tag = 0;
    std::int32_t parentTag = -1;
    std::uint32_t index = 0;
};

enum NodeMember
{
    kNodeType,
    kNodeText,
    kPosition,
    kHalfExtent,
    kIsHead,
    kTag,
    kParentTag,
    kIndex,
    kNodeMemberCount
};

const char* const kNodeMemberNames[kNodeMemberCount] = {
    "NodeType", "NodeText", "Position", "HalfExtent", "IsHead", "Tag", "ParentTag", "Index"};

template <std::size_t N> bool NameIs(const char* name, std::size_t length, const char (&key)[N])
{
    return length == N - 1 && std::memcmp(name, key, N - 1) == 0;
}

/// The member of a node object that `name` names (as in kNodeMemberNames), or -1. One
/// comparison or three for each key, as every key of every node passes here.
int NodeMemberOf(const char* name, std::size_t length)
{
    switch (length)
    {
    case 3:
        return NameIs(name, length, "Tag") ? kTag : -1;
    case 5:
        return NameIs(name, length, "Index") ? kIndex : -1;
    case 6:
        return NameIs(name, length, "IsHead") ? kIsHead : -1;
    case 8:
        if (NameIs(name, length, "NodeType"))
            return kNodeType;
        if (NameIs(name, length, "NodeText"))
            return kNodeText;
        return NameIs(name, length, "Position") ? kPosition : -1;
    case 9:
        return NameIs(name, length, "ParentTag") ? kParentTag : -1;
    case 10:
        return NameIs(name, length, "HalfExtent") ? kHalfExtent : -1;
    default:
        return -1;
    }
}

/// What the reader keeps of one member's value: enough to check its type and take its
/// content. Numbers are classed as RapidJSON's values class them (Int: fits 32 signed bits,
/// Uint: 32 unsigned bits).
struct MemberValue
{
    const char* string = nullptr;
    std::uint32_t length = 0;
    std::int32_t asInt = 0;
    std::uint32_t asUint = 0;
    wxPoint point;
    bool isString = false;
    bool isTrue = false;
    bool isInt = false;
    bool isUint = false;
    /// An array whose first two elements are Int; further elements are ignored.
    bool isPoint = false;
};

/// Checks one element of "Nodes" from its members (nullptr: absent); returns an empty string
/// when it is sound.
std::string ReadNode(const MemberValue* const (&members)[kNodeMemberCount], NodeRecord& record)
{
    for (int i = 0; i < kIndex; ++i)
    {
        if (members[i] == nullptr)
            return std::string("has no \"") + kNodeMemberNames[i] + "\"";
    }

    const MemberValue& type = *members[kNodeType];
    if (!type.isString)
        return "has a \"NodeType\" that is not a string";
    record.type = type.string;
    record.typeLength = type.length;
    if (record.typeLength > kMaxNodeTypeBytes)
        return "has a \"NodeType\" longer than " + std::to_string(kMaxNodeTypeBytes) + " bytes";

    const MemberValue& text = *members[kNodeText];
    if (!text.isString)
        return "has a \"NodeText\" that is not a string";
    record.text = text.string;
    record.textLength = text.length;
    if (record.textLength > kMaxNodeTextBytes)
        return "has a \"NodeText\" longer than " + std::to_string(kMaxNodeTextBytes) + " bytes";

    if (!members[kPosition]->isPoint)
        return "has a \"Position\" that is not an array of two integers from -2147483648 to "
               "2147483647";
    record.position = members[kPosition]->point;
    if (!members[kHalfExtent]->isPoint)
        return "has a \"HalfExtent\" that is not an array of two integers from -2147483648 "
               "to 2147483647";
    record.halfExtent = members[kHalfExtent]->point;

    record.isHead = members[kIsHead]->isTrue;

    const MemberValue& tag = *members[kTag];
    if (!tag.isUint)
        return "has a \"Tag\" that is not an integer from 0 to 4294967295";
    record.tag = tag.asUint;

    const MemberValue& parentTag = *members[kParentTag];
    if (!parentTag.isInt)
        return "has a \"ParentTag\" that is not an integer from -2147483648 to 2147483647";
    record.parentTag = parentTag.asInt;

    if (const MemberValue* index = members[kIndex])
    {
        if (index->isUint)
            record.index = index->asUint;
        else if (index->isInt)
            record.index = static_cast<std::uint32_t>(index->asInt);
        else
            return "has an \"Index\" that is not an integer from -2147483648 to 4294967295";
    }
    return {};
}

/// The whole document checked and gathered, ready to be built.
struct Project
{
    std::uint32_t tagCount = 0; ///< TagCount after the load
    std::uint32_t fileTagCount = 0;
    ScratchVector<NodeRecord> nodes;
};

/// The shortest text a sound element of "Nodes" can have (no spaces, empty strings, one-digit
/// numbers): `{"NodeType":"","NodeText":"","Position":[0,0],"HalfExtent":[0,0],"IsHead":0,`
/// `"Tag":0,"ParentTag":0}`. A text of n bytes holds at most n / 98 sound nodes.
constexpr std::size_t kShortestNodeText = 98;

/// Takes the parser's events and keeps only what a project needs: the first "TagCount" and
/// "Nodes" of the root object and, of each node object, the first occurrence of each member.
/// Everything else, however deeply nested, is passed over without being stored, so the parse
/// holds no document tree. The first faulty node is remembered and the parse goes on, since
/// a fault in the JSON itself, later in the text, is the one to report.
class ProjectHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ProjectHandler>
{
public:
    ProjectHandler(Project& project, std::size_t textSize) : m_project(project)
    {
        // Touched only as far as records are stored, so the bound costs no memory beyond that.
        m_project.nodes.reserve(textSize / kShortestNodeText + 1);
    }

    bool Null() { return Scalar(MemberValue()); }
    bool Bool(bool value)
    {
        MemberValue scalar;
        scalar.isTrue = value;
        return Scalar(scalar);
    }
    bool Int(int value)
    {
        MemberValue scalar;
        scalar.isInt = true;
        scalar.asInt = value;
        scalar.isUint = value >= 0;
        scalar.asUint = static_cast<std::uint32_t>(value);
        return Scalar(scalar);
    }
    bool Uint(unsigned value)
    {
        MemberValue scalar;
        scalar.isUint = true;
        scalar.asUint = value;
        scalar.isInt = value <= static_cast<unsigned>(std::numeric_limits<std::int32_t>::max());
        scalar.asInt = static_cast<std::int32_t>(value);
        return Scalar(scalar);
    }
    // The parser hands out 64-bit and fractional numbers only beyond the 32-bit ranges.
    bool Int64(std::int64_t) { return Scalar(MemberValue()); }
    bool Uint64(std::uint64_t) { return Scalar(MemberValue()); }
    bool Double(double) { return Scalar(MemberValue()); }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        MemberValue scalar;
        scalar.isString = true;
        scalar.string = text;
        scalar.length = length;
        return Scalar(scalar);
    }

    bool StartObject() { return Start(true); }
    bool StartArray() { return Start(false); }
    bool EndObject(rapidjson::SizeType) { return End(); }
    bool EndArray(rapidjson::SizeType) { return End(); }

    bool Key(const char* name, rapidjson::SizeType length, bool)
    {
        if (m_ignored > 0)
            return true;
        m_target = kSkip;
        if (Current() == kRootObject)
        {
            if (!m_tagCountSeen && NameIs(name, length, "TagCount"))
            {
                m_tagCountSeen = true;
                m_target = kTargetTagCount;
            }
            else if (!m_nodesSeen && NameIs(name, length, "Nodes"))
            {
                m_nodesSeen = true;
                m_target = kTargetNodes;
            }
        }
        else if (Current() == kNodeObject)
        {
            const int member = NodeMemberOf(name, length);
            if (member >= 0 && !m_memberSeen[member])
            {
                m_memberSeen[member] = true;
                m_members[member] = MemberValue();
                m_target = member;
            }
        }
        return true;
    }

    /// After a successful parse: the first fault of the document, in the order of the
    /// checks (root, then "TagCount", then "Nodes", then its elements), or empty.
    std::string Fault() const
    {
        if (!m_rootIsObject)
            return "the document is not a JSON object";
        if (!m_tagCountSeen)
            return "it has no \"TagCount\"";
        if (!m_tagCount.isUint)
            return "its \"TagCount\" is not an integer from 0 to 4294967295";
        if (!m_nodesSeen)
            return "it has no \"Nodes\"";
        if (!m_nodesIsArray)
            return "its \"Nodes\" is not an array";
        return m_nodeFault;
    }
    std::uint32_t FileTagCount() const { return m_tagCount.asUint; }

private:
    enum Context : unsigned char
    {
        kTop,
        kRootObject,
        kNodesArray,
        kNodeObject,
        kPointArray
    };
    static constexpr int kSkip = -1;
    static constexpr int kTargetTagCount = kNodeMemberCount;
    static constexpr int kTargetNodes = kNodeMemberCount + 1;

    Context Current() const { return m_current; }

    /// Where the next value of the current container goes; counts elements of arrays.
    void NextElement()
    {
        if (Current() == kNodesArray)
            ++m_nodePosition;
        else if (Current() == kPointArray)
            ++m_pointElements;
    }

    bool Scalar(const MemberValue& value)
    {
        if (m_ignored > 0)
            return true;
        switch (Current())
        {
        case kTop:
            m_rootIsObject = false;
            break;
        case kRootObject:
            if (m_target == kTargetTagCount)
                m_tagCount = value;
            else if (m_target == kTargetNodes)
                m_nodesIsArray = false;
            break;
        case kNodesArray:
            NodeFault(m_nodePosition, "is not an object");
            break;
        case kNodeObject:
            if (m_target != kSkip)
                m_members[m_target] = value;
            break;
        case kPointArray:
            PointElement(value);
            break;
        }
        NextElement();
        return true;
    }

    bool Start(bool object)
    {
        if (m_ignored > 0)
        {
            ++m_ignored;
            return true;
        }
        bool entered = false;
        switch (Current())
        {
        case kTop:
            m_rootIsObject = object;
            entered = Enter(object, kRootObject);
            break;
        case kRootObject:
            if (m_target == kTargetNodes)
            {
                m_nodesIsArray = !object;
                entered = Enter(!object, kNodesArray);
            }
            else if (m_target == kTargetTagCount)
                m_tagCount = MemberValue();
            break;
        case kNodesArray:
            if (object && m_nodeFault.empty())
            {
                std::fill(std::begin(m_memberSeen), std::end(m_memberSeen), false);
                entered = Enter(true, kNodeObject);
            }
            else if (!object)
                NodeFault(m_nodePosition, "is not an object");
            break;
        case kNodeObject:
            if (m_target == kPosition || m_target == kHalfExtent)
            {
                m_pointMember = m_target;
                m_pointElements = 0;
                m_pointIntegers = 0;
                entered = Enter(!object, kPointArray);
            }
            else if (m_target != kSkip)
                m_members[m_target] = MemberValue();
            break;
        case kPointArray:
            PointElement(MemberValue());
            break;
        }
        if (!entered)
        {
            NextElement();
            m_ignored = 1;
        }
        return true;
    }

    bool Enter(bool condition, Context context)
    {
        if (condition)
        {
            m_contexts.push_back(m_current);
            m_current = context;
        }
        return condition;
    }

    bool End()
    {
        if (m_ignored > 0)
        {
            --m_ignored;
            return true;
        }
        const Context ended = m_current;
        m_current = m_contexts.back();
        m_contexts.pop_back();
        if (ended == kNodeObject)
            FinishNode();
        else if (ended == kPointArray)
        {
            MemberValue& member = m_members[m_pointMember];
            member = MemberValue();
            member.isPoint = m_pointElements >= 2 && m_pointIntegers == 2;
            member.point = m_point;
        }
        NextElement();
        return true;
    }

    void PointElement(const MemberValue& value)
    {
        if (m_pointElements < 2 && value.isInt)
        {
            (m_pointElements == 0 ? m_point.x : m_point.y) = value.asInt;
            ++m_pointIntegers;
        }
    }

    void FinishNode()
    {
        if (!m_nodeFault.empty())
            return;
        const MemberValue* members[kNodeMemberCount];
        for (int i = 0; i < kNodeMemberCount; ++i)
            members[i] = m_memberSeen[i] ? &m_members[i] : nullptr;
        NodeRecord record;
        const std::string fault = ReadNode(members, record);
        if (!fault.empty())
            NodeFault(m_nodePosition, fault);
        else
            m_project.nodes.push_back(record);
    }

    void NodeFault(std::size_t position, const std::string& fault)
    {
        if (m_nodeFault.empty())
            m_nodeFault = "the node at position " + std::to_string(position) +
                          " of \"Nodes\" (counting from 0) " + fault;
    }

    Project& m_project;
    Context m_current = kTop;
    std::vector<Context> m_contexts; ///< the enclosing ones; never deeper than a point array
    std::size_t m_ignored = 0;       ///< depth inside a value that is passed over
    int m_target = kSkip;            ///< what the value after the last key fills

    bool m_rootIsObject = false;
    bool m_tagCountSeen = false;
    MemberValue m_tagCount;
    bool m_nodesSeen = false;
    bool m_nodesIsArray = false;

    std::size_t m_nodePosition = 0;
    std::string m_nodeFault;
    bool m_memberSeen[kNodeMemberCount] = {};
    MemberValue m_members[kNodeMemberCount];

    int m_pointMember = kPosition;
    std::size_t m_pointElements = 0;
    int m_pointIntegers = 0;
    wxPoint m_point;
};

/// The counter as creating the nodes one by one would leave it, when that passes every loaded
/// tag; else one past the largest tag; else the lowest tag no loaded node holds. So no file is
/// refused for its tags, and the next new node never takes a loaded node's tag.
std::uint32_t TagCountAfterLoad(const Project& project, std::uint64_t nextTag)
{
    const std::uint64_t counted = std::uint64_t{project.fileTagCount} + project.nodes.size();
    if (counted <= kMaxTag && counted >= nextTag)
        return static_cast<std::uint32_t>(counted);
    if (nextTag <= kMaxTag)
        return static_cast<std::uint32_t>(nextTag);
    ScratchVector<std::uint32_t> tags;
    tags.reserve(project.nodes.size());
    for (const NodeRecord& record : project.nodes)
        tags.push_back(record.tag);
    std::sort(tags.begin(), tags.end());
    // A gap comes before the largest tag: a file cannot hold a node for every tag.
    std::uint32_t lowest = 0;
    for (const std::uint32_t tag : tags)
    {
        if (tag > lowest)
            break;
        lowest = tag + 1;
    }
    return lowest;
}

/// After a sound parse: the project's own faults, and its TagCount after the load.
std::string CheckProject(const ProjectHandler& handler, Project& project)
{
    std::string fault = handler.Fault();
    if (!fault.empty())
        return fault;
    project.fileTagCount = handler.FileTagCount();
    std::uint64_t nextTag = 0; // one past the largest tag
    for (const NodeRecord& record : project.nodes)
        nextTag = std::max<std::uint64_t>(nextTag, std::uint64_t{record.tag} + 1);
    project.tagCount = TagCountAfterLoad(project, nextTag);
    return {};
}

/// Over node positions, which fit 32 bits as the sizes of RapidJSON's arrays do.
class DisjointSets
{
public:
    explicit DisjointSets(std::uint32_t count) : m_parent(count), m_size(count, 1)
    {
        std::iota(m_parent.begin(), m_parent.end(), std::uint32_t{0});
    }

    std::uint32_t Find(std::uint32_t i)
    {
        while (m_parent[i] != i)
        {
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }

    void Join(std::uint32_t a, std::uint32_t b)
    {
        if (m_size[a] < m_size[b])
            std::swap(a, b);
        m_parent[b] = a;
        m_size[a] += m_size[b];
    }

private:
    ScratchVector<std::uint32_t> m_parent;
    ScratchVector<std::uint32_t> m_size;
};

constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

/// The first node position for each tag. Tags are usually dense (0 to about the node count),
/// so a table indexed by tag serves; sparse tags fall back to a sorted list.
class FirstWithTag
{
public:
    explicit FirstWithTag(const ScratchVector<NodeRecord>& records)
    {
        std::uint32_t largest = 0;
        for (const NodeRecord& record : records)
            largest = std::max(largest, record.tag);
        if (largest / 4 <= records.size())
        {
            m_table.assign(std::size_t{largest} + 1, kNoNode);
            for (std::uint32_t i = static_cast<std::uint32_t>(records.size()); i-- > 0;)
                m_table[records[i].tag] = i;
            return;
        }
        m_sorted.reserve(records.size());
        for (std::uint32_t i = 0; i < records.size(); ++i)
            m_sorted.emplace_back(records[i].tag, i);
        std::sort(m_sorted.begin(), m_sorted.end());
    }

    std::uint32_t Find(std::uint32_t tag) const
    {
        if (!m_sorted.empty())
        {
            const auto found = std::lower_bound(m_sorted.begin(), m_sorted.end(),
                                                std::make_pair(tag, std::uint32_t{0}));
            return found != m_sorted.end() && found->first == tag ? found->second : kNoNode;
        }
        return tag < m_table.size() ? m_table[tag] : kNoNode;
    }

private:
    ScratchVector<std::uint32_t> m_table;
    ScratchVector<std::pair<std::uint32_t, std::uint32_t>> m_sorted;
};

/// Each node's parent position (kNoNode for none), by the first node carrying the named tag.
/// A node is linked before any later node in file order, and it has no parent yet when its
/// turn comes, so it is the root of its tree: the link closes a cycle exactly when the parent
/// already belongs to that tree. Such a link, and one naming no node, is cut.
ScratchVector<std::uint32_t> ParentPositions(const ScratchVector<NodeRecord>& records)
{
    const auto count = static_cast<std::uint32_t>(records.size());
    ScratchVector<std::uint32_t> parents(count, kNoNode);
    const FirstWithTag firstWithTag(records);
    DisjointSets trees(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::int32_t parentTag = records[i].parentTag;
        if (parentTag == -1)
            continue;
        // Tags of 2^31 and above are written as negative parent tags.
        const std::uint32_t parent = firstWithTag.Find(static_cast<std::uint32_t>(parentTag));
        if (parent == kNoNode)
            continue;
        const std::uint32_t parentTree = trees.Find(parent);
        const std::uint32_t childTree = trees.Find(i);
        if (parentTree == childTree)
            continue;
        trees.Join(parentTree, childTree);
        parents[i] = parent;
    }
    return parents;
}

void BuildGraph(const Project& project, NodeGraph& graph)
{
    const ScratchVector<std::uint32_t> parents = ParentPositions(project.nodes);
    ScratchVector<std::uint32_t> childCounts(project.nodes.size(), 0);
    for (const std::uint32_t parent : parents)
        if (parent != kNoNode)
            ++childCounts[parent];

    // Built on a graph of its own: running out of memory part way must leave the user's graph
    // as it was. Handing the finished nodes over cannot fail.
    NodeGraph built;
    built.TagCount = project.fileTagCount;
    built.Nodes.reserve(project.nodes.size());
    for (std::size_t i = 0; i < project.nodes.size(); ++i)
    {
        const NodeRecord& record = project.nodes[i];
        Node* node = built.CreateNode(std::string(record.type, record.typeLength));
        node->NodeText.assign(record.text, record.textLength);
        node->Position = record.position;
        node->HalfExtent = record.halfExtent;
        node->IsHead = record.isHead;
        node->Tag = record.tag;
        node->ParentTag = -1;
        node->Index = record.index;
        node->Children.reserve(childCounts[i]);
    }
    const auto& nodes = built.Nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (parents[i] != kNoNode)
            nodes[parents[i]]->AddChild(nodes[i].get());

    const auto byIndex = [](const Node* a, const Node* b) { return a->Index < b->Index; };
    for (const auto& node : nodes)
    {
        auto& children = node->Children;
        if (!std::is_sorted(children.begin(), children.end(), byIndex))
            std::stable_sort(children.begin(), children.end(), byIndex);
    }

    graph.Clear();
    graph.Nodes = std::move(built.Nodes);
    graph.TagCount = project.tagCount;
    graph.TagsChanged();
}

ProjectLoadResult Refuse(std::string reason)
{
    ProjectLoadResult result;
    result.error = std::move(reason);
    return result;
}

/// Files up to this size are read whole before they are parsed (in some milliseconds).
constexpr std::uint64_t kReadWholeBytes = std::uint64_t{64} << 20;

/// A project text for in-situ parsing, read from its file only as far as the parser gets, so
/// that a defect near the start of a large file is found without reading the rest. The parser
/// takes a zero byte for the end of the text, and a zero byte is never valid JSON anywhere in
/// a file: the text ends at the first one, and ZeroAt() tells where it stood.
class ProjectText
{
public:
    static constexpr std::size_t kNoZero = static_cast<std::size_t>(-1);

    /// `size` bytes at `buffer`, which has room for a zero byte after them; when `fd` is not
    /// -1 they are read from it as the parser needs them, otherwise they are all there.
    ProjectText(char* buffer, std::size_t size, int fd)
        : m_begin(buffer), m_loaded(buffer), m_end(buffer + size), m_fd(fd)
    {
        if (fd < 0)
        {
            m_loaded = m_end;
            FindZero(buffer, size);
        }
        *m_loaded = '\0';
    }

    char* Begin() const { return m_begin; }
    std::size_t ZeroAt() const { return m_zeroAt; }
    /// errno of a failed read, or 0.
    int ReadError() const { return m_readError; }

    /// Reads the rest of the file now.
    void ReadAll()
    {
        while (m_fd >= 0 && m_loaded < m_end && m_readError == 0)
            Load();
    }
    /// Everything there is to parse has been read.
    bool Complete() const { return m_loaded == m_end; }

    /// The byte at `at`, which holds a zero byte: reads on when that is only the end of what
    /// has been read so far.
    char AtZero(const char* at)
    {
        if (at == m_loaded)
            Load();
        return *at;
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    void FindZero(char* from, std::size_t length)
    {
        if (const void* zero = std::memchr(from, '\0', length))
        {
            m_loaded = m_end = static_cast<char*>(const_cast<void*>(zero));
            m_zeroAt = static_cast<std::size_t>(m_end - m_begin);
        }
    }

    void Load()
    {
        while (m_fd >= 0 && m_loaded < m_end)
        {
            const ssize_t got = ::read(
                m_fd, m_loaded, std::min(kChunk, static_cast<std::size_t>(m_end - m_loaded)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                // The file shrank since its size was taken, or cannot be read on.
                m_readError = got < 0 ? errno : 0;
                m_end = m_loaded;
                break;
            }
            char* chunk = m_loaded;
            m_loaded += got;
            FindZero(chunk, static_cast<std::size_t>(got));
            break;
        }
        *m_loaded = '\0';
    }

    char* m_begin;
    char* m_loaded; ///< bytes before it are read; it points at a zero byte
    char* m_end;
    int m_fd;
    std::size_t m_zeroAt = kNoZero;
    int m_readError = 0;
};

/// The parser's stream over a ProjectText.
class ProjectTextStream
{
public:
    using Ch = char;

    explicit ProjectTextStream(ProjectText& text) : m_text(&text), m_src(text.Begin()) {}

    // A zero byte is either the end of what has been read so far or the end of the text, so
    // the common case costs only the test the parser makes of each byte anyway.
    RAPIDJSON_FORCEINLINE Ch Peek() const
    {
        const Ch c = *m_src;
        return RAPIDJSON_LIKELY(c != '\0') ? c : m_text->AtZero(m_src);
    }
    RAPIDJSON_FORCEINLINE Ch Take()
    {
        const Ch c = Peek();
        if (RAPIDJSON_LIKELY(c != '\0'))
            ++m_src;
        return c;
    }
    /// What rapidjson::SkipWhitespace does, on the bare pointer.
    void SkipWhitespace()
    {
        for (;;)
        {
            char c = *m_src;
            while (c == ' ' || c == '\n' || c == '\r' || c == '\t')
                c = *++m_src;
            if (c != '\0' || m_text->AtZero(m_src) == '\0')
                return;
        }
    }
    std::size_t Tell() const { return static_cast<std::size_t>(m_src - m_text->Begin()); }
    Ch* PutBegin() { return m_dst = m_src; }
    void Put(Ch c) { *m_dst++ = c; }
    void Flush() {}
    std::size_t PutEnd(Ch* begin) { return static_cast<std::size_t>(m_dst - begin); }

private:
    ProjectText* m_text;
    char* m_src;
    char* m_dst = nullptr;
};
} // namespace

template <> inline void rapidjson::SkipWhitespace(ProjectTextStream& stream)
{
    stream.SkipWhitespace();
}

namespace
{
/// A file refused before its text was looked at.
ProjectLoadResult NotRead(std::string error)
{
    ProjectLoadResult result;
    result.unreadable = true;
    result.error = std::move(error);
    return result;
}

ProjectLoadResult Unreadable(const std::string& reason)
{
    return NotRead("the file cannot be read: " + reason);
}

/// Parses `text` and, when it is a sound project, replaces the contents of `graph` with it.
ProjectLoadResult ParseAndLoad(ProjectText& text, std::size_t size, NodeGraph& graph)
{
    // The records point into the text, where the parser decoded the strings.
    Project project;
    {
        ProjectHandler handler(project, size);
        rapidjson::Reader reader;
        if (text.Complete())
        {
            rapidjson::InsituStringStream stream(text.Begin());
            reader.Parse<kParseFlags>(stream, handler);
        }
        else
        {
            ProjectTextStream stream(text);
            reader.Parse<kParseFlags>(stream, handler);
        }
        if (text.ReadError() != 0)
            return Unreadable(std::strerror(text.ReadError()));
        // The text ended at a zero byte: a parse that succeeded or failed there would otherwise
        // hide the bytes behind it.
        const std::size_t zero = text.ZeroAt();
        if (zero != ProjectText::kNoZero &&
            (!reader.HasParseError() || reader.GetErrorOffset() >= zero))
            return Refuse("not valid JSON: the file holds a zero byte (at offset " +
                          std::to_string(zero) + ")");
        if (reader.HasParseError())
        {
            std::string reason = rapidjson::GetParseError_En(reader.GetParseErrorCode());
            if (!reason.empty() && reason.back() == '.')
                reason.pop_back();
            return Refuse("not valid JSON: " + reason + " (at offset " +
                          std::to_string(reader.GetErrorOffset()) + ")");
        }
        const std::string fault = CheckProject(handler, project);
        if (!fault.empty())
            return Refuse("not a valid project: " + fault);
    }

    const bool replacesNodes = !graph.Nodes.empty();
    BuildGraph(project, graph);
    project = Project();
    // The parse's memory came straight from the system and has gone back already. The former
    // graph's nodes leave free memory all through the heap, which the C library returns only
    // from its top: give back the free pages in between.
    if (replacesNodes)
        ::malloc_trim(0);
    ProjectLoadResult result;
    result.ok = true;
    return result;
}

/// What a file that is not a regular file is, for the user.
const char* KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "it is a named pipe (FIFO), not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    return "it is not a regular file";
}

class ScratchBuffer
{
public:
    explicit ScratchBuffer(std::size_t size)
        : m_data(ScratchAllocator<char>().allocate(size)), m_size(size)
    {
    }
    ~ScratchBuffer() { ScratchAllocator<char>().deallocate(m_data, m_size); }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    char* Get() const { return m_data; }

private:
    char* m_data;
    std::size_t m_size;
};

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};
} // namespace

ProjectLoadResult LoadProjectText(std::string& text, NodeGraph& graph)
{
    ProjectText project(&text[0], text.size(), -1);
    return ParseAndLoad(project, text.size(), graph);
}

ProjectLoadResult LoadProjectFile(const std::string& path, NodeGraph& graph)
{
    // Only a regular file is read. Anything else could block the open (a FIFO without a
    // writer) or never end (a device): it is refused from its status, before it is opened,
    // and once more after the non-blocking open in case it was swapped in between.
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return NotRead(std::string("the file cannot be opened: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Unreadable(KindOf(info.st_mode));
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return NotRead(std::string("the file cannot be opened: ") + std::strerror(errno));
    if (::fstat(file.Get(), &info) != 0)
        return Unreadable(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Unreadable(KindOf(info.st_mode));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > kMaxProjectFileBytes)
        return NotRead("the file is too large to load (" + std::to_string(size) +
                       " bytes; a project file may have at most " +
                       std::to_string(kMaxProjectFileBytes) + " bytes)");
    // Not zeroed, so the pages are touched only as the parser reaches them; and taken like the
    // parse's other scratch memory, so that it goes back to the system as soon as it is freed.
    const ScratchBuffer buffer(static_cast<std::size_t>(size) + 1);
    ProjectText text(buffer.Get(), static_cast<std::size_t>(size), file.Get());
    // Reading as the parser goes costs a test per byte; a file that reads quickly anyway is
    // read whole first and parsed at full speed.
    if (size <= kReadWholeBytes)
        text.ReadAll();
    return ParseAndLoad(text, static_cast<std::size_t>(size), graph);
}

bool CanOpenProjectFile(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // Not opened at all: LoadProjectFile refuses it and says what it is.
    if (!S_ISREG(info.st_mode))
        return true;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return file.Get() >= 0;
}
