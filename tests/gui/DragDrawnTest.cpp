// Drags through the real input stack, with pointer input sent to the X server the way a quick
// hand or a script sends it. A drag that starts as the pointer comes onto the canvas is drawn
// at once: the motion onto the canvas, the press and the drag's first motion go in one go, and
// the test then only handles events. A drag out over the canvas's edge and back ends where the
// button came up, released right after the last motion.
#include "CanvasTestSupport.h"
#include "canvas/CanvasProbe.h"

#include "app/ControlPanel.h"
#include "app/MainFrame.h"

#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
/// Raw XTest input on a connection of its own: nothing is handled between the steps.
class RawPointer
{
public:
    RawPointer() : m_display(XOpenDisplay(nullptr)) {}
    ~RawPointer()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    RawPointer(const RawPointer&) = delete;
    RawPointer& operator=(const RawPointer&) = delete;

    bool Open() const { return m_display != nullptr; }
    void MoveTo(const wxPoint& screen)
    {
        XTestFakeMotionEvent(m_display, -1, screen.x, screen.y, 0);
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(m_display, button, down ? True : False, 0);
    }
    /// Sends what is queued, all at once.
    void Send() { XFlush(m_display); }

private:
    Display* m_display;
};

/// Where the pointer is before it comes onto the canvas.
enum class Before
{
    InLabelField, ///< after a click in the properties panel's label field
    OverPanel,    ///< over the properties panel, as at start-up
};

struct DrawnDragCase
{
    const char* name;
    Before before;
    bool onNode;     ///< the press lands on the node's body (a move), else on empty canvas (a band)
    unsigned button; ///< 1 left, 2 middle
};

std::ostream& operator<<(std::ostream& out, const DrawnDragCase& c) { return out << c.name; }

/// The real frame with one node, driven by raw XTest input.
class RawInputTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_frame->Raise();
        PumpEvents();
        m_node = Make("Selector", 100, 100);
        Canvas()->Refresh();
        Canvas()->Update();
        PumpEvents();
    }

    void TearDown() override
    {
        for (unsigned button : {1u, 2u})
            m_pointer.Button(button, false);
        m_pointer.Send();
        PumpEvents();
        CanvasTest::TearDown();
    }

    /// Handles events until `done` holds or two seconds have passed.
    bool HandleEventsUntil(const std::function<bool()>& done)
    {
        wxStopWatch watch;
        while (!done() && watch.Time() < 2000)
        {
            PumpEvents();
            wxMilliSleep(5);
        }
        return done();
    }

    Node* m_node = nullptr;
    RawPointer m_pointer;
    wxUIActionSimulator m_input;
};

class DragDrawnTest : public RawInputTest, public ::testing::WithParamInterface<DrawnDragCase>
{
protected:
    void SetUp() override
    {
        RawInputTest::SetUp();
        Canvas()->Bind(wxEVT_PAINT,
                       [this](wxPaintEvent& event)
                       {
                           m_painted.push_back({m_node->Position(), Canvas()->m_panOffset,
                                                CanvasProbe(*Canvas()).m_dragEnd});
                           event.Skip();
                       });
    }

    struct Painted
    {
        wxPoint position, pan, dragEnd;
    };
    std::vector<Painted> m_painted;
};

TEST_P(DragDrawnTest, TheFirstMotionOfTheDragIsDrawn)
{
    const DrawnDragCase& c = GetParam();
    ASSERT_TRUE(m_pointer.Open());
    wxTextCtrl* label = Panel()->GetLabelField();
    if (c.before == Before::InLabelField)
    {
        m_input.MouseMove(label->GetScreenRect().GetPosition() + label->GetSize() / 2);
        m_input.MouseClick();
        // The first click of a run may reach the frame before it takes the keyboard; what
        // matters here is where the focus and the pointer are, not how they got there.
        if (!HandleEventsUntil([label] { return wxWindow::FindFocus() == label; }))
            label->SetFocus();
        PumpEvents();
        ASSERT_EQ(wxWindow::FindFocus(), label);
    }
    else
    {
        m_input.MouseMove(label->GetScreenRect().GetBottomLeft() + wxPoint(5, 60));
        PumpEvents();
    }

    const wxPoint press = c.onNode ? BodyCentre(m_node) : wxPoint(500, 300);
    const wxPoint travel(40, 30);
    const wxPoint start = m_node->Position();
    m_pointer.MoveTo(Canvas()->ClientToScreen(press));
    m_pointer.Button(c.button, true);
    m_pointer.MoveTo(Canvas()->ClientToScreen(press + travel));
    m_pointer.Send();

    const auto drawn = [&]
    {
        if (m_painted.empty())
            return false;
        const Painted& last = m_painted.back();
        if (c.button == 2)
            return last.pan == travel;
        return c.onNode ? last.position == start + travel : last.dragEnd == press + travel;
    };
    EXPECT_TRUE(HandleEventsUntil(drawn))
        << "last painted: node at " << (m_painted.empty() ? wxPoint() : m_painted.back().position)
        << ", pan " << Canvas()->m_panOffset << ", drag end " << CanvasProbe(*Canvas()).m_dragEnd;
    if (c.button == 1 && !c.onNode)
    {
        EXPECT_TRUE(CanvasProbe(*Canvas()).m_bandSelecting);
    }
}

const DrawnDragCase kDrawnDragCases[] = {
    {"MoveAfterTheLabelField", Before::InLabelField, true, 1},
    {"BandAfterTheLabelField", Before::InLabelField, false, 1},
    {"MoveFromOverThePanel", Before::OverPanel, true, 1},
    {"BandFromOverThePanel", Before::OverPanel, false, 1},
    {"PanFromOverThePanel", Before::OverPanel, false, 2},
};

INSTANTIATE_TEST_SUITE_P(Canvas, DragDrawnTest, ::testing::ValuesIn(kDrawnDragCases),
                         [](const auto& test) { return std::string(test.param.name); });
} // namespace

namespace
{
struct EdgeCase
{
    const char* name;
    unsigned button; ///< 1 moves the node, 2 pans
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) { return out << c.name; }

class DragAcrossTheEdgeTest : public RawInputTest, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P(DragAcrossTheEdgeTest, EndsWhereTheButtonCameUp)
{
    // Out over the canvas's left edge and back in, at a hand's pace; the button comes up right
    // after the last motion.
    const EdgeCase& c = GetParam();
    ASSERT_TRUE(m_pointer.Open());
    const wxPoint press = c.button == 1 ? BodyCentre(m_node) : wxPoint(10, 300);
    const wxPoint start = m_node->Position();
    m_input.MouseMove(Canvas()->ClientToScreen(press));
    PumpEvents();
    m_pointer.Button(c.button, true);
    m_pointer.Send();
    PumpEvents();
    m_pointer.MoveTo(Canvas()->ClientToScreen(wxPoint(-30, press.y)));
    m_pointer.Send();
    PumpEvents();
    m_pointer.MoveTo(Canvas()->ClientToScreen(press + wxPoint(10, 0)));
    m_pointer.Button(c.button, false);
    m_pointer.Send();

    const wxPoint travel(10, 0);
    const auto ended = [&] {
        return c.button == 1 ? m_node->Position() == start + travel
                             : Canvas()->m_panOffset == travel;
    };
    EXPECT_TRUE(HandleEventsUntil(ended))
        << "node at " << m_node->Position() << ", pan " << Canvas()->m_panOffset;
}

const EdgeCase kEdgeCases[] = {{"Move", 1}, {"Pan", 2}};

INSTANTIATE_TEST_SUITE_P(Canvas, DragAcrossTheEdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& test) { return std::string(test.param.name); });
} // namespace
