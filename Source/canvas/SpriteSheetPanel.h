// The canvas: draws the node graph with a pan offset and edits it with mouse and keys.
// Drawing is SpriteSheetPanelDraw.cpp (Render and the grid), with what it keeps between
// repaints in the canvas's RenderState; interaction SpriteSheetPanel.cpp.
#ifndef KESTREL_SPRITESHEETPANEL_H
#define KESTREL_SPRITESHEETPANEL_H

#include "canvas/DraggedNodes.h"
#include "canvas/EditorGraph.h"
#include "canvas/KeptScene.h"
#include "canvas/NodeGeometry.h"
#include "canvas/RenderState.h"
#include "model/Node.h"

#include <wx/brush.h>
#include <wx/panel.h>
#include <wx/pen.h>

#include <functional>

class wxDC;
class wxMouseEvent;
class wxKeyEvent;
class wxPaintEvent;
class wxSizeEvent;
class wxEraseEvent;

class SpriteSheetPanel : public wxPanel, public NodeGraphListener
{
public:
    SpriteSheetPanel(wxWindow* parent, const wxString& name = wxPanelNameStr);
    ~SpriteSheetPanel() override;
    SpriteSheetPanel(const SpriteSheetPanel&) = delete;
    SpriteSheetPanel& operator=(const SpriteSheetPanel&) = delete;

    /// Paints the canvas; the paint event calls it. Only what the graph said has changed
    /// since the last repaint is looked at (see KeptScene).
    void Paint(wxDC& dc);
    /// Makes the next repaint draw the whole view again, as after a size change.
    void DropKeptLayers() { m_scene.DropPixels(); }
    /// Makes the next repaint record every node from the graph afresh and draw the whole view,
    /// as the first repaint does.
    void ForgetKeptScene() { m_scene.Forget(); }
    /// Sizes every node as a repaint would, including those never measured because they
    /// could not be seen; a save needs them all.
    void SizeEveryNode();

    /// First live node whose top connector strictly contains the client point.
    Node* FindTopConnector(const wxPoint& client, const wxPoint& pan);
    /// a, b in canvas coordinates; see Node::SelectByBand.
    Node* SelectNodesInBand(const wxPoint& a, const wxPoint& b);

    /// Forgets the interaction state and everything kept for drawing the graph, and asks for a
    /// repaint.
    void OnNodeGraphCleared() override;
    /// Notes the change for the next repaint and asks for one.
    void OnNodeChanged(const Node& node, std::uint8_t what) override;

    /// Called with the current node when a left release leaves one (the properties panel
    /// shows it then); nothing is called while this is empty.
    void SetCurrentNodeShower(std::function<void(Node*)> shower)
    {
        m_showCurrentNode = std::move(shower);
    }

    /// The caches and per-repaint state of the drawing.
    RenderState& GetRenderState() { return m_render; }

    /// How many nodes and links the last repaint drew.
    struct PaintCounts
    {
        size_t nodes = 0;
        size_t links = 0;
    };
    const PaintCounts& LastPaint() const { return m_lastPaint; }

    // The interaction state the side panels read: plain members.
    wxPoint m_panOffset{0, 0};     ///< added to every node Position when drawing
    Node* m_currentNode = nullptr; ///< the node the properties panel edits

private:
    // The rest of the interaction state is the canvas's own; tests, benchmarks and the
    // screenshot driver reach it through CanvasProbe (canvas/CanvasProbe.h).
    friend class CanvasProbe;
    wxPoint m_pressPos{0, 0};   ///< client position of the last left or middle press
    wxPoint m_panAtPress{0, 0}; ///< m_panOffset at the last left or middle press
    int m_gridSpacing = 64;
    bool m_showGrid = false;
    wxPoint m_anchor{0, 0};  ///< fixed end of the band or start of the dragged link (client)
    wxPoint m_dragEnd{0, 0}; ///< moving end of the band or of the dragged link (client)
    bool m_linking = false;
    bool m_relinking = false;
    bool m_bandSelecting = false;
    Node* m_linkSource = nullptr;
    Node* m_relinkSource = nullptr; ///< once detached: the former parent
    // The canvas saw the button's press and not yet its release: the drag is the canvas's own.
    bool m_leftHeld = false;
    bool m_middleHeld = false;

    /// Leave out of a repaint what cannot reach the DC's area. Only tests switch it off, to
    /// compare against a drawing of everything.
    bool m_cullToView = true;

    // Event handlers; these functions should not be virtual.
    void OnKeyUp(wxKeyEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    /// What a motion to client point p changes, with those buttons down: the pan, the moved
    /// nodes and the free end of the band or link. Asks for no repaint.
    void FollowPointer(const wxPoint& p, bool leftDown, bool middleDown);
    /// Asks the toolkit for a paint event, unless one has been asked for since the last.
    void AskRepaint();
    /// Before a hit test in the box of a and b (canvas coordinates): sizes the node if a
    /// repaint would have and it may meet the box; false when it certainly misses it.
    bool MayMeet(Node& node, const wxPoint& a, const wxPoint& b);
    /// The picture under the nodes: white, outlined at the top and left edges, and the grid.
    void DrawBackground(wxDC& dc);
    void DrawGrid(wxDC& dc);
    void DrawNodes(wxDC& dc);
    void DrawLinks(wxDC& dc);
    void DrawBand(wxDC& dc);

    std::function<void(Node*)> m_showCurrentNode;
    RenderState m_render;
    KeptScene m_scene;
    /// What a left drag with a current node moves. Forgotten by a press, a left release,
    /// Clear, and every change to a node but a move.
    DraggedNodes m_dragged;
    /// A repaint has been asked for since the last one.
    bool m_repaintAsked = false;
    /// The initial text colours, font and pen of the DC the kept pixels were laid on: the
    /// background and the grid's label take them, and a paint DC's differ from a memory DC's.
    wxColour m_keptTextBackground, m_keptTextForeground;
    wxFont m_keptFont;
    wxPen m_keptPen;
    bool m_keptGrid = false;
    int m_keptGridSpacing = 0;
    // Scratch of one repaint, kept so that large graphs do not allocate on every paint.
    std::vector<NodeLook> m_shownNodes;      ///< the nodes that may reach the view, in order
    struct Connectors
    {
        ScreenPoint top, bottom;
    };
    std::vector<Connectors> m_connectors;   ///< the centres of every node's connectors, by position
    std::vector<LinkPicture> m_shownLinks; ///< the links that may reach the view, in order
    PaintCounts m_lastPaint;
    // Made on first use and kept.
    wxPen m_bandPen;
    wxBrush m_bandBrush;
    /// A repaint failed (out of memory) and the user has been told; reset by the next one that
    /// succeeds, so that one shortage gives one message, not one per repaint.
    bool m_paintFailed = false;

    wxDECLARE_EVENT_TABLE();
};

#endif
