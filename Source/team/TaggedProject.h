// A loaded project seen through its nodes' tags, which are what the team tools match nodes by:
// the editor never gives a tag twice, so a tag names the same node in every version of a file.
#ifndef KESTREL_TAGGEDPROJECT_H
#define KESTREL_TAGGEDPROJECT_H

#include "files/ExportProblems.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct Node;
class NodeGraph;

/// No node: a place in no list.
inline constexpr std::size_t kNoNode = kNoNodeIndex;

/// The place in `graph`'s Nodes of the first live node whose tag a live node before it holds
/// already, or kNoNode when every tag is held once.
std::size_t FindRepeatedTag(const NodeGraph& graph);

/// Places are those of the graph's Nodes; deleted nodes are left out of every lookup. The
/// graph must hold each live tag once (see FindRepeatedTag) and outlive this view.
class TaggedProject
{
public:
    explicit TaggedProject(const NodeGraph& graph);
    TaggedProject(const TaggedProject&) = delete;
    TaggedProject& operator=(const TaggedProject&) = delete;

    std::size_t Size() const { return m_nodes.size(); }
    /// Null for a deleted node.
    const Node* At(std::size_t place) const { return m_nodes[place]; }
    /// The place of the live node with `tag`, kNoNode when there is none.
    std::size_t Find(std::uint32_t tag) const
    {
        const auto found = m_byTag.find(tag);
        return found == m_byTag.end() ? kNoNode : found->second;
    }
    /// The place of the node's parent, kNoNode without one.
    std::size_t ParentOf(std::size_t place) const { return m_parents[place]; }
    /// The node's place among its parent's children, from 0.
    std::uint32_t LinkOrder(std::size_t place) const { return m_linkOrders[place]; }
    /// The places of the node's live children, in link order.
    std::vector<std::size_t> ChildrenOf(std::size_t place) const;

private:
    std::vector<const Node*> m_nodes;
    std::vector<std::size_t> m_parents;
    std::vector<std::uint32_t> m_linkOrders;
    std::unordered_map<std::uint32_t, std::size_t> m_byTag;
};

/// The tags of the children of `place` in `project` that `other` holds under `otherPlace` too,
/// in `project`'s order: the children kept from one version to the other.
std::vector<std::uint32_t> KeptChildTags(const TaggedProject& project, std::size_t place,
                                         const TaggedProject& other, std::size_t otherPlace);

#endif
