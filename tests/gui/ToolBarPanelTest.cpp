// The node creation strip in the real main window: its controls, and where its buttons put
// new nodes on the canvas.
#include "GuiTestSupport.h"
#include "PanelTestSupport.h"

#include "app/AppGlobals.h"
#include "app/ControlPanel.h"
#include "app/MainFrame.h"
#include "model/Node.h"
#include "canvas/SpriteSheetPanel.h"
#include "app/ToolBarPanel.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace
{
// Exercises the node creation strip inside the real main frame: first its layout, then what its
// two buttons do to the canvas and the node graph. The creation tests set the canvas size and pan
// offset directly, click a button, then read the new nodes back from the shared gNodeGraph, where
// each click appends one. Size and pan have to be set before the click, because the position of
// the new node is worked out from both. The last test leaves the frame's own strip alone and
// clicks a derived strip in a separate frame.
class ToolBarPanelTest : public MainFrameTest
{
protected:
    ToolBarPanel* Strip() const { return m_frame->GetToolBarPanel(); }

    /// Gives the canvas an exact client area; nothing re-lays it out until events are pumped.
    void SetCanvasClientSize(const wxSize& size)
    {
        Canvas()->SetClientSize(size);
        ASSERT_EQ(Canvas()->GetClientSize(), size);
    }
};

TEST_F(ToolBarPanelTest, HasCaptionAndTwoButtonsInARow)
{
    ToolBarPanel* strip = Strip();
    EXPECT_EQ(strip->GetName(), "panel");
    EXPECT_TRUE(strip->HasFlag(wxBORDER_SIMPLE));
    EXPECT_TRUE(strip->HasFlag(wxTAB_TRAVERSAL));

    struct Expected
    {
        wxClassInfo* cls;
        const char* label;
        const char* name;
    };
    // Row order matters: one index walks this table, the child windows and the sizer items
    // together, so creation order and left-to-right order must agree.
    const Expected expected[] = {
        {wxCLASSINFO(wxStaticText), "Create Nodes:", "staticText"},
        {wxCLASSINFO(wxButton), "CreateBranchNode", "button"},
        {wxCLASSINFO(wxButton), "CreateFunctionNode", "button"},
    };
    // The cast gives null for a missing sizer or one of another kind, and the assertion then stops
    // the test before the pointer is used.
    auto* sizer = dynamic_cast<wxBoxSizer*>(strip->GetSizer());
    ASSERT_NE(sizer, nullptr);
    EXPECT_EQ(sizer->GetOrientation(), wxHORIZONTAL);
    const wxWindowList& children = strip->GetChildren();
    // Both counts are asserted before the loop, which keeps expected[i] and GetItem(i) within
    // range.
    ASSERT_EQ(children.size(), std::size(expected));
    ASSERT_EQ(sizer->GetItemCount(), std::size(expected));
    size_t i = 0;
    for (wxWindow* child : children)
    {
        SCOPED_TRACE(expected[i].label);
        EXPECT_TRUE(child->IsKindOf(expected[i].cls));
        EXPECT_EQ(child->GetLabel(), expected[i].label);
        EXPECT_EQ(child->GetName(), expected[i].name);
        wxSizerItem* item = sizer->GetItem(i);
        EXPECT_EQ(item->GetWindow(), child);
        EXPECT_EQ(item->GetProportion(), 0);
        EXPECT_EQ(item->GetFlag(), wxALL);
        EXPECT_EQ(item->GetBorder(), 5);
        ++i;
    }
    EXPECT_EQ(strip->GetBranchButton(), *std::next(children.begin()));
    EXPECT_EQ(strip->GetFunctionButton(), children.back());
}

TEST_F(ToolBarPanelTest, NewNodeTopLeftLandsOnTheCentreOfTheVisibleCanvas)
{
    struct Case
    {
        wxSize client;
        wxPoint pan;
        wxPoint expected;
    };
    // Expected is half the client size, rounded down, minus the pan. For 640x481 with pan (-7, 3):
    // 320 + 7 = 327 and 240 - 3 = 237. The odd sizes pin the rounding, and the large pan shows
    // that negative positions are kept rather than clamped.
    const Case cases[] = {
        {{801, 600}, {0, 0}, {400, 300}},
        {{801, 600}, {150, -40}, {250, 340}},
        {{801, 600}, {1000, 900}, {-600, -600}},
        {{640, 481}, {-7, 3}, {327, 237}},
    };
    struct Button
    {
        const char* label;
        // A pointer to the getter lets one loop body serve both buttons.
        wxButton* (ToolBarPanel::*get)() const;
        const char* type;
    };
    const Button buttons[] = {
        {"CreateBranchNode", &ToolBarPanel::GetBranchButton, "Selector"},
        {"CreateFunctionNode", &ToolBarPanel::GetFunctionButton, "Action"},
    };
    for (const Button& button : buttons)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << button.label << ", client " << c.client.x << "x"
                                            << c.client.y << ", pan " << c.pan.x << "," << c.pan.y);
            SetCanvasClientSize(c.client);
            Canvas()->m_panOffset = c.pan;
            // Nodes pile up over the cases of this test, so the count is compared with its value
            // just before the click, and the newest node is the last one.
            const size_t before = gNodeGraph.Nodes.size();

            Click((Strip()->*button.get)());

            ASSERT_EQ(gNodeGraph.Nodes.size(), before + 1);
            const Node& node = *gNodeGraph.Nodes.back();
            EXPECT_EQ(node.Position(), c.expected);
            EXPECT_EQ(node.NodeType(), button.type);
            EXPECT_EQ(node.NodeText(), "");
            EXPECT_EQ(node.Parent(), nullptr);
            EXPECT_TRUE(node.Children().empty());
            EXPECT_FALSE(node.IsHead());
            EXPECT_FALSE(node.IsSelected());
            EXPECT_FALSE(node.IsDeleted());
        }
    }
}

TEST_F(ToolBarPanelTest, ThreeClicksMakeThreeNodesOnOneSpotWithConsecutiveTags)
{
    // This node takes tag 0 and index 0, so the clicked nodes have tags equal to their indices, 1
    // to 3.
    gNodeGraph.CreateNode("Selector"); // tag 0
    SetCanvasClientSize({801, 600});
    Canvas()->m_panOffset = wxPoint(10, 20);
    for (int click = 0; click < 3; ++click)
        Click(Strip()->GetFunctionButton());

    ASSERT_EQ(gNodeGraph.Nodes.size(), 4u);
    for (unsigned i = 1; i < 4; ++i)
    {
        EXPECT_EQ(gNodeGraph.Nodes[i]->Tag, i);
        // 801x600 halves to (400, 300); minus the pan (10, 20) that is (390, 280). Later clicks
        // are not shifted to avoid the earlier nodes.
        EXPECT_EQ(gNodeGraph.Nodes[i]->Position(), wxPoint(390, 280));
    }
    EXPECT_EQ(gNodeGraph.TagCount, 4u);
}

TEST_F(ToolBarPanelTest, CreatingLeavesTheCurrentNodeAndThePanelAloneAndRepaints)
{
    // The same node is made selected, current on the canvas and shown in the panel, so a click
    // that disturbed one of the three would be noticed.
    Node* current = gNodeGraph.CreateNode("Sequence");
    current->SetNodeText("current");
    current->SetSelected(true);
    Canvas()->m_currentNode = current;
    Panel()->ShowNode(current);

    PaintCounter paints(Canvas());
    // Settling comes before the click so that a repaint left over from the setup is not taken for
    // the one the click causes.
    ASSERT_TRUE(paints.Settle());
    Click(Strip()->GetBranchButton());
    EXPECT_TRUE(paints.WaitForPaint());
    Click(Strip()->GetFunctionButton());

    EXPECT_EQ(gNodeGraph.Nodes.size(), 3u);
    EXPECT_EQ(Canvas()->m_currentNode, current);
    EXPECT_TRUE(current->IsSelected());
    EXPECT_EQ(Panel()->GetNodeTypeChoice()->GetCount(), 4u);
    EXPECT_EQ(SelectedEntry(Panel()->GetNodeTypeChoice()), "Sequence");
    EXPECT_EQ(Panel()->GetLabelField()->GetValue(), "current");
}

// Records the order of handler calls. Neither override calls the base version, so a click that
// reaches them creates no node.
class RecordingToolBarPanel : public ToolBarPanel
{
public:
    using ToolBarPanel::ToolBarPanel;
    void OnCreateBranchNode(wxCommandEvent&) override { calls.push_back("branch"); }
    void OnCreateFunctionNode(wxCommandEvent&) override { calls.push_back("function"); }
    std::vector<std::string> calls;
};

TEST_F(ToolBarPanelTest, DerivedStripOverridesReceiveTheClicks)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "derived");
    // The frame is the strip's parent and deletes it, so the test never deletes the strip itself.
    auto* strip = new RecordingToolBarPanel(frame);
    // Clicked in the reverse of their order on the strip, so swapped handlers would give a
    // different record.
    Click(strip->GetFunctionButton());
    Click(strip->GetBranchButton());
    EXPECT_EQ(strip->calls, (std::vector<std::string>{"function", "branch"}));
    EXPECT_TRUE(gNodeGraph.Nodes.empty());
    frame->Destroy();
    // Destroy() only schedules a top-level window for deletion; handling events lets that happen
    // before the test ends.
    PumpEvents();
}
} // namespace
