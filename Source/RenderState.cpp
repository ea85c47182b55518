/*
 * Prepares per-paint state and hands out text sizes while nodes are drawn. BeginPaint must run
 * first: it refreshes link orders, the visible area and the extents cache that the other methods
 * read. MeasureTexts then keeps pointers into that cache, one record per node slot.
 */
#include "RenderState.h"

#include "Node.h"

#include <wx/dc.h>

#include <algorithm>

namespace
{
// The DC's whole area in logical (here: client) coordinates, or false when it has none.
bool DcArea(wxDC& dc, wxRect& area)
{
    const wxSize size = dc.GetSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    const int x0 = dc.DeviceToLogicalX(0);
    const int y0 = dc.DeviceToLogicalY(0);
    // The last pixel is size - 1: a width of 100 spans device x 0 to 99. Min and max below keep
    // the rectangle valid if an axis is mirrored.
    const int x1 = dc.DeviceToLogicalX(size.x - 1);
    const int y1 = dc.DeviceToLogicalY(size.y - 1);
    area = wxRect(wxPoint(std::min(x0, x1), std::min(y0, y1)),
                  wxPoint(std::max(x0, x1), std::max(y0, y1)));
    return true;
}
} // namespace

void RenderState::BeginPaint(wxDC& dc, const NodeGraph& graph, bool cull)
{
    graph.LinkOrders(m_linkOrders);
    if (m_measured.size() < graph.Nodes.size())
        m_measured.resize(graph.Nodes.size());
    m_culling = cull && DcArea(dc, m_visible);
    m_font = graph.NodeFont;
    m_extents.Prepare(dc, m_font);
}

unsigned RenderState::LinkOrderOf(const Node& node) const
{
    return node.Slot < m_linkOrders.size() ? m_linkOrders[node.Slot] : node.LinkOrder();
}

NodeTextExtents RenderState::MeasureTexts(wxDC& dc, const Node& node, unsigned linkOrder)
{
    if (m_extents.Bypassed())
        return {m_extents.Title(dc, node.NodeType, linkOrder), m_extents.Label(dc, node.NodeText)};
    if (node.Slot >= m_measured.size())
        m_measured.resize(static_cast<size_t>(node.Slot) + 1);

    MeasuredNode& measured = m_measured[node.Slot];
    // Generation is compared first, so && stops before following title or label pointers taken
    // from an earlier generation of the cache.
    const bool remembered =
        measured.generation == m_extents.Generation() && measured.linkOrder == linkOrder &&
        measured.title->first == node.NodeType && measured.label->first == node.NodeText;
    if (!remembered)
    {
        measured.title = &m_extents.TitleEntryOf(dc, node.NodeType, linkOrder);
        measured.label = &m_extents.LabelEntryOf(dc, node.NodeText);
        measured.generation = m_extents.Generation();
        measured.linkOrder = linkOrder;
    }
    return {measured.title->second[linkOrder], measured.label->second};
}
