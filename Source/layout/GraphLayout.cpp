/*
 * Turns a project's live nodes into a forest of sizes and child lists, has LayOutTidy place it,
 * and writes the positions back. Nodes are known by their Slot, which must match their index in
 * graph.Nodes, since it indexes the same arrays. Positions are worked out in 64 bits and all
 * checked before the first node moves.
 */
#include "layout/GraphLayout.h"

#include "model/Node.h"
#include "scene/NodePicture.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
/// The tree that holds `node`: its topmost ancestor.
const Node* TopOf(const Node* node, std::size_t limit)
{
    // The limit ends the walk even if the parent links never reach a top.
    for (std::size_t steps = 0; node->Parent() != nullptr && steps < limit; ++steps)
        node = node->Parent();
    return node;
}

bool FitsInt(std::int64_t value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}
} // namespace

bool LayOutGraph(NodeGraph& graph, std::string& error)
{
    const auto& nodes = graph.Nodes;
    TidyForest forest;
    forest.widths.assign(nodes.size(), 0);
    forest.heights.assign(nodes.size(), 0);
    // One entry more than there are nodes: the children of i lie from childStart[i] up to
    // childStart[i + 1], so a node without any has two equal entries.
    forest.childStart.assign(nodes.size() + 1, 0);
    std::int64_t anchorX = std::numeric_limits<std::int64_t>::max();
    std::int64_t anchorY = std::numeric_limits<std::int64_t>::max();
    const Node* head = nullptr;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const Node& node = *nodes[i];
        forest.childStart[i] = forest.children.size();
        if (node.IsDeleted())
            continue;
        // The box of the node's whole picture: the connectors stand out above and below.
        const ScreenBox reach = NodeReach(node, 0, 0, 0);
        forest.widths[i] = reach.width;
        forest.heights[i] = reach.height;
        for (const Node* child : node.Children())
            if (!child->IsDeleted())
                forest.children.push_back(child->Slot);
        // The smallest x and y are taken separately: nodes at (100, 50) and (40, 80) give the
        // anchor (40, 50).
        anchorX = std::min<std::int64_t>(anchorX, node.Position().x);
        anchorY = std::min<std::int64_t>(anchorY, node.Position().y);
        if (node.IsHead())
            head = &node;
    }
    forest.childStart[nodes.size()] = forest.children.size();
    // No live node lowered the anchor, so there is nothing to place.
    if (anchorX == std::numeric_limits<std::int64_t>::max())
        return true;

    const Node* first = head == nullptr ? nullptr : TopOf(head, nodes.size());
    if (first != nullptr)
        forest.roots.push_back(first->Slot);
    // `first` is already in the list and is skipped, or its tree would be placed twice.
    for (const auto& node : nodes)
        if (!node->IsDeleted() && node->Parent() == nullptr && node.get() != first)
            forest.roots.push_back(node->Slot);

    const TidyPlacement placement = LayOutTidy(forest, kLayoutGaps);
    std::vector<wxPoint> positions(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i]->IsDeleted())
            continue;
        const std::int64_t x = anchorX + placement.left[i];
        const std::int64_t y = anchorY + placement.top[i];
        if (!FitsInt(x) || !FitsInt(y))
        {
            error = "the tidy drawing would place nodes beyond the coordinates a project can "
                    "hold (32-bit)";
            return false;
        }
        positions[i] = wxPoint(static_cast<int>(x), static_cast<int>(y));
    }
    // A loop of its own, so that a position that does not fit returns above with no node moved.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->SetPosition(positions[i]);
    return true;
}
