// The properties panel in the real main window: its controls, what ShowNode puts into them,
// and what its three actions do to the canvas's current node.
#include "GuiTestSupport.h"
#include "PanelTestSupport.h"

#include "app/AppGlobals.h"
#include "app/ControlPanel.h"
#include "model/Node.h"
#include "canvas/SpriteSheetPanel.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <clocale>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// These are the entries before any ShowNode call. "Random Selector" with a space is a separate
// entry from "RandomSelector", and because it stands last it is the one Action::ChooseType picks
// from this list.
const Strings kInitialTypes = {"Function", "Selector",       "RandomSelector",
                               "Sequence", "RandomSequence", "Random Selector"};
// The order matters, since the tests choose by index: 0 is "Selector", 2 is "Sequence", and the
// last one, 3, is "RandomSequence".
const Strings kBranchTypes = {"Selector", "RandomSelector", "Sequence", "RandomSequence"};

// Compared byte for byte with the label's UTF-8 text, so every line break here counts.
const char* const kHelpText =
    "Controls:\nMiddle mouse - pan screen\nDelete - Delete nodes\nG - On off grid\n\n"
    "Color Codes:\nGreen - Root Node\nRed - Unlinked Nodes\nGrey - Linked Nodes\n"
    "Border Red - Selected Nodes\n\nNumber beside node type\nis link order";

enum class Action
{
    ChooseType,
    UpdateLabel,
    SetRoot
};

// Gives each action a readable name for trace and failure messages, most of which reuse the
// button's own label.
const char* Name(Action action)
{
    switch (action)
    {
    case Action::ChooseType:
        return "choose type";
    case Action::UpdateLabel:
        return "UpdateLabel";
    case Action::SetRoot:
        return "Set Root";
    }
    // Reached only by a value outside the enumerators; it gives every path a return value.
    return "?";
}

// Each test works on the panel inside the main window. Nodes come from the global graph, and the
// canvas's m_currentNode, not the node last shown, decides where an action writes. The helpers
// therefore keep the two in step unless a test separates them on purpose.
class ControlPanelTest : public MainFrameTest
{
protected:
    wxChoice* TypeChoice() const { return Panel()->GetNodeTypeChoice(); }
    wxTextCtrl* LabelField() const { return Panel()->GetLabelField(); }

    /// What the canvas does on a click: make the node current and push it into the panel.
    Node* ShowNew(const std::string& type, const std::string& text = "")
    {
        // The graph owns the node and the caller only borrows the pointer. Earlier nodes stay in
        // the graph, so repeated calls within a test add up.
        Node* node = gNodeGraph.CreateNode(type);
        // The text has to be set before ShowNode, which copies it into the label field.
        node->SetNodeText(text);
        Canvas()->m_currentNode = node;
        Panel()->ShowNode(node);
        return node;
    }

    /// Performs the action as the user would; choosing picks the last entry of the list.
    void Perform(Action action)
    {
        switch (action)
        {
        case Action::ChooseType:
            // The index depends on the list showing: 6 initial entries give 5, the 4 branch types
            // give 3, and the single "Action" gives 0.
            Choose(TypeChoice(), static_cast<int>(TypeChoice()->GetCount()) - 1);
            break;
        case Action::UpdateLabel:
            Click(Panel()->GetUpdateButton());
            break;
        case Action::SetRoot:
            Click(Panel()->GetRootButton());
            break;
        }
    }

    /// Performs the action and checks that it repainted the canvas.
    void PerformAndExpectRepaint(Action action)
    {
        // Paints still pending from earlier steps must drain first, or one of them could pass for
        // the repaint the action should cause. A failed ASSERT here leaves only this helper, so
        // the calling test carries on with its own checks.
        PaintCounter paints(Canvas());
        ASSERT_TRUE(paints.Settle());
        Perform(action);
        EXPECT_TRUE(paints.WaitForPaint()) << Name(action) << " did not repaint the canvas";
    }
};

TEST_F(ControlPanelTest, HasItsTenControlsInOrderWithTheirLabelsNamesAndSizerFlags)
{
    ControlPanel* panel = Panel();
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_TRUE(panel->HasFlag(wxBORDER_SIMPLE));
    EXPECT_TRUE(panel->HasFlag(wxTAB_TRAVERSAL));

    // One row describes one control. Its position in the table is its position both among the
    // panel's children and in the sizer.
    struct Expected
    {
        wxClassInfo* cls;
        const char* label; // nullptr: not checked
        const char* name;
        int flags;
    };
    // The cast on wxEXPAND makes the | an integer operation; wxEXPAND and wxALL belong to two
    // different wx enums.
    const Expected expected[] = {
        {wxCLASSINFO(wxStaticText), "NodeType:", "staticText", wxALL},
        {wxCLASSINFO(wxChoice), nullptr, "choice", wxALL},
        {wxCLASSINFO(wxStaticLine), nullptr, "staticLine", static_cast<int>(wxEXPAND) | wxALL},
        {wxCLASSINFO(wxStaticText), "Label:", "staticText", wxALL},
        {wxCLASSINFO(wxTextCtrl), nullptr, "text", wxALL},
        {wxCLASSINFO(wxButton), "UpdateLabel", "button", wxALL},
        {wxCLASSINFO(wxStaticLine), nullptr, "staticLine", static_cast<int>(wxEXPAND) | wxALL},
        {wxCLASSINFO(wxButton), "Set Root", "button", wxALL},
        {wxCLASSINFO(wxStaticLine), nullptr, "staticLine", static_cast<int>(wxEXPAND) | wxALL},
        {wxCLASSINFO(wxStaticText), kHelpText, "staticText", wxALL},
    };

    const wxWindowList& children = panel->GetChildren();
    // The cast yields null for any other kind of sizer, hence the fatal check before the
    // orientation is read.
    auto* sizer = dynamic_cast<wxBoxSizer*>(panel->GetSizer());
    ASSERT_NE(sizer, nullptr);
    EXPECT_EQ(sizer->GetOrientation(), wxVERTICAL);
    // Both counts must match before the loop, which uses one index for the table and the sizer; an
    // extra child would read past the end of the table.
    ASSERT_EQ(children.size(), std::size(expected));
    ASSERT_EQ(sizer->GetItemCount(), std::size(expected));
    size_t i = 0;
    for (wxWindow* child : children)
    {
        const Expected& e = expected[i];
        SCOPED_TRACE(testing::Message() << "control " << i + 1);
        EXPECT_TRUE(child->IsKindOf(e.cls)) << child->GetClassInfo()->GetClassName();
        EXPECT_EQ(child->GetName(), e.name);
        if (e.label != nullptr)
        {
            EXPECT_EQ(child->GetLabel().utf8_string(), e.label);
        }
        if (auto* line = dynamic_cast<wxStaticLine*>(child))
        {
            EXPECT_FALSE(line->IsVertical());
        }
        // Same index, same window: this ties the tab and creation order of the children to their
        // layout from top to bottom.
        wxSizerItem* item = sizer->GetItem(i);
        EXPECT_EQ(item->GetWindow(), child);
        EXPECT_EQ(item->GetProportion(), 0);
        EXPECT_EQ(item->GetFlag(), e.flags);
        EXPECT_EQ(item->GetBorder(), 5);
        EXPECT_TRUE(child->IsEnabled());
        ++i;
    }

    EXPECT_EQ(LabelField()->GetSize(), wxSize(150, 100));
    EXPECT_FALSE(LabelField()->HasFlag(wxTE_MULTILINE));
    // Without this style the native control does not turn the Enter key into wxEVT_TEXT_ENTER.
    EXPECT_FALSE(LabelField()->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(Panel()->GetHelpText()->GetLabel().utf8_string(), kHelpText);
}

TEST_F(ControlPanelTest, StartsWithTheSixInitialTypesFunctionSelectedAndAnEmptyLabel)
{
    // Nothing has called ShowNode yet, so this is the state the panel's construction leaves
    // behind.
    EXPECT_EQ(Entries(TypeChoice()), kInitialTypes);
    EXPECT_EQ(TypeChoice()->GetSelection(), 0);
    EXPECT_EQ(SelectedEntry(TypeChoice()), "Function");
    EXPECT_TRUE(LabelField()->GetValue().empty());
}

// Without a live current node, every action leaves the graph alone and only repaints. A node
// that was current and then deleted counts as none: otherwise Set Root would take the head
// away from the live tree and give it to a node nobody can see.
TEST_F(ControlPanelTest, ActionsWithoutALiveCurrentNodeOnlyRepaint)
{
    enum class Current
    {
        None,
        Deleted
    };
    for (const Current current : {Current::None, Current::Deleted})
    {
        for (const Action action : {Action::ChooseType, Action::UpdateLabel, Action::SetRoot})
        {
            SCOPED_TRACE(testing::Message()
                         << Name(action)
                         << (current == Current::None ? ", no current node" : ", deleted"));
            // Each of the six combinations starts from a fresh graph, so a change made by one
            // action cannot hide in or spill into the next.
            ResetNodeGraph();
            Node* head = gNodeGraph.CreateNode("Selector");
            head->SetHead(true);
            Node* other = gNodeGraph.CreateNode("Sequence");
            other->SetNodeText("kept");
            if (current == Current::Deleted)
            {
                Canvas()->m_currentNode = other;
                Panel()->ShowNode(other);
                // DeleteSelected works on the selection, so only this node goes and the head stays
                // live. The node is marked as deleted rather than freed, which is why it can still
                // be read below.
                other->SetSelected(true);
                gNodeGraph.DeleteSelected();
                ASSERT_TRUE(other->IsDeleted());
            }
            // Differs from both stored texts, "" and "kept", so a label written to either node
            // would show up.
            LabelField()->SetValue("typed");

            PerformAndExpectRepaint(action);

            EXPECT_TRUE(head->IsHead());
            EXPECT_FALSE(other->IsHead());
            EXPECT_EQ(head->NodeType(), "Selector");
            EXPECT_EQ(other->NodeType(), "Sequence");
            EXPECT_EQ(head->NodeText(), "");
            EXPECT_EQ(other->NodeText(), "kept");
            // The actions must not tidy up the pointer either: a deleted node stays the canvas's
            // current node and is merely treated as none.
            EXPECT_EQ(Canvas()->m_currentNode, current == Current::None ? nullptr : other);
        }
    }
}

TEST_F(ControlPanelTest, ShowNodeListsTheEntriesForItsKindAndSelectsItsTypeIgnoringCase)
{
    struct Case
    {
        const char* type;
        Strings entries;
        const char* selected;
    };
    const Case cases[] = {
        {"Action", {"Action"}, "Action"},
        {"Selector", kBranchTypes, "Selector"},
        {"RandomSelector", kBranchTypes, "RandomSelector"},
        {"Sequence", kBranchTypes, "Sequence"},
        {"RandomSequence", kBranchTypes, "RandomSequence"},
        {"selector", kBranchTypes, "Selector"},
        {"SELECTOR", kBranchTypes, "Selector"},
        {"randomSEQUENCE", kBranchTypes, "RandomSequence"},
        // Offered only by the initial list, or never: shown without a selection.
        {"Function", kBranchTypes, "<none>"},
        {"Random Selector", kBranchTypes, "<none>"},
        {"Parallel", kBranchTypes, "<none>"},
        {"", kBranchTypes, "<none>"},
        // Only the exact "Action" is a function node.
        {"action", kBranchTypes, "<none>"},
        {"ACTION", kBranchTypes, "<none>"},
        {"Action ", kBranchTypes, "<none>"},
    };

    int choiceEvents = 0;
    TypeChoice()->Bind(wxEVT_CHOICE,
                       [&](wxCommandEvent& event)
                       {
                           // Skip lets the event travel on to the panel's own handler; counting
                           // must not swallow it.
                           ++choiceEvents;
                           event.Skip();
                       });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type \"" << c.type << "\"");
        Node* node = ShowNew(c.type, "label of " + std::string(c.type));
        EXPECT_EQ(Entries(TypeChoice()), c.entries);
        EXPECT_EQ(SelectedEntry(TypeChoice()), c.selected);
        EXPECT_EQ(LabelField()->GetValue().utf8_string(), "label of " + std::string(c.type));
        EXPECT_EQ(node->NodeType(), c.type) << "showing must not change the type";
    }
    EXPECT_EQ(choiceEvents, 0) << "ShowNode must not emit wxEVT_CHOICE";
}

TEST_F(ControlPanelTest, FunctionNodeKeepsItsTypeNeverBecomesHeadButTakesALabel)
{
    Node* head = gNodeGraph.CreateNode("Selector");
    head->SetHead(true);
    Node* action = ShowNew("Action", "old");

    // Index 0 is the only entry a function node offers, so even a real choice event leaves its
    // type alone.
    Choose(TypeChoice(), 0);
    EXPECT_EQ(action->NodeType(), "Action");

    // The request is refused, yet the canvas is still repainted, and the existing head keeps its
    // flag.
    PerformAndExpectRepaint(Action::SetRoot);
    EXPECT_FALSE(action->IsHead());
    EXPECT_TRUE(head->IsHead());

    LabelField()->SetValue("Attack");
    PerformAndExpectRepaint(Action::UpdateLabel);
    EXPECT_EQ(action->NodeText(), "Attack");
    EXPECT_EQ(action->NodeType(), "Action");
}

TEST_F(ControlPanelTest, ChoosingAnEntrySetsTheBranchTypeAtOnce)
{
    // Branch nodes of any type, including letter-case variants of "Action", take the entry.
    for (const char* shownType : {"Selector", "selector", "Function", "ACTION"})
    {
        // Runs over all of kBranchTypes. Every step gets a new node, so each type change starts
        // from shownType and not from the previous choice.
        for (int index = 0; index < 4; ++index)
        {
            SCOPED_TRACE(testing::Message() << shownType << " -> " << kBranchTypes[static_cast<size_t>(index)]);
            Node* node = ShowNew(shownType);
            Choose(TypeChoice(), index);
            EXPECT_EQ(node->NodeType(), kBranchTypes[static_cast<size_t>(index)]);
            EXPECT_EQ(Entries(TypeChoice()), kBranchTypes) << "the panel is not rebuilt";
        }
    }

    Node* node = ShowNew("Selector");
    // The last of the four branch entries is index 3, which explains the "RandomSequence" expected
    // next.
    PerformAndExpectRepaint(Action::ChooseType);
    EXPECT_EQ(node->NodeType(), "RandomSequence");
}

TEST_F(ControlPanelTest, LetterCaseVariantOfActionCanBecomeTheHead)
{
    // Lower-case "action" counts as a branch node, so the refusal that applies to the exact
    // "Action" does not apply here.
    Node* node = ShowNew("action");
    PerformAndExpectRepaint(Action::SetRoot);
    EXPECT_TRUE(node->IsHead());
}

TEST_F(ControlPanelTest, UpdateLabelStoresTheWholeFieldAndEnterDoesNot)
{
    // The test main runs under C.UTF-8, so non-ASCII labels convert both ways.
    const char* const labels[] = {"Patrol", "", "  padded  ", "Grüße, 世界 – ok"};
    for (const char* label : labels)
    {
        SCOPED_TRACE(testing::Message() << "label \"" << label << "\"");
        // The text "before" makes the empty label a real test: the field has to overwrite it with
        // "".
        Node* node = ShowNew("Sequence", "before");
        LabelField()->SetValue(wxString::FromUTF8(label));
        Click(Panel()->GetUpdateButton());
        EXPECT_EQ(node->NodeText(), label);

        // And back into the field, as the next click on the node would show it.
        ShowNew("Selector", "someone else");
        // Only the panel is switched back; the canvas's current node remains the other one, which
        // does not matter because just the field is read.
        Panel()->ShowNode(node);
        EXPECT_EQ(LabelField()->GetValue().utf8_string(), label);
    }

    Node* node = ShowNew("Selector", "before");
    LabelField()->SetValue("typed");
    // The event is built by hand and given the field's id and object, so it passes through the
    // field and up to its parents like a genuine one. No handler on the way may store the label.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, LabelField()->GetId());
    enter.SetEventObject(LabelField());
    LabelField()->HandleWindowEvent(enter);
    EXPECT_EQ(node->NodeText(), "before");
}

TEST_F(ControlPanelTest, TextThatCannotBeConvertedBecomesEmpty)
{
    // Bytes that are not UTF-8 cannot be shown.
    Node* node = ShowNew("Selector\xff", "bad \xff\xfe bytes");
    // The whole text is dropped, not just the bad bytes. The type fails to convert in the same way
    // and so matches no entry.
    EXPECT_TRUE(LabelField()->GetValue().empty());
    EXPECT_EQ(SelectedEntry(TypeChoice()), "<none>");
    // Showing is read-only: the node keeps its original bytes even though the field is empty.
    EXPECT_EQ(node->NodeText(), "bad \xff\xfe bytes");

    // Under the "C" locale non-ASCII text cannot be stored.
    LabelField()->SetValue(wxString::FromUTF8("Grüße"));
    // The locale is process-wide, so it is switched for this one click only and put back before
    // the result is checked.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    Click(Panel()->GetUpdateButton());
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // The failed conversion still counts as an update: the old text is replaced by an empty one.
    EXPECT_EQ(node->NodeText(), "");
}

TEST_F(ControlPanelTest, SetRootLeavesTheCurrentNodeTheOnlyHead)
{
    Node* oldHead = gNodeGraph.CreateNode("Selector");
    oldHead->SetHead(true);
    Node* deletedHead = gNodeGraph.CreateNode("Selector");
    deletedHead->SetHead(true); // a project file may flag several heads
    // Only this node is selected, so DeleteSelected removes it and leaves oldHead as the live
    // head.
    deletedHead->SetSelected(true);
    gNodeGraph.DeleteSelected();
    Node* parent = gNodeGraph.CreateNode("Sequence");
    Node* node = ShowNew("RandomSelector");
    parent->AddChild(node); // a node with a parent may become the head

    PerformAndExpectRepaint(Action::SetRoot);
    EXPECT_TRUE(node->IsHead());
    EXPECT_FALSE(oldHead->IsHead());
    EXPECT_FALSE(deletedHead->IsHead());
    EXPECT_FALSE(parent->IsHead());

    Click(Panel()->GetRootButton()); // again, on the head itself
    // Counting over the whole graph shows that a second click neither switches the flag off nor
    // leaves another head behind.
    int heads = 0;
    for (const auto& each : gNodeGraph.Nodes)
        heads += each->IsHead() ? 1 : 0;
    EXPECT_EQ(heads, 1);
    EXPECT_TRUE(node->IsHead());
}

TEST_F(ControlPanelTest, ActionsWriteIntoTheNodeCurrentAtTheClick)
{
    Node* shown = ShowNew("Selector", "shown");
    Node* current = gNodeGraph.CreateNode("Sequence");
    Canvas()->m_currentNode = current; // current changed without a ShowNode

    LabelField()->SetValue("written");
    Click(Panel()->GetUpdateButton());
    // Index 2 is "Sequence", unlike the shown node's "Selector", so a write into the wrong node
    // would be caught below.
    Choose(TypeChoice(), 2);
    Click(Panel()->GetRootButton());

    EXPECT_EQ(current->NodeText(), "written");
    EXPECT_EQ(current->NodeType(), "Sequence");
    EXPECT_TRUE(current->IsHead());
    EXPECT_EQ(shown->NodeText(), "shown");
    EXPECT_EQ(shown->NodeType(), "Selector");
    EXPECT_FALSE(shown->IsHead());
}

TEST_F(ControlPanelTest, ClearingTheGraphLeavesTheControlsAsTheyWere)
{
    ShowNew("Action", "last");
    // The node from ShowNew must not be used after this, so the test keeps no pointer to it. The
    // panel is not told either and goes on showing the last node's values.
    gNodeGraph.Clear();
    EXPECT_EQ(Entries(TypeChoice()), Strings{"Action"});
    EXPECT_EQ(SelectedEntry(TypeChoice()), "Action");
    EXPECT_EQ(LabelField()->GetValue(), "last");
    // The canvas's current node is not reset by the test, so each action has to cope with a graph
    // that was emptied under it, and none may add a node.
    for (const Action action : {Action::ChooseType, Action::UpdateLabel, Action::SetRoot})
        PerformAndExpectRepaint(action);
    EXPECT_TRUE(gNodeGraph.Nodes.empty());
}

// A derived panel's overrides receive the events instead of the base handlers.
class RecordingControlPanel : public ControlPanel
{
public:
    using ControlPanel::ControlPanel;
    // The three overrides only record their name. They neither call the base handler nor skip the
    // event, so any change to the node would mean a base handler ran as well.
    void OnNodeTypeChoice(wxCommandEvent&) override { calls.push_back("choice"); }
    void OnUpdateLabel(wxCommandEvent&) override { calls.push_back("update"); }
    void OnSetRoot(wxCommandEvent&) override { calls.push_back("root"); }
    Strings calls;
};

TEST_F(ControlPanelTest, DerivedPanelOverridesReceiveTheEvents)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "derived");
    auto* panel = new RecordingControlPanel(frame);
    Node* node = gNodeGraph.CreateNode("Selector");
    // Gives the base handlers a live target; without one they would change nothing and the checks
    // on the node would prove little.
    Canvas()->m_currentNode = node;
    panel->GetLabelField()->SetValue("ignored");

    // In the initial list index 3 is "Sequence", which differs from the node's "Selector".
    Choose(panel->GetNodeTypeChoice(), 3);
    Click(panel->GetUpdateButton());
    Click(panel->GetRootButton());

    EXPECT_EQ(panel->calls, (Strings{"choice", "update", "root"}));
    EXPECT_EQ(node->NodeType(), "Selector");
    EXPECT_EQ(node->NodeText(), "");
    EXPECT_FALSE(node->IsHead());
    EXPECT_EQ(gControlPanel, Panel()) << "a second panel does not take over the pointer";
    // Destroy takes the child panel along, but a top-level window is deleted only once events are
    // handled, so pumping them finishes the job inside this test.
    frame->Destroy();
    PumpEvents();
}
} // namespace
