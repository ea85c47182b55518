// Parses and checks a project's text as the parser reports it, with no document tree: the
// members of each node, their types and ranges, and the tag counter the load leaves.
#include "model/Node.h"
#include "files/ProjectLoad.h"
#include "files/ProjectText.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ProjectLoading
{
namespace
{
/// Strict JSON, strings decoded over the buffer, and no recursion however deep the nesting.
constexpr unsigned kParseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag;

constexpr std::uint64_t kMaxTag = std::numeric_limits<std::uint32_t>::max();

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

/// What is wrong with one element of "Nodes", and the member whose value it is about
/// (kNodeMemberCount: the object as a whole, which lacks a member).
struct NodeFaultText
{
    std::string text; ///< empty when the node is sound
    int member = kNodeMemberCount;

    NodeFaultText() = default;
    NodeFaultText(std::string words, int about = kNodeMemberCount)
        : text(std::move(words)), member(about)
    {
    }
};

/// Checks one element of "Nodes" from its members (nullptr: absent).
NodeFaultText ReadNode(const MemberValue* const (&members)[kNodeMemberCount], NodeRecord& record)
{
    for (int i = 0; i < kIndex; ++i)
    {
        if (members[i] == nullptr)
            return std::string("has no \"") + kNodeMemberNames[i] + "\"";
    }

    const MemberValue& type = *members[kNodeType];
    if (!type.isString)
        return {"has a \"NodeType\" that is not a string", kNodeType};
    record.type = type.string;
    record.typeLength = type.length;
    if (record.typeLength > kMaxNodeTypeBytes)
        return {"has a \"NodeType\" longer than " + std::to_string(kMaxNodeTypeBytes) + " bytes",
                kNodeType};

    const MemberValue& text = *members[kNodeText];
    if (!text.isString)
        return {"has a \"NodeText\" that is not a string", kNodeText};
    record.text = text.string;
    record.textLength = text.length;
    if (record.textLength > kMaxNodeTextBytes)
        return {"has a \"NodeText\" longer than " + std::to_string(kMaxNodeTextBytes) + " bytes",
                kNodeText};

    if (!members[kPosition]->isPoint)
        return {"has a \"Position\" that is not an array of two integers from -2147483648 to "
                "2147483647",
                kPosition};
    record.position = members[kPosition]->point;
    if (!members[kHalfExtent]->isPoint)
        return {"has a \"HalfExtent\" that is not an array of two integers from -2147483648 "
                "to 2147483647",
                kHalfExtent};
    record.halfExtent = members[kHalfExtent]->point;

    record.isHead = members[kIsHead]->isTrue;

    const MemberValue& tag = *members[kTag];
    if (!tag.isUint)
        return {"has a \"Tag\" that is not an integer from 0 to 4294967295", kTag};
    record.tag = tag.asUint;

    const MemberValue& parentTag = *members[kParentTag];
    if (!parentTag.isInt)
        return {"has a \"ParentTag\" that is not an integer from -2147483648 to 2147483647",
                kParentTag};
    record.parentTag = parentTag.asInt;

    if (const MemberValue* index = members[kIndex])
    {
        if (index->isUint)
            record.index = index->asUint;
        else if (index->isInt)
            record.index = static_cast<std::uint32_t>(index->asInt);
        else
            return {"has an \"Index\" that is not an integer from -2147483648 to 4294967295",
                    kIndex};
    }
    return {};
}

/// A fault of the document and the byte offset it is about.
struct PlacedFault
{
    std::string text; ///< empty when there is none
    std::size_t offset = 0;
};

/// Takes the parser's events and keeps only what a project needs: the first "TagCount" and
/// "Nodes" of the root object and, of each node object, the first occurrence of each member.
/// Everything else, however deeply nested, is passed over without being stored, so the parse
/// holds no document tree. The first faulty node is remembered and the parse goes on, since
/// a fault in the JSON itself, later in the text, is the one to report.
///
/// Places: the handler follows the stream's read position. Both streams it is used with are
/// copied into the parser's string and number scanners (StreamTraits::copyOptimization), so
/// while a string or number is reported the followed position is still at its first byte; a
/// literal (null, true, false) is reported after it was read, and the start of an object or
/// array before its bracket is taken.
class ProjectHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ProjectHandler>
{
public:
    ProjectHandler(Project& project, std::size_t textSize, const char* text)
        : m_project(project), m_text(text)
    {
        // Touched only as far as records are stored, so the bound costs no memory beyond that.
        m_project.nodes.reserve(textSize / kShortestNodeText + 1);
    }

    /// The stream's read position, which the handler reads for the places it keeps.
    void Follow(char* const* position) { m_position = position; }

    bool Null() { return Scalar(MemberValue(), Here() - 4); }
    bool Bool(bool value)
    {
        MemberValue scalar;
        scalar.isTrue = value;
        return Scalar(scalar, Here() - (value ? 4 : 5));
    }
    bool Int(int value)
    {
        MemberValue scalar;
        scalar.isInt = true;
        scalar.asInt = value;
        scalar.isUint = value >= 0;
        scalar.asUint = static_cast<std::uint32_t>(value);
        return Scalar(scalar, Here());
    }
    bool Uint(unsigned value)
    {
        MemberValue scalar;
        scalar.isUint = true;
        scalar.asUint = value;
        scalar.isInt = value <= static_cast<unsigned>(std::numeric_limits<std::int32_t>::max());
        scalar.asInt = static_cast<std::int32_t>(value);
        return Scalar(scalar, Here());
    }
    // The parser hands out 64-bit and fractional numbers only beyond the 32-bit ranges.
    bool Int64(std::int64_t) { return Scalar(MemberValue(), Here()); }
    bool Uint64(std::uint64_t) { return Scalar(MemberValue(), Here()); }
    bool Double(double) { return Scalar(MemberValue(), Here()); }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        MemberValue scalar;
        scalar.isString = true;
        scalar.string = text;
        scalar.length = length;
        return Scalar(scalar, Here());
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
    /// checks (root, then "TagCount", then "Nodes", then its elements), or none.
    PlacedFault Fault() const
    {
        if (!m_rootIsObject)
            return {"the document is not a JSON object", m_rootStart};
        if (!m_tagCountSeen)
            return {"it has no \"TagCount\"", m_rootStart};
        if (!m_tagCount.isUint)
            return {"its \"TagCount\" is not an integer from 0 to 4294967295", m_tagCountStart};
        if (!m_nodesSeen)
            return {"it has no \"Nodes\"", m_rootStart};
        if (!m_nodesIsArray)
            return {"its \"Nodes\" is not an array", m_nodesStart};
        return {m_nodeFault, m_nodeFaultOffset};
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

    std::size_t Here() const { return static_cast<std::size_t>(*m_position - m_text); }

    /// A value that is no object or array, which starts at `start`.
    bool Scalar(const MemberValue& value, std::size_t start)
    {
        if (m_ignored > 0)
            return true;
        switch (Current())
        {
        case kTop:
            m_rootIsObject = false;
            m_rootStart = start;
            break;
        case kRootObject:
            if (m_target == kTargetTagCount)
            {
                m_tagCount = value;
                m_tagCountStart = start;
            }
            else if (m_target == kTargetNodes)
            {
                m_nodesIsArray = false;
                m_nodesStart = start;
            }
            break;
        case kNodesArray:
            NodeFault(m_nodePosition, "is not an object", start);
            break;
        case kNodeObject:
            if (m_target != kSkip)
            {
                m_members[m_target] = value;
                m_memberStarts[m_target] = start;
            }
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
            m_rootStart = Here();
            entered = Enter(object, kRootObject);
            break;
        case kRootObject:
            if (m_target == kTargetNodes)
            {
                m_nodesIsArray = !object;
                m_nodesStart = Here();
                entered = Enter(!object, kNodesArray);
            }
            else if (m_target == kTargetTagCount)
            {
                m_tagCount = MemberValue();
                m_tagCountStart = Here();
            }
            break;
        case kNodesArray:
            if (object && m_nodeFault.empty())
            {
                std::fill(std::begin(m_memberSeen), std::end(m_memberSeen), false);
                m_nodeStart = Here();
                entered = Enter(true, kNodeObject);
            }
            else if (!object)
                NodeFault(m_nodePosition, "is not an object", Here());
            break;
        case kNodeObject:
            if (m_target != kSkip)
                m_memberStarts[m_target] = Here();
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
        const NodeFaultText fault = ReadNode(members, record);
        if (!fault.text.empty())
            NodeFault(m_nodePosition, fault.text,
                      fault.member == kNodeMemberCount ? m_nodeStart
                                                       : m_memberStarts[fault.member]);
        else
        {
            // Offsets beyond 4 GiB are kept at the largest one there is.
            record.offset = static_cast<std::uint32_t>(
                std::min<std::size_t>(m_nodeStart, std::numeric_limits<std::uint32_t>::max()));
            m_project.nodes.push_back(record);
        }
    }

    void NodeFault(std::size_t position, const std::string& fault, std::size_t offset)
    {
        if (m_nodeFault.empty())
        {
            m_nodeFault = "the node at position " + std::to_string(position) +
                          " of \"Nodes\" (counting from 0) " + fault;
            m_nodeFaultOffset = offset;
        }
    }

    Project& m_project;
    const char* m_text;
    char* const* m_position = nullptr;
    Context m_current = kTop;
    std::vector<Context> m_contexts; ///< the enclosing ones; never deeper than a point array
    std::size_t m_ignored = 0;       ///< depth inside a value that is passed over
    int m_target = kSkip;            ///< what the value after the last key fills

    bool m_rootIsObject = false;
    std::size_t m_rootStart = 0;
    bool m_tagCountSeen = false;
    MemberValue m_tagCount;
    std::size_t m_tagCountStart = 0;
    bool m_nodesSeen = false;
    bool m_nodesIsArray = false;
    std::size_t m_nodesStart = 0;

    std::size_t m_nodePosition = 0;
    std::string m_nodeFault;
    std::size_t m_nodeFaultOffset = 0;
    std::size_t m_nodeStart = 0; ///< of the current node object's "{"
    bool m_memberSeen[kNodeMemberCount] = {};
    MemberValue m_members[kNodeMemberCount];
    std::size_t m_memberStarts[kNodeMemberCount] = {}; ///< where each member's value starts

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

/// Sets the project's TagCount after the load, from its file's and its nodes' tags.
void CountTags(Project& project)
{
    std::uint64_t nextTag = 0; // one past the largest tag
    for (const NodeRecord& record : project.nodes)
        nextTag = std::max<std::uint64_t>(nextTag, std::uint64_t{record.tag} + 1);
    project.tagCount = TagCountAfterLoad(project, nextTag);
}

/// After a sound parse: the project's own faults, and its TagCount after the load.
PlacedFault CheckProject(const ProjectHandler& handler, Project& project)
{
    PlacedFault fault = handler.Fault();
    if (!fault.text.empty())
        return fault;
    project.fileTagCount = handler.FileTagCount();
    CountTags(project);
    return {};
}

ProjectLoadResult Refuse(std::string reason, std::size_t offset)
{
    ProjectLoadResult result;
    result.error = std::move(reason);
    result.errorOffset = offset;
    return result;
}

/// A refusal of text that is not JSON, with the offset in its words as well.
ProjectLoadResult RefuseJson(const std::string& reason, std::size_t offset)
{
    const std::string words = " (at offset " + std::to_string(offset) + ")";
    ProjectLoadResult result = Refuse("not valid JSON: " + reason + words, offset);
    result.offsetWordsLength = words.size();
    return result;
}

} // namespace

namespace
{
bool gUseWrittenLayoutParse = true;
} // namespace

void UseWrittenLayoutParse(bool use) { gUseWrittenLayoutParse = use; }

ProjectLoadResult ParseProject(ProjectText& text, std::size_t size, Project& project)
{
    if (gUseWrittenLayoutParse && ParseWrittenLayout(text, size, project))
    {
        CountTags(project);
        ProjectLoadResult result;
        result.ok = true;
        return result;
    }
    ProjectHandler handler(project, size, text.Begin());
    rapidjson::Reader reader;
    if (text.Complete())
    {
        rapidjson::InsituStringStream stream(text.Begin());
        handler.Follow(&stream.src_);
        reader.Parse<kParseFlags>(stream, handler);
    }
    else
    {
        ProjectTextStream stream(text);
        handler.Follow(stream.Position());
        reader.Parse<kParseFlags>(stream, handler);
    }
    if (text.ReadError() != 0)
        return Unreadable(std::strerror(text.ReadError()));
    // The text ended at a zero byte: a parse that succeeded or failed there would otherwise
    // hide the bytes behind it.
    const std::size_t zero = text.ZeroAt();
    if (zero != ProjectText::kNoZero &&
        (!reader.HasParseError() || reader.GetErrorOffset() >= zero))
        return RefuseJson("the file holds a zero byte", zero);
    if (reader.HasParseError())
    {
        std::string reason = rapidjson::GetParseError_En(reader.GetParseErrorCode());
        if (!reason.empty() && reason.back() == '.')
            reason.pop_back();
        return RefuseJson(reason, reader.GetErrorOffset());
    }
    const PlacedFault fault = CheckProject(handler, project);
    if (!fault.text.empty())
        return Refuse("not a valid project: " + fault.text, fault.offset);
    ProjectLoadResult result;
    result.ok = true;
    return result;
}

void MapSource(const Project& project, ProjectSourceMap& map)
{
    std::vector<NodeSource> nodes;
    nodes.reserve(project.nodes.size());
    for (const NodeRecord& record : project.nodes)
        nodes.push_back({record.offset, record.parentTag});
    map.nodes = std::move(nodes);
    map.fileTagCount = project.fileTagCount;
}
} // namespace ProjectLoading
