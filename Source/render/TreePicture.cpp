#include "render/TreePicture.h"

#include "model/Node.h"
#include "render/PangoText.h"
#include "render/SvgPainter.h"
#include "scene/NodeSizes.h"
#include "scene/SeenPaint.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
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
    NodeSizes sizes(measurer);
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        Node& node = *nodes[i];
        if (node.IsDeleted())
            continue;
        m_texts[i] = sizes.Size(node, m_linkOrders[i]).sizes;
        bounds.Add(NodeReach(node, 0, 0, 0));
    }
    for (const auto& parent : nodes)
    {
        if (parent->IsDeleted())
            continue;
        const ScreenPoint start = BottomConnectorMiddle(*parent, 0, 0);
        for (const Node* child : parent->Children())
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

void TreePicture::PaintIn(ScenePainter& painter, const ScreenBox& frame,
                          Unseen unseen) const
{
    const ClipBox clip = ClipBoxAround(0, 0, frame.width, frame.height);
    const std::int64_t panX = -frame.left;
    const std::int64_t panY = -frame.top;
    const auto& nodes = m_graph.Nodes;
    std::vector<std::uint32_t> live;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i]->IsDeleted())
            live.push_back(static_cast<std::uint32_t>(i));
    const auto lookAt = [this, &live](std::size_t k)
    {
        const Node& node = *m_graph.Nodes[live[k]];
        NodeLook look = LookOfNode(node, m_linkOrders[live[k]],
                                   {m_texts[live[k]], &node.NodeType(), &node.NodeText()});
        // Nothing selected: the picture shows the tree, not the session.
        look.outline = Palette::kOutline;
        return look;
    };
    const wxRect view(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
    const bool leaveOut = unseen == Unseen::kLeftOut;
    PaintSeenNodes(painter, live.size(), lookAt, panX, panY, leaveOut ? &view : nullptr, clip);

    std::vector<LinkPicture> links;
    for (const std::uint32_t i : live)
    {
        const Node& parent = *nodes[i];
        const ScreenPoint start = BottomConnectorMiddle(parent, panX, panY);
        for (const Node* child : parent.Children())
            links.push_back(
                LinkBetween(start, TopConnectorMiddle(*child, panX, panY), Palette::kLink));
    }
    if (leaveOut)
    {
        PaintSeenLinks(painter, links, clip);
        return;
    }
    for (const LinkPicture& link : links)
        PaintLink(painter, link, clip);
}

SvgTextLayout SvgTextLayoutOf(PangoTextMeasurer& measurer)
{
    SvgTextLayout layout;
    layout.face = measurer.FaceName();
    layout.tabStops = [&measurer](const std::string& line) { return measurer.TabStops(line); };
    return layout;
}

void WriteTreeSvg(const TreePicture& picture, PangoTextMeasurer& measurer, std::ostream& out)
{
    SvgPainter painter(out, picture.Width(), picture.Height(), measurer.Baseline(),
                       measurer.MeasureWhole("X").height, SvgTextLayoutOf(measurer));
    picture.Paint(painter);
    painter.Finish();
}
