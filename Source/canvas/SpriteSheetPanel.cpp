// The canvas's construction and its mouse and keyboard handling. The left press decides the
// mode of a drag (move, new link, relink, band or nothing), the left release ends it; the
// middle button pans independently. Painting is in SpriteSheetPanelDraw.cpp.
#include "canvas/SpriteSheetPanel.h"

#include "canvas/FreeStorage.h"
#include "canvas/PointerMotion.h"

#include <wx/dcbuffer.h>
#include <wx/log.h>

#include <algorithm>
#include <exception>
#include <new>

// clang-format off
wxBEGIN_EVENT_TABLE(SpriteSheetPanel, wxPanel)
    EVT_KEY_UP(SpriteSheetPanel::OnKeyUp)
    EVT_LEFT_DOWN(SpriteSheetPanel::OnMouseDown)
    EVT_LEFT_UP(SpriteSheetPanel::OnMouseUp)
    EVT_MIDDLE_DOWN(SpriteSheetPanel::OnMouseDown)
    EVT_MIDDLE_UP(SpriteSheetPanel::OnMouseUp)
    EVT_MOTION(SpriteSheetPanel::OnMouseMotion)
    EVT_MOUSEWHEEL(SpriteSheetPanel::OnMouseWheel)
    EVT_PAINT(SpriteSheetPanel::OnPaint)
    EVT_SIZE(SpriteSheetPanel::OnSize)
    EVT_ERASE_BACKGROUND(SpriteSheetPanel::OnEraseBackground)
wxEND_EVENT_TABLE();
// clang-format on

SpriteSheetPanel::SpriteSheetPanel(wxWindow* parent, const wxString& name)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxALWAYS_SHOW_SB,
           name);
    m_anchor = wxPoint(0, 0);
    m_dragEnd = wxPoint(0, 0);
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    // wxAutoBufferedPaintDC needs the paint background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_gridSpacing = 64;
    m_showGrid = false;
    m_linking = m_relinking = m_bandSelecting = false;
    m_currentNode = m_linkSource = m_relinkSource = nullptr;
    gNodeGraph.AddListener(this);
    DeliverEveryMotion(*this);
    Refresh();
}

SpriteSheetPanel::~SpriteSheetPanel() { gNodeGraph.RemoveListener(this); }

void SpriteSheetPanel::OnNodeGraphCleared()
{
    m_scene.Forget();
    m_render.Forget();
    FreeStorage(m_shownNodes);
    FreeStorage(m_connectors);
    FreeStorage(m_shownLinks);
    m_dragged = DraggedNodes();
    m_linking = m_relinking = m_bandSelecting = false;
    m_currentNode = m_linkSource = m_relinkSource = nullptr;
    AskRepaint();
}

void SpriteSheetPanel::OnNodeChanged(const Node& node, std::uint8_t what)
{
    m_scene.Note(node, what);
    if ((what & ~kNodeMoved) != 0)
        m_dragged.Forget();
    AskRepaint();
}

void SpriteSheetPanel::AskRepaint()
{
    // Once between repaints: a change to many nodes asks once.
    if (m_repaintAsked)
        return;
    m_repaintAsked = true;
    Refresh();
}

bool SpriteSheetPanel::MayMeet(Node& node, const wxPoint& a, const wxPoint& b)
{
    return m_scene.MayMeet(node,
                           {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                            std::max(a.y, b.y)},
                           m_render, gNodeGraph.NodeFont);
}

Node* SpriteSheetPanel::FindTopConnector(const wxPoint& client, const wxPoint& pan)
{
    const wxPoint at = SaturatingDifference(client, pan);
    for (const auto& node : gNodeGraph.Nodes)
        if (!node->IsDeleted() && MayMeet(*node, at, at) && HitTopConnector(*node, client, pan))
            return node.get();
    return nullptr;
}

Node* SpriteSheetPanel::SelectNodesInBand(const wxPoint& a, const wxPoint& b)
{
    for (const auto& node : gNodeGraph.Nodes)
    {
        if (node->IsDeleted())
            continue;
        if (!MayMeet(*node, a, b))
        {
            // What SelectByBand gives a node whose box lies apart from the band.
            node->DragOrigin = node->Position();
            node->SetSelected(false);
            continue;
        }
        if (Node* inside = SelectByBand(*node, a, b))
            return inside;
    }
    return nullptr;
}

void SpriteSheetPanel::OnMouseDown(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    m_pressPos = p;
    m_panAtPress = m_panOffset;
    m_dragged.Forget();
    if (event.GetEventType() == wxEVT_MIDDLE_DOWN)
        m_middleHeld = true;

    if (event.LeftIsDown())
    {
        m_leftHeld = true;
        m_anchor = m_dragEnd = p;
        if (m_currentNode != nullptr)
        {
            m_currentNode->SetSelected(false);
            m_currentNode = nullptr;
        }

        m_linkSource = nullptr;
        for (const auto& node : gNodeGraph.Nodes)
        {
            if (!node->IsDeleted() &&
                MayMeet(*node, SaturatingDifference(p, m_panOffset),
                        SaturatingDifference(p, m_panOffset)) &&
                HitBottomConnector(*node, p, m_panOffset))
            {
                m_linkSource = node.get();
                break;
            }
        }

        m_relinkSource = FindTopConnector(p, m_panOffset);
        m_relinking = false;
        if (m_relinkSource != nullptr && m_relinkSource->Parent() != nullptr)
        {
            // Detach the child at once; the user now drags its link from the former parent.
            Node* formerParent = m_relinkSource->DetachFromParent();
            m_relinking = true;
            m_anchor = BottomConnectorCentre(*formerParent, m_panOffset);
            m_relinkSource = formerParent;
        }

        if (m_linkSource == nullptr)
            m_currentNode = SelectNodesInBand(SaturatingDifference(m_anchor, m_panOffset),
                                          SaturatingDifference(m_dragEnd, m_panOffset));
        m_linking = m_linkSource != nullptr;
        m_bandSelecting =
            m_currentNode == nullptr && m_linkSource == nullptr && m_relinkSource == nullptr;
    }
    Refresh();
}

void SpriteSheetPanel::OnMouseMotion(wxMouseEvent& event)
{
    // Keys go to the canvas whenever the mouse is over it. Asked only when it lacks the focus:
    // taking the focus again may refresh the window.
    if (FindFocus() != this)
        SetFocus();
    // A motion with a button up shows that its release went elsewhere.
    m_leftHeld = m_leftHeld && event.LeftIsDown();
    m_middleHeld = m_middleHeld && event.MiddleIsDown();
    FollowPointer(event.GetPosition(), event.LeftIsDown(), event.MiddleIsDown());
    // A pan, the band and the link being dragged are the view's; the graph tells of moved
    // nodes. A motion with no button down changes nothing drawn.
    if (event.MiddleIsDown() || event.LeftIsDown())
        Refresh();
}

void SpriteSheetPanel::FollowPointer(const wxPoint& p, bool leftDown, bool middleDown)
{
    if (middleDown)
        m_panOffset = SaturatingSum(m_panAtPress, SaturatingDifference(p, m_pressPos));
    if (leftDown)
    {
        if (m_currentNode != nullptr)
        {
            const wxPoint travel = p - m_anchor;
            for (Node* node : m_dragged.Of(gNodeGraph))
            {
                node->SetPosition(SaturatingSum(node->DragOrigin, travel));
            }
        }
        if (m_bandSelecting || m_linkSource != nullptr || m_relinking)
            m_dragEnd = p;
    }
}

void SpriteSheetPanel::OnMouseUp(wxMouseEvent& event)
{
    // The release is where the drag ends. The toolkit may deliver it without the motion to its
    // point before it (GTK dropped such motions while it sent motion hints, see
    // canvas/PointerMotion.cpp), so it first does what that motion would have done; after a
    // motion to the same point that changes nothing. Only for a drag whose press the canvas
    // saw: a release left over from a press elsewhere moves nothing.
    const bool left = event.GetEventType() == wxEVT_LEFT_UP;
    const wxPoint p = event.GetPosition();
    FollowPointer(p, m_leftHeld && (left || event.LeftIsDown()),
                  m_middleHeld && (!left || event.MiddleIsDown()));
    (left ? m_leftHeld : m_middleHeld) = false;
    if (!left)
    {
        Refresh();
        return;
    }

    for (const auto& node : gNodeGraph.Nodes)
        if (!node->IsDeleted())
            node->DragOrigin = node->Position();
    m_dragged.Forget();

    if (m_bandSelecting)
    {
        m_currentNode = SelectNodesInBand(SaturatingDifference(m_anchor, m_panOffset),
                                          SaturatingDifference(m_dragEnd, m_panOffset));
        m_bandSelecting = false;
    }
    if (m_linking)
    {
        gNodeGraph.Link(m_linkSource, FindTopConnector(p, m_panOffset));
        m_linking = false;
    }
    if (m_relinking)
    {
        gNodeGraph.Link(m_relinkSource, FindTopConnector(p, m_panOffset));
        m_relinking = false;
    }
    if (m_currentNode != nullptr && m_showCurrentNode)
        m_showCurrentNode(m_currentNode);
    Refresh();
}

void SpriteSheetPanel::OnKeyUp(wxKeyEvent& event)
{
    // Letter keys arrive in upper case, with or without Shift.
    if (event.GetUnicodeKey() == 'G')
    {
        m_showGrid = !m_showGrid;
        Refresh();
    }
    if (event.GetKeyCode() == WXK_DELETE)
    {
        gNodeGraph.DeleteSelected();
        m_bandSelecting = false;
        Refresh();
    }
}

void SpriteSheetPanel::OnMouseWheel(wxMouseEvent&) {}

void SpriteSheetPanel::OnSize(wxSizeEvent&)
{
    // The grid counts from the bottom edge, so every size change repaints everything.
    m_scene.DropPixels();
    Refresh();
}

void SpriteSheetPanel::OnEraseBackground(wxEraseEvent&) {}

void SpriteSheetPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // An exception must not leave the paint handler: the toolkit would end the program and
    // the user's work with it. The graph is untouched by a failed repaint.
    try
    {
        Paint(dc);
        m_paintFailed = false;
    }
    catch (const std::exception& error)
    {
        if (!m_paintFailed)
        {
            m_paintFailed = true;
            // Logged errors are shown once the paint is over, not from inside it.
            wxLogError("The canvas cannot be drawn (%s). Your work is kept: save it.",
                       dynamic_cast<const std::bad_alloc*>(&error) != nullptr
                           ? wxString("out of memory")
                           : wxString::FromUTF8(error.what()));
        }
    }
}
