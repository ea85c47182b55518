// Painting the canvas: background, grid, nodes, links, and the band or link being dragged.
// A repaint on an unscaled DC keeps its drawing (KeptScene) and draws again only what changed;
// the band and the link being dragged go on top every time. On a scaled DC, or with culling
// off, a repaint draws everything from the model: the canvas's RenderState remembers text
// extents and works out link orders in one pass over the graph, every live node is sized
// (NodeSizes), and (culling on) nodes and links that cannot reach the DC's area, nodes hidden
// under later ones, and all but the last of links with the same ends are left out. With
// culling off, everything is drawn one by one.
#include "canvas/SpriteSheetPanel.h"

#include "canvas/DcPainter.h"
#include "canvas/LinkShape.h"
#include "canvas/NodeDraw.h"
#include "scene/Clip.h"
#include "scene/SeenPaint.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <algorithm>

namespace
{
const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);
const wxColour kGrid(200, 200, 200);
} // namespace

void SpriteSheetPanel::SizeEveryNode()
{
    m_scene.SizeEveryNode(gNodeGraph, m_render, gNodeGraph.NodeFont);
}

void SpriteSheetPanel::DrawBackground(wxDC& dc)
{
    // The DC's default pen outlines the background, leaving a black line along the top and
    // left edges.
    const wxSize size = GetSize();
    dc.SetBrush(wxBrush(kWhite, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, size.x + 1, size.y + 1);

    // Opaque text backgrounds: node texts sit on a box of their node's fill colour.
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetPen(wxPen(kGrid, 1, wxPENSTYLE_SOLID));
    if (m_gridSpacing < 1)
        m_gridSpacing = 1;
    if (m_showGrid)
        DrawGrid(dc);
}

void SpriteSheetPanel::Paint(wxDC& dc)
{
    m_repaintAsked = false;
    if (m_gridSpacing < 1)
        m_gridSpacing = 1;
    // Kept pixels are the view's own: one unit a pixel, the origin at the view's corner.
    const bool unscaled = dc.LogicalToDeviceX(0) == 0 && dc.LogicalToDeviceY(0) == 0 &&
                          dc.LogicalToDeviceXRel(64) == 64 && dc.LogicalToDeviceYRel(64) == 64;
    bool drawn = false;
    if (m_cullToView && unscaled)
    {
        if (m_keptTextBackground != dc.GetTextBackground() ||
            m_keptTextForeground != dc.GetTextForeground() || !(m_keptFont == dc.GetFont()) ||
            !(m_keptPen == dc.GetPen()) || m_keptGrid != m_showGrid ||
            m_keptGridSpacing != m_gridSpacing)
        {
            m_keptTextBackground = dc.GetTextBackground();
            m_keptTextForeground = dc.GetTextForeground();
            m_keptFont = dc.GetFont();
            m_keptPen = dc.GetPen();
            m_keptGrid = m_showGrid;
            m_keptGridSpacing = m_gridSpacing;
            m_scene.DropPixels();
        }
        const auto background = [this](wxDC& layer)
        {
            layer.SetTextBackground(m_keptTextBackground);
            layer.SetTextForeground(m_keptTextForeground);
            if (m_keptFont.IsOk())
                layer.SetFont(m_keptFont);
            // The background's outline is drawn with the DC's own first pen.
            layer.SetPen(m_keptPen);
            DrawBackground(layer);
        };
        KeptScene::Counts drew;
        drawn = m_scene.Paint(dc, gNodeGraph, m_render, gNodeGraph.NodeFont,
                              {m_panOffset, dc.GetSize()}, background, drew);
        if (drawn)
        {
            m_lastPaint.nodes = drew.nodes;
            m_lastPaint.links = drew.links;
        }
    }
    if (!drawn)
    {
        // Drawn here, past the kept records: the next kept repaint starts afresh.
        m_scene.Forget();
        DrawBackground(dc);
        m_render.BeginPaint(dc, gNodeGraph, gNodeGraph.NodeFont, m_cullToView);
        DrawNodes(dc);
        DrawLinks(dc);
    }

    if (m_bandSelecting)
        DrawBand(dc);

    if (m_linking || m_relinking)
    {
        dc.SetBrush(wxBrush(kBlack, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(kBlack, 2, wxPENSTYLE_SOLID));
        DrawLinkShape(dc, m_anchor, m_dragEnd);
    }
}

void SpriteSheetPanel::DrawNodes(wxDC& dc)
{
    const wxRect* visible = m_render.Visible();
    const auto& nodes = gNodeGraph.Nodes;
    m_shownNodes.clear();
    m_connectors.resize(nodes.size());
    CanvasTextMeasurer measurer(m_render, dc);
    NodeSizes sizes(measurer);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        Node* node = nodes[i].get();
        if (!node->IsDeleted())
        {
            // Every node is sized, seen or not: hit tests and the project file read the size.
            const unsigned linkOrder = m_render.LinkOrderOf(*node);
            const NodeTextSizes texts = sizes.Size(*node, linkOrder).sizes;
            if (visible == nullptr || NodeMayReach(*node, m_panOffset, texts, *visible))
                m_shownNodes.push_back(LookWithOwnTexts(*node, linkOrder, texts));
        }
        // Where links start and end, worked out while the node is at hand.
        m_connectors[i] = {LinkEnd(*node, m_panOffset), LinkStart(*node, m_panOffset)};
    }
    // What hides what is worked out in pixels, one per unit: not on a scaled or turned DC.
    const bool onePixelPerUnit =
        dc.LogicalToDeviceXRel(64) == 64 && dc.LogicalToDeviceYRel(64) == 64;
    DcPainter painter(dc, &m_render.Font(), visible, &m_render.Extents().LongTexts());
    m_lastPaint.nodes = PaintSeenNodes(
        painter, m_shownNodes.size(), [this](std::size_t i) { return m_shownNodes[i]; },
        m_panOffset.x, m_panOffset.y, onePixelPerUnit ? visible : nullptr, painter.Clip());
}

void SpriteSheetPanel::DrawLinks(wxDC& dc)
{
    const wxRect* visible = m_render.Visible();
    if (visible == nullptr)
    {
        // Without culling every live node draws its own links, one by one, in Nodes order.
        m_lastPaint.links = 0;
        for (const auto& node : gNodeGraph.Nodes)
        {
            if (node->IsDeleted())
                continue;
            node->DrawLinks(dc, m_panOffset);
            m_lastPaint.links += node->Children().size();
        }
        return;
    }
    m_shownLinks.clear();
    const auto& nodes = gNodeGraph.Nodes;
    for (const RenderState::Listing& link : m_render.Links())
    {
        const ScreenPoint start = m_connectors[link.parent].bottom;
        const ScreenPoint end = (link.child & RenderState::kForeign) == 0
                                    ? m_connectors[link.child].top
                                    : LinkEnd(*m_render.ForeignChild(link.child), m_panOffset);
        if (LinkReaches(start, end, *visible))
            m_shownLinks.push_back(DescribeLink(*nodes[link.parent], start, end));
    }
    DcPainter painter(dc, nullptr);
    m_lastPaint.links = PaintSeenLinks(painter, m_shownLinks, painter.Clip());
}

void SpriteSheetPanel::DrawBand(wxDC& dc)
{
    if (!m_bandPen.IsOk())
    {
        m_bandPen = wxPen(kWhite, 2, wxPENSTYLE_SHORT_DASH);
        m_bandBrush = wxBrush(kWhite, wxBRUSHSTYLE_TRANSPARENT);
    }
    // The band inverts what lies beneath it. wxXOR would be Cairo's alpha XOR on GTK3 (a
    // solid black pen); wxINVERT is the bitwise inversion. Without antialiasing the dashes
    // stay crisp and every pixel is either inverted or untouched.
    dc.SetLogicalFunction(wxINVERT);
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    const wxAntialiasMode antialias = gc != nullptr ? gc->GetAntialiasMode() : wxANTIALIAS_DEFAULT;
    if (gc != nullptr)
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    dc.SetBrush(m_bandBrush);
    dc.SetPen(m_bandPen);
    dc.DrawRectangle(wxRect(m_anchor, m_dragEnd));
    dc.SetLogicalFunction(wxCOPY);
    if (gc != nullptr)
        gc->SetAntialiasMode(antialias);
}

void SpriteSheetPanel::DrawGrid(wxDC& dc)
{
    const wxSize client = GetClientSize();
    const int cw = client.x;
    const int ch = client.y;
    const int s = m_gridSpacing;
    const int px = m_panOffset.x;
    const int py = m_panOffset.y;
    // C++ % keeps the dividend's sign: a pan of -30 starts the lines at -30.
    const int rx = px % s;
    const int ry = py % s;

    for (int k = 0; k * s < cw + s; ++k)
        dc.DrawLine(rx + k * s, ch, rx + k * s, 0);
    // Horizontal lines count up from the bottom edge.
    for (int k = 0; k * s < ch + s; ++k)
        dc.DrawLine(0, ch + ry - k * s, cw, ch + ry - k * s);

    // The grid's origin is (px, ch + py): the bottom-left corner of an unpanned view.
    if (0 <= px && px <= cw)
    {
        for (const int x : {px + 1, px, px - 1})
            dc.DrawLine(x, ch, x, 0);
    }
    if (-ch <= py && py <= 0)
    {
        for (const int y : {ch + py - 1, ch + py, ch + py + 1})
            dc.DrawLine(0, y, cw, y);
    }
    // Only where it can be seen: far away it would wrap around into view.
    const std::int64_t labelY = Wide(ch) + py;
    if (px > -kClipMargin && px < cw + kClipMargin && labelY > -kClipMargin &&
        labelY < ch + kClipMargin)
        dc.DrawLabel("0", wxNullBitmap, wxRect(px, static_cast<int>(labelY), 0, 0), wxALIGN_CENTRE,
                     -1);
}
