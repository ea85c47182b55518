/*
 * Derives a node's body size from its measured texts and stores it in the node. Size and
 * SizeIfRemembered get the extents from the measurer and both write through SetSize; SizeAll
 * repeats Size over a graph's live nodes.
 */
#include "scene/NodeSizes.h"

#include "model/Node.h"

#include <algorithm>
#include <cstdint>
#include <vector>

ScreenPoint NodeSizeFor(const NodeTextSizes& texts)
{
    // Title 100 x 16 and label 60 x 16 give max(150, 80) = 150 wide and 16 + 40 + 32 = 88 high.
    const int w = std::max(static_cast<int>(std::max(100.0, texts.title.width * 1.5)),
                           texts.label.width + 20);
    const int h = texts.title.height + 40 + 2 * texts.label.height;
    return {w, h};
}

bool NodeTextMeasurer::Remembered(const Node&, unsigned, MeasuredTexts&) const { return false; }

MeasuredTexts EachTextMeasurer::Measure(const Node& node, unsigned linkOrder)
{
    return {{Title(node.NodeType(), linkOrder), Label(node.NodeText())},
            &node.NodeType(),
            &node.NodeText()};
}

void NodeSizes::SetSize(Node& node, const NodeTextSizes& texts)
{
    const ScreenPoint size = NodeSizeFor(texts);
    node.m_halfExtent = wxPoint(static_cast<int>(size.x), static_cast<int>(size.y));
}

MeasuredTexts NodeSizes::Size(Node& node, unsigned linkOrder)
{
    const MeasuredTexts texts = m_measurer.Measure(node, linkOrder);
    SetSize(node, texts.sizes);
    return texts;
}

bool NodeSizes::SizeIfRemembered(Node& node, unsigned linkOrder, MeasuredTexts& texts)
{
    if (!m_measurer.Remembered(node, linkOrder, texts))
        return false;
    SetSize(node, texts.sizes);
    return true;
}

void NodeSizes::SizeAll(const NodeGraph& graph)
{
    std::vector<std::uint32_t> linkOrders;
    // Fetched once for the whole graph and indexed by node slot, deleted nodes included.
    graph.LinkOrders(linkOrders);
    for (std::size_t slot = 0; slot < graph.Nodes.size(); ++slot)
    {
        Node& node = *graph.Nodes[slot];
        if (!node.IsDeleted())
            Size(node, linkOrders[slot]);
    }
}
