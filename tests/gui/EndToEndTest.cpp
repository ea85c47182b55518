// A user's session with the real input stack: simulated mouse moves, clicks and key presses
// (XTest) go through the X server and GTK to the editor, as a person's would.
#include "CanvasTestSupport.h"
#include "canvas/CanvasProbe.h"
#include "canvas/EditorGraph.h"

#include "app/AppGlobals.h"
#include "app/ControlPanel.h"
#include "app/Ids.h"
#include "app/MainFrame.h"
#include "app/ToolBarPanel.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace
{
class EndToEndTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_frame->Raise();
        PumpEvents();
    }

    /// Waits until the canvas has painted, so every node's size is its drawn size.
    void Settle()
    {
        for (int round = 0; round < 3; ++round)
        {
            Canvas()->Refresh();
            Canvas()->Update();
            PumpEvents();
        }
    }

    void MoveTo(const wxPoint& screen)
    {
        m_input.MouseMove(screen);
        PumpEvents();
    }

    void Click(wxWindow* window)
    {
        MoveTo(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
        m_input.MouseClick();
        PumpEvents();
        Settle();
    }

    /// Presses the left button at a canvas client point, moves in steps to `to`, releases.
    void Drag(const wxPoint& from, const wxPoint& to)
    {
        MoveTo(Canvas()->ClientToScreen(from));
        m_input.MouseDown();
        PumpEvents();
        for (int step = 1; step <= 4; ++step)
            MoveTo(Canvas()->ClientToScreen(from + (to - from) * step / 4));
        m_input.MouseUp();
        PumpEvents();
        Settle();
    }

    void Type(const char* text)
    {
        m_input.Text(text);
        PumpEvents();
    }

    wxUIActionSimulator m_input;
};

TEST_F(EndToEndTest, BuildATreeWithMouseAndKeysThenExportIt)
{
    ToolBarPanel* strip = m_frame->GetToolBarPanel();
    ControlPanel* panel = Panel();

    // A branch node, dragged to the upper left; then a function node, dragged below it.
    Click(strip->GetBranchButton());
    ASSERT_EQ(gNodeGraph.Nodes.size(), 1u);
    Node* head = gNodeGraph.Nodes[0].get();
    Drag(BodyCentre(head), BodyCentre(head) - Canvas()->GetClientSize() / 2 + wxSize(150, 80));

    Click(strip->GetFunctionButton());
    ASSERT_EQ(gNodeGraph.Nodes.size(), 2u);
    Node* leaf = gNodeGraph.Nodes[1].get();
    EXPECT_EQ(leaf->NodeType(), "Action");
    Drag(BodyCentre(leaf), BodyCentre(head) + wxPoint(0, 250));
    EXPECT_FALSE(
        BodyRect(*head, Canvas()->m_panOffset).Intersects(BodyRect(*leaf, Canvas()->m_panOffset)));

    // Link them: from the branch's bottom connector to the leaf's top connector.
    Drag(BottomCentre(head), TopCentre(leaf));
    ASSERT_EQ(leaf->Parent(), head);
    EXPECT_EQ(head->Children(), std::vector<Node*>{leaf});

    // Label the leaf through the properties panel, typing into the real field.
    Drag(BodyCentre(leaf), BodyCentre(leaf)); // a click on the body
    ASSERT_EQ(Canvas()->m_currentNode, leaf);
    EXPECT_EQ(panel->GetNodeTypeChoice()->GetStringSelection(), "Action");
    Click(panel->GetLabelField());
    Type("Patrol");
    EXPECT_EQ(panel->GetLabelField()->GetValue(), "Patrol");
    Click(panel->GetUpdateButton());
    EXPECT_EQ(leaf->NodeText(), "Patrol");

    // Make the branch the root.
    Drag(BodyCentre(head), BodyCentre(head));
    ASSERT_EQ(Canvas()->m_currentNode, head);
    Click(panel->GetRootButton());
    EXPECT_TRUE(head->IsHead());

    // G shows the grid once the mouse is over the canvas; Ctrl-E exports.
    MoveTo(Canvas()->ClientToScreen(wxPoint(20, 20)));
    m_input.Char('G');
    PumpEvents();
    EXPECT_TRUE(CanvasProbe(*Canvas()).m_showGrid);

    TempDir dir;
    const std::string path = dir.File("tree.xml");
    wxTEST_DIALOG(
        {
            m_input.Char('E', wxMOD_CONTROL);
            wxStopWatch watch;
            while (!FileExists(path) && watch.Time() < 5000)
                PumpEvents();
        },
        ExpectFileDialog(path));
    EXPECT_EQ(ReadFileBytes(path), "<Root>\n"
                                   "\t<Selector>\n"
                                   "\t\t<Action>Patrol</Action>\n"
                                   "\t</Selector>\n"
                                   "</Root>\n");
}

TEST_F(EndToEndTest, DeleteKeyRemovesTheBandSelection)
{
    Node* a = Make("Selector", 100, 100);
    Node* b = Make("Action", 400, 100);
    Node* kept = Make("Action", 100, 400);
    Settle();

    // A band from empty canvas around the first two nodes' corners, then Delete.
    Drag(wxPoint(60, 40), wxPoint(600, 300));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(kept->IsSelected());
    m_input.Char(WXK_DELETE);
    PumpEvents();
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_TRUE(b->IsDeleted());
    EXPECT_FALSE(kept->IsDeleted());
}
} // namespace
