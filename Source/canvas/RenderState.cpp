/*
 * Keeps what the nodes' texts measured from one repaint to the next, and lists the links a repaint
 * draws. BeginPaint comes first; MeasureTexts then fills one record per node slot with pointers
 * into the extent cache, and Remembered and the two Runs methods read those records back. A record
 * counts only while its generation is the cache's own. When the cache is bypassed no record is
 * used and texts are measured at each call.
 */
#include "canvas/RenderState.h"

#include "canvas/FreeStorage.h"
#include "model/Node.h"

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
    // The last pixel is converted, not the size, because wxRect made from two points includes
    // both: 800 pixels unscaled give corners 0 and 799, so a width of 800. The minimum and maximum
    // below keep the rectangle upright when an axis runs backwards.
    const int x1 = dc.DeviceToLogicalX(size.x - 1);
    const int y1 = dc.DeviceToLogicalY(size.y - 1);
    area = wxRect(wxPoint(std::min(x0, x1), std::min(y0, y1)),
                  wxPoint(std::max(x0, x1), std::max(y0, y1)));
    return true;
}
} // namespace

void RenderState::BeginPaint(wxDC& dc, const NodeGraph& graph, const wxFont& font, bool cull)
{
    ListLinks(graph);
    // Only grows, so records of earlier repaints stay at their slots.
    if (m_measured.size() < graph.Nodes.size())
        m_measured.resize(graph.Nodes.size());
    // A DC without an area turns culling off, and Visible() then returns nullptr, which means draw
    // everything.
    m_culling = cull && DcArea(dc, m_visible);
    m_font = font;
    m_extents.Prepare(dc, m_font);
}

void RenderState::Forget()
{
    // The records in m_measured point into the extent cache, so both are emptied together. The
    // font and the character bounds stay, as they do not depend on the graph.
    m_extents.Clear();
    FreeStorage(m_measured);
    m_seenNodes.Forget();
    FreeStorage(m_linkOrders);
    FreeStorage(m_links);
    FreeStorage(m_foreignChildren);
}

void RenderState::PrepareExtents(wxDC& dc, const wxFont& font)
{
    m_font = font;
    m_extents.Prepare(dc, m_font);
}

const RenderState::TextBounds& RenderState::Bounds(wxDC& dc)
{
    // Bounds on how the font measures any text: the graph's own entries may come and go.
    if (m_boundsGeneration != m_extents.FontGeneration() || m_extents.Bypassed())
    {
        m_bounds = TextBounds();
        // Measures the 95 characters from space to tilde one by one and keeps the largest width
        // and height, which may come from different characters.
        for (char c = ' '; c <= '~'; ++c)
        {
            const wxSize extent = m_extents.Label(dc, std::string(1, c));
            m_bounds.advance = std::max(m_bounds.advance, extent.x);
            m_bounds.height = std::max(m_bounds.height, extent.y);
        }
        m_boundsGeneration = m_extents.FontGeneration();
    }
    return m_bounds;
}

bool RenderState::Remembered(const Node& node, unsigned linkOrder, NodeTextExtents& texts) const
{
    if (m_extents.Bypassed() || node.Slot >= m_measured.size())
        return false;
    const MeasuredNode& measured = m_measured[node.Slot];
    // The generation is compared first: a record never filled has null pointers, and one from an
    // older generation may point at entries that are gone, so neither may be followed. The link
    // order counts as well, because a title entry has one extent per order: going from 1 to 2
    // needs a new measurement though the type is the same.
    if (measured.generation != m_extents.Generation() || measured.linkOrder != linkOrder ||
        measured.title->first != node.NodeType() || measured.label->first != node.NodeText())
        return false;
    texts = {measured.title->second[linkOrder], measured.label->second};
    return true;
}

void RenderState::ListLinks(const NodeGraph& graph)
{
    graph.LinkOrders(m_linkOrders);
    m_links.clear();
    // A node has one parent: a graph has about as many links as nodes.
    m_links.reserve(graph.Nodes.size());
    m_foreignChildren.clear();
    const auto indexOf = [&graph](const Node* child)
    { return graph.Owns(child) ? child->Slot : kNotInGraph; };
    for (size_t p = 0; p < graph.Nodes.size(); ++p)
    {
        const Node* parent = graph.Nodes[p].get();
        if (parent->IsDeleted())
            continue;
        for (const Node* child : parent->Children())
        {
            std::uint32_t index = indexOf(child);
            if (index == kNotInGraph)
            {
                // The top bit marks a position in m_foreignChildren instead of one in Nodes: the
                // third foreign child is stored as 0x80000002, and ForeignChild clears the bit to
                // get 2 back.
                index = kForeign | static_cast<std::uint32_t>(m_foreignChildren.size());
                m_foreignChildren.push_back(child);
            }
            m_links.push_back({static_cast<std::uint32_t>(p), index});
        }
    }
}

const Node* RenderState::ForeignChild(std::uint32_t childIndex) const
{
    return m_foreignChildren[childIndex & ~kForeign];
}

unsigned RenderState::LinkOrderOf(const Node& node) const
{
    // A slot beyond the list made by ListLinks is answered by the node itself.
    return node.Slot < m_linkOrders.size() ? m_linkOrders[node.Slot] : node.LinkOrder();
}

NodeTextExtents RenderState::MeasureTexts(wxDC& dc, const Node& node, unsigned linkOrder)
{
    if (m_extents.Bypassed())
        return {m_extents.Title(dc, node.NodeType(), linkOrder),
                m_extents.Label(dc, node.NodeText())};
    // Makes room for a node whose slot lies beyond what BeginPaint provided for.
    if (node.Slot >= m_measured.size())
        m_measured.resize(static_cast<size_t>(node.Slot) + 1);

    MeasuredNode& measured = m_measured[node.Slot];
    const bool remembered =
        measured.generation == m_extents.Generation() && measured.linkOrder == linkOrder &&
        measured.title->first == node.NodeType() && measured.label->first == node.NodeText();
    if (!remembered)
    {
        measured.title = &m_extents.TitleEntryOf(dc, node.NodeType(), linkOrder);
        measured.label = &m_extents.LabelEntryOf(dc, node.NodeText());
        measured.generation = m_extents.Generation();
        measured.linkOrder = linkOrder;
    }
    return {measured.title->second[linkOrder], measured.label->second};
}

NodeTextSizes TextSizesOf(const NodeTextExtents& texts)
{
    return {{texts.title.x, texts.title.y}, {texts.label.x, texts.label.y}};
}

MeasuredTexts RenderState::MeasureRuns(wxDC& dc, const Node& node, unsigned linkOrder)
{
    const NodeTextExtents texts = MeasureTexts(dc, node, linkOrder);
    // A bypassed cache leaves no record to point into, so the node's own strings are given.
    // Otherwise MeasureTexts has just made sure that the slot's record exists and is current.
    if (m_extents.Bypassed())
        return {TextSizesOf(texts), &node.NodeType(), &node.NodeText()};
    const MeasuredNode& measured = m_measured[node.Slot];
    return {TextSizesOf(texts), &measured.title->first, &measured.label->first};
}

bool RenderState::RememberedRuns(const Node& node, unsigned linkOrder, MeasuredTexts& texts) const
{
    NodeTextExtents extents;
    if (!Remembered(node, linkOrder, extents))
        return false;
    const MeasuredNode& measured = m_measured[node.Slot];
    texts = {TextSizesOf(extents), &measured.title->first, &measured.label->first};
    return true;
}
