// A canvas fixture: the real frame, nodes placed in the process-wide graph, real mouse and
// key events sent to the real canvas, and renders into a memory bitmap of the canvas's size.
#ifndef KESTREL_CANVASTESTSUPPORT_H
#define KESTREL_CANVASTESTSUPPORT_H

#include "GuiTestSupport.h"

#include "model/Node.h"
#include "canvas/SpriteSheetPanel.h"

#include <wx/image.h>

#include <string>

class CanvasTest : public MainFrameTest
{
protected:
    void SetUp() override;

    /// A node of `type` at canvas position (x, y).
    Node* Make(const std::string& type, int x, int y, const std::string& label = "");

    /// Paints the canvas into a bitmap of its client size; also sizes every live node.
    wxImage RenderImage();
    /// Sizes the nodes as a paint does, so that hit tests see their drawn boxes.
    void Layout() { RenderImage(); }

    // Mouse events in client coordinates, with the button state the toolkit would report.
    void Mouse(wxEventType type, const wxPoint& at, bool leftDown, bool middleDown = false);
    void LeftPress(const wxPoint& at) { Mouse(wxEVT_LEFT_DOWN, at, true); }
    void LeftDrag(const wxPoint& at) { Mouse(wxEVT_MOTION, at, true); }
    void LeftRelease(const wxPoint& at) { Mouse(wxEVT_LEFT_UP, at, false); }
    /// Press, one motion to `to`, release there.
    void LeftGesture(const wxPoint& from, const wxPoint& to);
    void KeyUp(int keyCode, wxChar unicode);

    // Client points of a node's parts (pan applied).
    wxPoint BodyCentre(const Node* node) const;
    wxPoint TopCentre(const Node* node) const;
    wxPoint BottomCentre(const Node* node) const;
    wxPoint Client(const wxPoint& canvasPoint) const;
};

/// An RGB triple, printable in failure messages.
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);
Rgb PixelAt(const wxImage& image, int x, int y);

/// Whether (x, y) lies on an antialiased edge of a picture of nodes and links: a colour that
/// none of them paints solidly, or a solid one beside a pixel of another colour (an edge
/// blended into a like colour, black on black).
bool OnAnEdge(const wxImage& image, int x, int y);

// Points and sizes in failure messages as "x,y" and "w x h".
std::ostream& operator<<(std::ostream& out, const wxPoint& p);
std::ostream& operator<<(std::ostream& out, const wxSize& s);

#endif
