/*
 * Sets up the canvas window and ties its lifetime to the global node graph. The constructor
 * registers the panel as the graph's clear listener and the destructor withdraws it. Painting goes
 * through a buffered DC into Render.
 */
#include "SpriteSheetPanel.h"

#include "AppGlobals.h"

#include <wx/dcbuffer.h>

// clang-format off
wxBEGIN_EVENT_TABLE(SpriteSheetPanel, wxPanel)
    EVT_PAINT(SpriteSheetPanel::OnPaint)
    EVT_ERASE_BACKGROUND(SpriteSheetPanel::OnEraseBackground)
wxEND_EVENT_TABLE()
// clang-format on

SpriteSheetPanel::SpriteSheetPanel(wxWindow* parent, const wxString& name)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxALWAYS_SHOW_SB,
           name);
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    gNodeGraph.SetClearListener(this);
    Refresh();
}

SpriteSheetPanel::~SpriteSheetPanel()
{
    gNodeGraph.SetClearListener(nullptr);
    // Another panel may have taken over the global pointer, so it is reset only when it still
    // names this one.
    if (gSpriteSheetPanel == this)
        gSpriteSheetPanel = nullptr;
}

void SpriteSheetPanel::OnNodeGraphCleared()
{
    // Drags in progress end here too, since they refer to nodes through the pointers reset below.
    m_linking = m_relinking = m_bandSelecting = false;
    m_currentNode = m_linkSource = m_relinkSource = nullptr;
}

Node* SpriteSheetPanel::FindTopConnector(const wxPoint&, const wxPoint&) const { return nullptr; }
Node* SpriteSheetPanel::SelectNodesInBand(const wxPoint&, const wxPoint&) { return nullptr; }
void SpriteSheetPanel::Render(wxDC&) {}
void SpriteSheetPanel::DrawGrid(wxDC&) {}
void SpriteSheetPanel::OnKeyUp(wxKeyEvent&) {}
void SpriteSheetPanel::OnMouseDown(wxMouseEvent&) {}
void SpriteSheetPanel::OnMouseUp(wxMouseEvent&) {}
void SpriteSheetPanel::OnMouseMotion(wxMouseEvent&) {}
void SpriteSheetPanel::OnMouseWheel(wxMouseEvent&) {}
void SpriteSheetPanel::OnSize(wxSizeEvent&) {}
void SpriteSheetPanel::OnEraseBackground(wxEraseEvent&) {}

void SpriteSheetPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}
