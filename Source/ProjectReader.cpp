// Loading runs in two phases. The first parses the text and checks the whole document,
// gathering every node's values; any fault refuses the file and the graph is never touched.
// The second rebuilds the graph from the gathered values: nodes in file order, links by the
// first node carrying the named tag, then each parent's children in the order of their saved
// Index.
#include "ProjectReader.h"

#include "Node.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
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
    if (record.typeLength > kMaxNodeTypeBytes)
        return "has a \"NodeType\" longer than " + std::to_string(kMaxNodeTypeBytes) + " bytes";

    const Value& text = *members[kNodeText];
    if (!text.IsString())
        return "has a \"NodeText\" that is not a string";
    record.text = text.GetString();
    record.textLength = text.GetStringLength();
    if (record.textLength > kMaxNodeTextBytes)
        return "has a \"NodeText\" longer than " + std::to_string(kMaxNodeTextBytes) + " bytes";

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
    std::vector<std::uint32_t> tags;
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
    std::uint64_t nextTag = 0; // one past the largest tag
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
    project.tagCount = TagCountAfterLoad(project, nextTag);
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
    graph.TagsChanged();
}

ProjectLoadResult Refuse(std::string reason)
{
    ProjectLoadResult result;
    result.error = std::move(reason);
    return result;
}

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

ProjectLoadResult ParseAndLoad(ProjectText& text, NodeGraph& graph)
{
    rapidjson::Document document;
    ProjectTextStream stream(text);
    document.ParseStream<kParseFlags | rapidjson::kParseInsituFlag>(stream);
    if (text.ReadError() != 0)
        return Unreadable(std::strerror(text.ReadError()));
    // The text ended at a zero byte: a parse that succeeded or failed there would otherwise
    // hide the bytes behind it.
    const std::size_t zero = text.ZeroAt();
    if (zero != ProjectText::kNoZero &&
        (!document.HasParseError() || document.GetErrorOffset() >= zero))
        return Refuse("not valid JSON: the file holds a zero byte (at offset " +
                      std::to_string(zero) + ")");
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
    return ParseAndLoad(project, graph);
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
    // Not zeroed: the pages are touched only as the parser reaches them.
    const std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size) + 1]);
    ProjectText text(buffer.get(), static_cast<std::size_t>(size), file.Get());
    return ParseAndLoad(text, graph);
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
