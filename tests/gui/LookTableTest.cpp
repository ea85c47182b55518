// One row for each thing about a node or link that changes the picture: after the change, the
// window's kept picture, brought up to date by a paint event, must be what a paint event that
// draws the whole view again shows. Both pictures are read back from the window itself.
#include "CanvasTestSupport.h"

#include "app/MainFrame.h"
#include "canvas/EditorGraph.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <cairo.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
/// The pixels the window shows now, read back from its surface.
wxImage WindowPixels(wxWindow& window)
{
    const wxSize size = window.GetClientSize();
    wxImage image(size.x, size.y);
    wxClientDC dc(&window);
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (gc == nullptr)
    {
        ADD_FAILURE() << "the window's DC has no graphics context";
        return image;
    }
    cairo_t* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    double x = 0;
    double y = 0;
    cairo_user_to_device(cr, &x, &y);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.x, size.y);
    cairo_t* reader = cairo_create(copy);
    cairo_set_operator(reader, CAIRO_OPERATOR_SOURCE);
    double ox = 0;
    double oy = 0;
    cairo_surface_get_device_offset(cairo_get_target(cr), &ox, &oy);
    cairo_set_source_surface(reader, cairo_get_target(cr), -(x - ox), -(y - oy));
    cairo_paint(reader);
    cairo_destroy(reader);
    cairo_surface_flush(copy);
    const unsigned char* data = cairo_image_surface_get_data(copy);
    const int stride = cairo_image_surface_get_stride(copy);
    for (int row = 0; row < size.y; ++row)
        for (int col = 0; col < size.x; ++col)
        {
            const auto pixel = *reinterpret_cast<const std::uint32_t*>(
                data + static_cast<std::ptrdiff_t>(row) * stride + 4 * col);
            image.SetRGB(col, row, static_cast<unsigned char>(pixel >> 16),
                         static_cast<unsigned char>(pixel >> 8), static_cast<unsigned char>(pixel));
        }
    cairo_surface_destroy(copy);
    return image;
}

wxDEFINE_EVENT(kOutsideWrite, wxCommandEvent);

/// A small tree in view: a head with two children, one a branch with a child of its own, and a
/// loose node.
struct LookScene
{
    Node* head;
    Node* leaf;   ///< the head's first child
    Node* branch; ///< the head's second child
    Node* grandchild;
    Node* loose;
};

struct LookRow
{
    const char* attribute;
    std::function<void(LookScene&)> change;
};

class LookTableTest : public CanvasTest, public ::testing::WithParamInterface<LookRow>
{
protected:
    LookScene Build()
    {
        LookScene s{};
        s.head = Make("Selector", 300, 40, "root");
        s.head->SetHead(true);
        s.leaf = Make("Action", 120, 200, "Patrol");
        s.branch = Make("Sequence", 420, 200, "Guard");
        s.grandchild = Make("Action", 440, 360, "Watch");
        s.loose = Make("Selector", 700, 380, "loose");
        gNodeGraph.Link(s.head, s.leaf);
        gNodeGraph.Link(s.head, s.branch);
        gNodeGraph.Link(s.branch, s.grandchild);
        return s;
    }

    /// A paint event, after the graph changed as the side panels change it.
    wxImage PaintEvent()
    {
        Canvas()->Refresh();
        Canvas()->Update();
        PumpEvents();
        return WindowPixels(*Canvas());
    }

    /// A paint event that draws the whole view again from the graph, as the first one does.
    wxImage WholePaintEvent()
    {
        Canvas()->ForgetKeptScene();
        return PaintEvent();
    }
};

/// How far a kept pixel may stray from the whole redraw's. The canvas's layers are image
/// surfaces that cairo rasterises itself, and a damaged area is drawn clipped to itself: where
/// the clip cuts a shape that did not change (a link, an outline's curve), cairo's coverage of
/// the antialiased pixels near the cut comes out a level or two off what the uncut shape gives.
/// Drawing every shape that meets the area uncut would make it exact, at several times the cost
/// of a pan over many links. What a stale look leaves (a wrong fill, a missing text, a link at
/// its old place) differs by far more than this.
constexpr int kCutShapeLevels = 4;
/// Where links cross at shallow angles, as a fan's do below its parent, every cut link's
/// antialiased pixels stray, and the strays of the links over one pixel add up: by 5 to 19
/// levels here, as much without the pieces below. A link left at its old place, or a piece of
/// one left undrawn, differs by well over a hundred in the middle of its line.
constexpr int kCrossingLinksLevels = 40;

/// The number of pixels that differ between two pictures of one size by more than `levels` in
/// a channel.
int DifferingPixels(const wxImage& a, const wxImage& b, std::string& first, int levels = 0)
{
    int differing = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
        {
            const Rgb pa = PixelAt(a, x, y);
            const Rgb pb = PixelAt(b, x, y);
            if (std::abs(pa.r - pb.r) <= levels && std::abs(pa.g - pb.g) <= levels &&
                std::abs(pa.b - pb.b) <= levels)
                continue;
            if (differing++ == 0)
            {
                std::ostringstream where;
                where << x << "," << y << ": " << pa << " against " << pb;
                first = where.str();
            }
        }
    return differing;
}
} // namespace

TEST_P(LookTableTest, KeptPictureAfterTheChangeIsTheWholeRedraw)
{
    LookScene scene = Build();
    const wxImage before = WholePaintEvent();
    GetParam().change(scene);
    const wxImage kept = PaintEvent();
    const wxImage whole = WholePaintEvent();
    ASSERT_EQ(kept.GetSize(), whole.GetSize());
    std::string where;
    EXPECT_GT(DifferingPixels(before, whole, where), 0) << "the change shows in the picture";
    EXPECT_EQ(DifferingPixels(kept, whole, where, kCutShapeLevels), 0) << "first at " << where;
}

TEST_F(LookTableTest, AWriteByAnotherWindowIsSeenByTheCanvasOwnNextPaint)
{
    // The paint after the canvas's own drag step looks only at the nodes the graph told it
    // of: here another window's handler renames a node and asks for no repaint.
    LookScene scene = Build();
    WholePaintEvent();
    const wxPoint grip = BodyCentre(scene.leaf);
    LeftPress(grip);
    PaintEvent();
    m_frame->Bind(kOutsideWrite,
                  [&scene](wxCommandEvent&) { scene.loose->SetNodeText("renamed"); });
    wxCommandEvent write(kOutsideWrite);
    write.SetEventObject(m_frame);
    m_frame->HandleWindowEvent(write);
    LeftDrag(grip + wxPoint(30, 10));
    Canvas()->Update();
    PumpEvents();
    const wxImage kept = WindowPixels(*Canvas());
    const wxImage whole = WholePaintEvent();
    std::string where;
    EXPECT_EQ(DifferingPixels(kept, whole, where, kCutShapeLevels), 0) << "first at " << where;
    LeftRelease(grip + wxPoint(30, 10));
}

TEST_F(LookTableTest, KeptPictureAfterAPanIsTheWholeRedraw)
{
    // A label long enough to cross the view's right edge, and links that cross its bottom:
    // the shifted pixels of shapes the view cut, and the strips drawn again beside them.
    LookScene scene = Build();
    const wxSize client = Canvas()->GetClientSize();
    scene.loose->SetPosition(wxPoint(client.x - 60, 200));
    scene.loose->SetNodeText("a label that runs on past the edge of the view");
    gNodeGraph.Link(scene.leaf, Make("Action", 150, client.y + 40, "below"));
    for (const wxPoint by : {wxPoint(-10, 0), wxPoint(0, -7), wxPoint(13, 9), wxPoint(-3, 5)})
    {
        const wxImage before = WholePaintEvent();
        const wxPoint from(500, 300);
        Mouse(wxEVT_MIDDLE_DOWN, from, false, true);
        Mouse(wxEVT_MOTION, from + by, false, true);
        Mouse(wxEVT_MIDDLE_UP, from + by, false, false);
        const wxImage kept = PaintEvent();
        const wxImage whole = WholePaintEvent();
        std::string where;
        EXPECT_GT(DifferingPixels(before, whole, where), 0) << "the pan by " << by << " shows";
        EXPECT_EQ(DifferingPixels(kept, whole, where, kCutShapeLevels), 0)
            << "after a pan by " << by << ", first at " << where;
    }
}

TEST_F(LookTableTest, KeptPictureWhileDraggingInAFanIsTheWholeRedraw)
{
    // A parent over a row of children, its links crossing one another below its connector,
    // and a child above it: a moved link is drawn again only where its old and new ink lie.
    Node* parent = Make("Selector", 420, 60, "fan");
    parent->SetHead(true);
    std::vector<Node*> children;
    for (int i = 0; i < 60; ++i)
    {
        children.push_back(Make("Action", i * 130 - 2600, 300, "c"));
        gNodeGraph.Link(parent, children.back());
    }
    Node* above = Make("Action", 160, 10, "above");
    gNodeGraph.Link(parent, above);
    const wxImage start = WholePaintEvent();
    bool moved = false;
    for (Node* dragged : {children[24], children[27], children[20], above, parent})
    {
        const wxPoint grip = BodyCentre(dragged);
        LeftPress(grip);
        PaintEvent();
        wxPoint at = grip;
        for (const wxPoint by : {wxPoint(9, 4), wxPoint(23, -11), wxPoint(-31, 17)})
        {
            at += by;
            LeftDrag(at);
            Canvas()->Update();
            PumpEvents();
            const wxImage kept = WindowPixels(*Canvas());
            const wxImage whole = WholePaintEvent();
            std::string where;
            if (!moved)
            {
                EXPECT_GT(DifferingPixels(start, whole, where), 0) << "the drag shows";
            }
            moved = true;
            EXPECT_EQ(DifferingPixels(kept, whole, where, kCrossingLinksLevels), 0)
                << "dragging " << dragged->NodeText() << " to " << at << ", first at " << where;
        }
        LeftRelease(at);
        PaintEvent();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryAttribute, LookTableTest,
    ::testing::Values(
        LookRow{"position", [](LookScene& s)
                { s.branch->SetPosition(s.branch->Position() + wxPoint(37, 21)); }},
        LookRow{"selected", [](LookScene& s) { s.leaf->SetSelected(true); }},
        LookRow{"head", [](LookScene& s) { gNodeGraph.MakeOnlyHead(s.branch); }},
        LookRow{"unlinked", [](LookScene& s) { s.grandchild->DetachFromParent(); }},
        LookRow{"type", [](LookScene& s) { s.branch->SetNodeType("Selector"); }},
        LookRow{"label", [](LookScene& s) { s.leaf->SetNodeText("Patrol the far walls"); }},
        LookRow{"linkOrder", [](LookScene& s) { s.head->SwapChildren(0, 1); }},
        LookRow{"linkAdded", [](LookScene& s) { gNodeGraph.Link(s.branch, s.loose); }},
        LookRow{"linkRemoved", [](LookScene& s) { s.branch->DetachFromParent(); }},
        // The branch's title then counts it first among the head's children.
        LookRow{"earlierSiblingUnlinked", [](LookScene& s) { s.leaf->DetachFromParent(); }},
        LookRow{"earlierSiblingDeleted",
                [](LookScene& s)
                {
                    s.leaf->SetSelected(true);
                    gNodeGraph.DeleteSelected();
                }},
        LookRow{"parentSelected", [](LookScene& s) { s.branch->SetSelected(true); }}),
    [](const ::testing::TestParamInfo<LookRow>& row) { return row.param.attribute; });
