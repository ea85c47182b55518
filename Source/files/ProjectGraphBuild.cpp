// Builds the graph from a checked project's nodes: links by the first node carrying the named
// tag, cycles cut, each parent's children in the order of their saved Index.
#include "model/Node.h"
#include "files/ProjectLoad.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string_view>
#include <utility>

namespace ProjectLoading
{
namespace
{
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

} // namespace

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
    built.ReserveNodes(project.nodes.size());
    for (std::size_t i = 0; i < project.nodes.size(); ++i)
    {
        const NodeRecord& record = project.nodes[i];
        Node* node = built.CreateNode(std::string_view(record.type, record.typeLength));
        node->SetNodeText(std::string(record.text, record.textLength));
        node->SetPosition(record.position);
        node->m_halfExtent = record.halfExtent;
        node->SetHead(record.isHead);
        node->Tag = record.tag;
        node->ParentTag = -1;
        node->Index = record.index;
        node->ReserveChildren(childCounts[i]);
    }
    const auto& nodes = built.Nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (parents[i] != kNoNode)
            nodes[parents[i]]->AddChild(nodes[i].get());

    const auto byIndex = [](const Node* a, const Node* b) { return a->Index < b->Index; };
    for (const auto& node : nodes)
        node->SortChildren(byIndex);

    graph.Clear();
    graph.SwapNodes(built);
    graph.TagCount = project.tagCount;
    graph.TagsChanged();
}
} // namespace ProjectLoading
