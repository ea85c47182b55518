// Loading runs in two phases. The first parses the text and checks the whole document,
// gathering every node's values; any fault refuses the file and the graph is never touched.
// The second rebuilds the graph from the gathered values: nodes in file order, links by the
// first node carrying the named tag, then each parent's children in the order of their saved
// Index.
#include "ProjectReader.h"

#include "Node.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
using rapidjson::Value;

/// Strict JSON, strings decoded over the buffer, and no recursion however deep the nesting.
constexpr unsigned kParseFlags = rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag;

constexpr std::uint64_t kMaxTag = std::numeric_limits<std::uint32_t>::max();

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

bool NameIs(const Value& name, const char* key)
{
    const std::size_t length = std::strlen(key);
    return name.GetStringLength() == length && std::memcmp(name.GetString(), key, length) == 0;
}

/// Finds the first occurrence of each of `names` in `object` in one pass over its members;
/// a later duplicate of a member is ignored, as FindMember would ignore it.
template <std::size_t N>
void FindMembers(const Value& object, const char* const (&names)[N], const Value* (&found)[N])
{
    std::fill(std::begin(found), std::end(found), nullptr);
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (found[i] == nullptr && NameIs(it->name, names[i]))
            {
                found[i] = &it->value;
                break;
            }
        }
    }
}

bool ReadPoint(const Value& value, wxPoint& point)
{
    // Further elements are ignored; only x and y are stored.
    if (!value.IsArray() || value.Size() < 2 || !value[0].IsInt() || !value[1].IsInt())
        return false;
    point = wxPoint(value[0].GetInt(), value[1].GetInt());
    return true;
}

/// Checks one element of "Nodes"; returns an empty string when it is sound.
std::string ReadNode(const Value& value, NodeRecord& record)
{
    if (!value.IsObject())
        return "is not an object";
    const Value* members[kNodeMemberCount];
    FindMembers(value, kNodeMemberNames, members);
    for (int i = 0; i < kIndex; ++i)
    {
        if (members[i] == nullptr)
            return std::string("has no \"") + kNodeMemberNames[i] + "\"";
    }

    const Value& type = *members[kNodeType];
    if (!type.IsString())
        return "has a \"NodeType\" that is not a string";
    record.type = type.GetString();
    record.typeLength = type.GetStringLength();

    const Value& text = *members[kNodeText];
    if (!text.IsString())
        return "has a \"NodeText\" that is not a string";
    record.text = text.GetString();
    record.textLength = text.GetStringLength();

    if (!ReadPoint(*members[kPosition], record.position))
        return "has a \"Position\" that is not an array of two integers from -2147483648 to "
               "2147483647";
    if (!ReadPoint(*members[kHalfExtent], record.halfExtent))
        return "has a \"HalfExtent\" that is not an array of two integers from -2147483648 "
               "to 2147483647";

    record.isHead = members[kIsHead]->IsTrue();

    const Value& tag = *members[kTag];
    if (!tag.IsUint())
        return "has a \"Tag\" that is not an integer from 0 to 4294967295";
    record.tag = tag.GetUint();

    const Value& parentTag = *members[kParentTag];
    if (!parentTag.IsInt())
        return "has a \"ParentTag\" that is not an integer from -2147483648 to 2147483647";
    record.parentTag = parentTag.GetInt();

    if (const Value* index = members[kIndex])
    {
        if (index->IsUint())
            record.index = index->GetUint();
        else if (index->IsInt())
            record.index = static_cast<std::uint32_t>(index->GetInt());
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
    std::vector<NodeRecord> nodes;
};

std::string ReadProject(const Value& root, Project& project)
{
    if (!root.IsObject())
        return "the document is not a JSON object";
    static const char* const kRootNames[] = {"TagCount", "Nodes"};
    const Value* members[2];
    FindMembers(root, kRootNames, members);
    if (members[0] == nullptr)
        return "it has no \"TagCount\"";
    if (!members[0]->IsUint())
        return "its \"TagCount\" is not an integer from 0 to 4294967295";
    if (members[1] == nullptr)
        return "it has no \"Nodes\"";
    if (!members[1]->IsArray())
        return "its \"Nodes\" is not an array";

    project.fileTagCount = members[0]->GetUint();
    const Value& nodes = *members[1];
    // Grown as the nodes pass, not sized up front: a long array of junk is refused at its
    // first element without first allocating records for all of it.
    std::uint64_t nextTag = 0;
    for (rapidjson::SizeType i = 0; i < nodes.Size(); ++i)
    {
        NodeRecord record;
        const std::string fault = ReadNode(nodes[i], record);
        if (!fault.empty())
            return "the node at position " + std::to_string(i) +
                   " of \"Nodes\" (counting from 0) " + fault;
        nextTag = std::max<std::uint64_t>(nextTag, std::uint64_t{record.tag} + 1);
        project.nodes.push_back(record);
    }

    // Every loaded tag must stay out of reach of the tags handed out later.
    const std::uint64_t tagCount =
        std::max(std::uint64_t{project.fileTagCount} + project.nodes.size(), nextTag);
    if (tagCount > kMaxTag)
        return "its tags leave no room for new nodes (the next free tag would be " +
               std::to_string(tagCount) + ", beyond the largest tag 4294967295)";
    project.tagCount = static_cast<std::uint32_t>(tagCount);
    return {};
}

/// Disjoint sets over node positions, to tell in near-constant time whether a link would
/// join a node to its own tree.
class DisjointSets
{
public:
    explicit DisjointSets(std::size_t count) : m_parent(count), m_size(count, 1)
    {
        std::iota(m_parent.begin(), m_parent.end(), std::size_t{0});
    }

    std::size_t Find(std::size_t i)
    {
        while (m_parent[i] != i)
        {
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }

    void Join(std::size_t a, std::size_t b)
    {
        if (m_size[a] < m_size[b])
            std::swap(a, b);
        m_parent[b] = a;
        m_size[a] += m_size[b];
    }

private:
    std::vector<std::size_t> m_parent;
    std::vector<std::size_t> m_size;
};

void BuildGraph(const Project& project, NodeGraph& graph)
{
    // Built on a graph of its own: running out of memory part way must leave the user's graph
    // as it was. Handing the finished nodes over cannot fail.
    NodeGraph built;
    built.TagCount = project.fileTagCount;
    std::vector<Node*> nodes;
    nodes.reserve(project.nodes.size());
    for (const NodeRecord& record : project.nodes)
    {
        Node* node = built.CreateNode(std::string(record.type, record.typeLength));
        node->NodeText.assign(record.text, record.textLength);
        node->Position = record.position;
        node->HalfExtent = record.halfExtent;
        node->IsHead = record.isHead;
        node->Tag = record.tag;
        node->ParentTag = -1;
        node->Index = record.index;
        nodes.push_back(node);
    }

    std::unordered_map<std::uint32_t, std::size_t> firstWithTag;
    firstWithTag.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        firstWithTag.emplace(nodes[i]->Tag, i);

    // A node is linked before any later node in file order, and it has no parent yet when
    // its turn comes, so it is the root of its tree: the link closes a cycle exactly when
    // the parent already belongs to that tree. Such a link, and one naming no node, is cut.
    DisjointSets trees(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const std::int32_t parentTag = project.nodes[i].parentTag;
        if (parentTag == -1)
            continue;
        // Tags of 2^31 and above are written as negative parent tags.
        const auto found = firstWithTag.find(static_cast<std::uint32_t>(parentTag));
        if (found == firstWithTag.end())
            continue;
        const std::size_t parent = found->second;
        const std::size_t parentTree = trees.Find(parent);
        const std::size_t childTree = trees.Find(i);
        if (parentTree == childTree)
            continue;
        trees.Join(parentTree, childTree);
        nodes[parent]->AddChild(nodes[i]);
    }

    const auto byIndex = [](const Node* a, const Node* b) { return a->Index < b->Index; };
    for (Node* node : nodes)
    {
        auto& children = node->Children;
        if (!std::is_sorted(children.begin(), children.end(), byIndex))
            std::stable_sort(children.begin(), children.end(), byIndex);
    }

    graph.Clear();
    graph.Nodes = std::move(built.Nodes);
    graph.TagCount = project.tagCount;
}

ProjectLoadResult Refuse(std::string reason)
{
    ProjectLoadResult result;
    result.error = std::move(reason);
    return result;
}
} // namespace

ProjectLoadResult LoadProjectText(std::string& text, NodeGraph& graph)
{
    // The parser takes a zero byte for the end of the text, so text hidden behind one would
    // otherwise go unchecked. A zero byte is never valid JSON anywhere in a file.
    const void* zero = std::memchr(text.data(), '\0', text.size());
    if (zero != nullptr)
        return Refuse("not valid JSON: the file holds a zero byte (at offset " +
                      std::to_string(static_cast<const char*>(zero) - text.data()) + ")");

    rapidjson::Document document;
    document.ParseInsitu<kParseFlags>(&text[0]);
    if (document.HasParseError())
    {
        std::string reason = rapidjson::GetParseError_En(document.GetParseError());
        if (!reason.empty() && reason.back() == '.')
            reason.pop_back();
        return Refuse("not valid JSON: " + reason + " (at offset " +
                      std::to_string(document.GetErrorOffset()) + ")");
    }

    Project project;
    const std::string fault = ReadProject(document, project);
    if (!fault.empty())
        return Refuse("not a valid project: " + fault);

    BuildGraph(project, graph);
    ProjectLoadResult result;
    result.ok = true;
    return result;
}

ProjectLoadResult LoadProjectFile(const std::string& path, NodeGraph& graph)
{
    ProjectLoadResult result;
    result.unreadable = true;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        result.error = std::string("the file cannot be opened: ") + std::strerror(errno);
        return result;
    }
    std::string text;
    struct stat info;
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed)
    {
        result.error = std::string("the file cannot be read: ") + std::strerror(readErrno);
        return result;
    }
    return LoadProjectText(text, graph);
}
