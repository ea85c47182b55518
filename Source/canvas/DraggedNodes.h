// The nodes a left drag moves: every live selected node, in graph order. Finding them walks
// the whole graph, which a drag step among many nodes cannot afford, so the list is made by
// the first step that needs it and kept until the selection or the nodes may have changed.
#ifndef KESTREL_DRAGGEDNODES_H
#define KESTREL_DRAGGEDNODES_H

#include "model/Node.h"

#include <cstddef>
#include <vector>

class DraggedNodes
{
public:
    /// The live selected nodes of `graph`, in Nodes order: looked up again when Forget was
    /// called since the last time, or when the graph's node list grew or was replaced.
    const std::vector<Node*>& Of(const NodeGraph& graph);
    /// The next Of walks the graph again. To be called on every change that may select,
    /// deselect, delete or free nodes; the list then holds no pointer to any node.
    void Forget() noexcept
    {
        m_known = false;
        m_nodes.clear();
    }

private:
    std::vector<Node*> m_nodes;
    bool m_known = false;
    // The node list m_nodes was made from: a change of it needs no Forget to be seen.
    std::size_t m_count = 0;
    const NodePtr* m_list = nullptr;
};

#endif
