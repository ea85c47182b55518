#include "render/TreePicture.h"

#include "model/Node.h"
#include "render/PangoText.h"
#include "render/SvgPainter.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
wxString TitleOf(const Node& node, std::uint32_t linkOrder)
{
    return NodeTitleText(node.NodeType, linkOrder);
}

struct Bounds
{
    std::int64_t left = std::numeric_limits<std::int64_t>::max();
    std::int64_t top = std::numeric_limits<std::int64_t>::max();
    std::int64_t right = std::numeric_limits<std::int64_t>::min();
    std::int64_t bottom = std::numeric_limits<std::int64_t>::min();

    void Add(const ScreenBox& box)
    {
        if (box.width <= 0 || box.height <= 0)
            return;
        left = std::min(left, box.left);
        top = std::min(top, box.top);
        right = std::max(right, box.Right());
        bottom = std::max(bottom, box.Bottom());
    }
    void Add(const ScreenPoint& p) { Add(ScreenBox{p.x, p.y, 1, 1}); }
};
} // namespace

TreePicture::TreePicture(NodeGraph& graph, PangoTextMeasurer& measurer) : m_graph(graph)
{
    graph.LinkOrders(m_linkOrders);
    const auto& nodes = graph.Nodes;
    m_texts.resize(nodes.size());
    Bounds bounds;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        Node& node = *nodes[i];
        if (node.IsDeleted)
            continue;
        NodeTextSizes& texts = m_texts[i];
        texts.title = measurer.Measure(TitleOf(node, m_linkOrders[i]));
        texts.label = measurer.Measure(NodeWideText(node.NodeText));
        const ScreenPoint size = NodeSizeFor(texts);
        node.HalfExtent = wxPoint(static_cast<int>(size.x), static_cast<int>(size.y));
        bounds.Add(NodeReach(node, 0, 0, 0));
    }
    for (const auto& parent : nodes)
    {
        if (parent->IsDeleted)
            continue;
        const ScreenPoint start = BottomConnectorMiddle(*parent, 0, 0);
        for (const Node* child : parent->Children)
        {
            ScreenPoint points[4];
            LinkSplinePoints(start, TopConnectorMiddle(*child, 0, 0), points);
            for (const ScreenPoint& p : points)
                bounds.Add(p);
            ScreenPoint corners[3];
            ArrowCorners(points[3], corners);
            for (const ScreenPoint& p : corners)
                bounds.Add(p);
        }
    }
    if (bounds.left > bounds.right)
        bounds = Bounds{0, 0, 0, 0};
    m_frame = {bounds.left - kMargin, bounds.top - kMargin,
               bounds.right - bounds.left + 2 * kMargin, bounds.bottom - bounds.top + 2 * kMargin};
}

void TreePicture::Paint(ScenePainter& painter) const
{
    const ClipBox clip = ClipBoxAround(0, 0, m_frame.width, m_frame.height);
    const std::int64_t panX = -m_frame.left;
    const std::int64_t panY = -m_frame.top;
    const auto& nodes = m_graph.Nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const Node& node = *nodes[i];
        if (node.IsDeleted)
            continue;
        // Nothing selected: the picture shows the tree, not the session.
        NodePicture picture = DescribeNode(node, panX, panY, m_texts[i]);
        picture.outline = Palette::kOutline;
        PaintNode(painter, picture, TitleOf(node, m_linkOrders[i]), NodeWideText(node.NodeText),
                  clip);
    }
    for (const auto& parent : nodes)
    {
        if (parent->IsDeleted)
            continue;
        const ScreenPoint start = BottomConnectorMiddle(*parent, panX, panY);
        for (const Node* child : parent->Children)
            PaintLink(painter, {Palette::kLink, start, TopConnectorMiddle(*child, panX, panY)},
                      clip);
    }
}

void WriteTreeSvg(const TreePicture& picture, PangoTextMeasurer& measurer, std::ostream& out)
{
    SvgTextLayout layout;
    layout.face = measurer.FaceName();
    layout.tabStops = [&measurer](const std::string& line) { return measurer.TabStops(line); };
    SvgPainter painter(out, picture.Width(), picture.Height(), measurer.Baseline(),
                       measurer.MeasureWhole("X").height, std::move(layout));
    picture.Paint(painter);
    painter.Finish();
}
