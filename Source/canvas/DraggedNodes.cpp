/*
 * Hands back the cached list while it still fits the graph, otherwise refills it in one walk.
 */
#include "canvas/DraggedNodes.h"

const std::vector<Node*>& DraggedNodes::Of(const NodeGraph& graph)
{
    // Selecting a node changes neither count nor address; only Forget reveals it.
    if (m_known && m_count == graph.Nodes.size() && m_list == graph.Nodes.data())
        return m_nodes;
    m_nodes.clear();
    for (const auto& node : graph.Nodes)
        if (!node->IsDeleted() && node->IsSelected())
            m_nodes.push_back(node.get());
    m_known = true;
    m_count = graph.Nodes.size();
    m_list = graph.Nodes.data();
    return m_nodes;
}
