// Painting the canvas: background, grid, nodes, links, and the band or link being dragged.
// Each repaint draws everything from the model. To keep large graphs cheap, the canvas's
// RenderState remembers text extents and works out link orders in one pass over the graph,
// and nodes and links that cannot reach the DC's area are sized but not drawn.
#include "SpriteSheetPanel.h"

#include "LinkShape.h"

#include <wx/dc.h>
#include <wx/graphics.h>

namespace
{
const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);
const wxColour kGrid(200, 200, 200);
} // namespace

void SpriteSheetPanel::Render(wxDC& dc)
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

    m_render.BeginPaint(dc, gNodeGraph, m_cullToView);
    for (const auto& owned : gNodeGraph.Nodes)
    {
        if (!owned->IsDeleted)
            owned->DrawSized(dc, m_panOffset, m_render);
    }
    for (const auto& owned : gNodeGraph.Nodes)
    {
        if (!owned->IsDeleted)
            owned->DrawLinksIn(dc, m_panOffset, m_render.Visible());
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
    dc.DrawLabel("0", wxNullBitmap, wxRect(px, ch + py, 0, 0), wxALIGN_CENTRE, -1);
}
