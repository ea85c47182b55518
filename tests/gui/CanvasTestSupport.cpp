/*
 * Lets a test place nodes, paint the canvas off screen, and then aim synthetic input at what was
 * painted. Painting comes before aiming, because BodyCentre reads node extents that a paint sets.
 * Mouse and KeyUp dispatch synchronously, so the handlers have run by the time they return.
 */
#include "CanvasTestSupport.h"
#include "canvas/EditorGraph.h"

#include "app/AppGlobals.h"

#include <wx/dcmemory.h>

#include <ostream>

void CanvasTest::SetUp()
{
    MainFrameTest::SetUp();
    // Must come first: a fatal failure leaves SetUp here, before the size checks dereference the
    // pointer.
    ASSERT_NE(Canvas(), nullptr);
    ASSERT_GT(Canvas()->GetClientSize().x, 300);
    ASSERT_GT(Canvas()->GetClientSize().y, 300);
}

Node* CanvasTest::Make(const std::string& type, int x, int y, const std::string& label)
{
    Node* node = gNodeGraph.CreateNode(type);
    node->SetPosition(wxPoint(x, y));
    // Kept equal to the position, so the node starts with no drag offset between the two.
    node->DragOrigin = node->Position();
    node->SetNodeText(label);
    return node;
}

wxImage CanvasTest::RenderImage()
{
    const wxSize size = Canvas()->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner scope destroys the DC, which releases the bitmap before it is converted.
        wxMemoryDC dc(bitmap);
        Canvas()->Paint(dc);
    }
    return bitmap.ConvertToImage();
}

void CanvasTest::Mouse(wxEventType type, const wxPoint& at, bool leftDown, bool middleDown)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    // A hand-built event starts with no buttons held, so without these flags a drag would arrive
    // as plain motion.
    event.m_leftDown = leftDown;
    event.m_middleDown = middleDown;
    event.SetEventObject(Canvas());
    event.SetId(Canvas()->GetId());
    Canvas()->HandleWindowEvent(event);
}

void CanvasTest::LeftGesture(const wxPoint& from, const wxPoint& to)
{
    LeftPress(from);
    LeftDrag(to);
    LeftRelease(to);
}

void CanvasTest::KeyUp(int keyCode, wxChar unicode)
{
    wxKeyEvent event(wxEVT_KEY_UP);
    event.m_keyCode = keyCode;
    event.m_uniChar = unicode;
    event.SetEventObject(Canvas());
    Canvas()->HandleWindowEvent(event);
}

wxPoint CanvasTest::Client(const wxPoint& canvasPoint) const
{
    // With a pan of (20, -10), canvas point (100, 50) becomes client point (120, 40).
    return canvasPoint + Canvas()->m_panOffset;
}

wxPoint CanvasTest::BodyCentre(const Node* node) const
{
    return Client(node->Position() + wxPoint(node->HalfExtent().x / 2, node->HalfExtent().y / 2));
}

wxPoint CanvasTest::TopCentre(const Node* node) const
{
    return TopConnectorCentre(*node, Canvas()->m_panOffset);
}

wxPoint CanvasTest::BottomCentre(const Node* node) const
{
    return BottomConnectorCentre(*node, Canvas()->m_panOffset);
}

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

std::ostream& operator<<(std::ostream& out, const wxPoint& p) { return out << p.x << "," << p.y; }

std::ostream& operator<<(std::ostream& out, const wxSize& s) { return out << s.x << " x " << s.y; }

Rgb PixelAt(const wxImage& image, int x, int y)
{
    // Widening to int makes failure messages print numbers, not characters.
    return Rgb{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

bool OnAnEdge(const wxImage& image, int x, int y)
{
    const Rgb c = PixelAt(image, x, y);
    bool solid = false;
    for (const Rgb& s : {Rgb{255, 255, 255}, Rgb{0, 0, 0}, Rgb{255, 100, 100}, Rgb{100, 150, 100},
                         Rgb{100, 100, 100}, Rgb{150, 100, 100}})
        solid = solid || c == s;
    // A blend such as (128, 128, 128) matches no listed colour and counts as an edge at once.
    if (!solid)
        return true;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int nx = x + dx;
            const int ny = y + dy;
            // Neighbours outside the image are skipped, so a black corner pixel with only black
            // around it is no edge; (x, y) itself must lie inside.
            if (nx >= 0 && ny >= 0 && nx < image.GetWidth() && ny < image.GetHeight() &&
                !(PixelAt(image, nx, ny) == c))
                return true;
        }
    return false;
}
