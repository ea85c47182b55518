/*
 * Indexes a graph once, so that finding a node by tag, its parent or its link order needs no
 * search. The lists share the numbering of Nodes: a deleted node keeps its place there, with null
 * for the node and kNoNode for the parent. The index isn't refreshed, so Nodes must not change
 * while the view is in use.
 */
#include "team/TaggedProject.h"

#include "model/Node.h"

#include <unordered_set>

std::size_t FindRepeatedTag(const NodeGraph& graph)
{
    std::unordered_set<std::uint32_t> seen;
    seen.reserve(graph.Nodes.size());
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i)
    {
        const Node& node = *graph.Nodes[i];
        // The deleted check comes first, so a deleted node's tag never enters the set. Live tags
        // 3, 5, 3 return place 2.
        if (!node.IsDeleted() && !seen.insert(node.Tag).second)
            return i;
    }
    return kNoNode;
}

TaggedProject::TaggedProject(const NodeGraph& graph)
    : m_nodes(graph.Nodes.size(), nullptr), m_parents(graph.Nodes.size(), kNoNode),
      m_linkOrders(graph.LinkOrders())
{
    m_byTag.reserve(graph.Nodes.size());
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i)
    {
        const Node& node = *graph.Nodes[i];
        if (node.IsDeleted())
            continue;
        m_nodes[i] = &node;
        m_byTag.emplace(node.Tag, i);
        // The parent's Slot serves as its place, so it must equal its index in Nodes.
        if (node.Parent() != nullptr && !node.Parent()->IsDeleted())
            m_parents[i] = node.Parent()->Slot;
    }
}

std::vector<std::size_t> TaggedProject::ChildrenOf(std::size_t place) const
{
    std::vector<std::size_t> children;
    children.reserve(m_nodes[place]->Children().size());
    for (const Node* child : m_nodes[place]->Children())
        if (!child->IsDeleted())
            children.push_back(child->Slot);
    return children;
}

std::vector<std::uint32_t> KeptChildTags(const TaggedProject& project, std::size_t place,
                                         const TaggedProject& other, std::size_t otherPlace)
{
    std::vector<std::uint32_t> tags;
    for (const std::size_t child : project.ChildrenOf(place))
    {
        const std::uint32_t tag = project.At(child)->Tag;
        const std::size_t there = other.Find(tag);
        // A child that other holds under a different parent is dropped: children 5, 4, 6 with 4
        // moved away in other give 5, 6.
        if (there != kNoNode && other.ParentOf(there) == otherPlace)
            tags.push_back(tag);
    }
    return tags;
}
