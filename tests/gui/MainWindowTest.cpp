/*
 * Checks the main window from outside: what it shows at start, its menus, its layout, how it
 * quits, and whether shortcut keys reach it as menu commands. The tests work on the live window in
 * m_frame: they send it an event or call, let PumpEvents run the pending work, then read back
 * window state and the globals for the graph and the two panels. Quit dialogs are answered by
 * hooks, so none waits for a user. A test that destroys the frame must put a new one in m_frame or
 * set it to null before it ends.
 */
#include "GuiTestSupport.h"

#include "app/AppGlobals.h"
#include "app/ControlPanel.h"
#include "app/Ids.h"
#include "LogCapture.h"
#include "app/MainFrame.h"
#include "model/Node.h"
#include "canvas/SpriteSheetPanel.h"
#include "app/ToolBarPanel.h"

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

namespace
{
using MainWindowTest = MainFrameTest;

TEST_F(MainWindowTest, StartsUntitledCentredWithWelcomeText)
{
    EXPECT_EQ(m_frame->GetTitle(), "Kestrel Behavior Tree Project - untitled *");
    EXPECT_EQ(m_frame->GetSize(), wxSize(1280, 700));
    EXPECT_EQ(m_frame->GetName(), "frame");
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect window = m_frame->GetRect();
    // Half the free space should lie on either side: on a screen 1920 wide, a window 1280 wide
    // starts at x 320. The tolerance of 1 covers an odd remainder.
    EXPECT_NEAR(window.x, screen.x + (screen.width - window.width) / 2, 1);
    EXPECT_NEAR(window.y, screen.y + (screen.height - window.height) / 2, 1);

    wxStatusBar* status = m_frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), 1);
    EXPECT_EQ(status->GetName(), "status_line");
    EXPECT_EQ(status->GetStatusText(0), "Welcome to Kestrel Behavior Tree Editor!");
    EXPECT_EQ(m_frame->GetProjectPath(), "../Arborist");
}

TEST_F(MainWindowTest, StartsWithoutLoggingAnything)
{
    // The icon resource does not exist; its failed load must stay silent, at construction
    // and at the first idle, where the toolkit would show logged errors in a dialog.
    m_frame->Destroy();
    // Destroy() only queues a top-level window for deletion. Running the events here finishes
    // that, so the old frame's teardown cannot log into the period under test.
    PumpEvents();
    // The result is dropped on purpose: whatever was logged up to here does not belong to the new
    // frame.
    CapturingLog::TakeErrors();
    m_frame = new MainFrame(kUntitledTitle, wxSize(1280, 700));
    m_frame->Show(true);
    PumpEvents();
    EXPECT_EQ(CapturingLog::TakeErrors(), std::vector<std::string>());
}

TEST_F(MainWindowTest, MenusHaveTheirLabelsHelpAndAccelerators)
{
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Help");

    struct Item
    {
        int id;
        const char* label;
        const char* help;
        int flags;
        int key;
    };
    const Item fileItems[] = {
        {ID_NEW, "&New File...", "New File", wxACCEL_CTRL, 'N'},
        {ID_OPEN, "&Open...", "Open File", wxACCEL_CTRL, 'O'},
        {ID_SAVE, "&Save...", "Save File", wxACCEL_CTRL, 'S'},
        {ID_SAVE_AS, "&Save As...", "Save As File", wxACCEL_CTRL | wxACCEL_SHIFT, 'S'},
        {ID_EXPORT, "&Export As...", "Export XML", wxACCEL_CTRL, 'E'},
    };
    wxMenu* file = bar->GetMenu(0);
    // Five commands, a separator and the exit entry. This has to be an ASSERT, since the positions
    // up to 6 are dereferenced below.
    ASSERT_EQ(file->GetMenuItemCount(), 7u);
    for (size_t i = 0; i < std::size(fileItems); ++i)
    {
        const Item& expected = fileItems[i];
        wxMenuItem* item = file->FindItemByPosition(i);
        SCOPED_TRACE(expected.label);
        EXPECT_EQ(item->GetId(), expected.id);
        // The label carries its shortcut after a tab, so only the part before it is compared; the
        // shortcut is checked through GetAccel.
        EXPECT_EQ(item->GetItemLabel().BeforeFirst('\t'), expected.label);
        EXPECT_EQ(item->GetHelp(), expected.help);
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
        // GetAccel returns a new object that the caller owns, or null when the label names no
        // shortcut.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        ASSERT_TRUE(accel);
        EXPECT_EQ(accel->GetFlags(), expected.flags);
        EXPECT_EQ(accel->GetKeyCode(), expected.key);
    }
    EXPECT_TRUE(file->FindItemByPosition(5)->IsSeparator());
    wxMenuItem* exit = file->FindItemByPosition(6);
    EXPECT_EQ(exit->GetId(), wxID_EXIT);
    EXPECT_FALSE(exit->GetItemLabelText().empty()); // the toolkit's stock label

    wxMenu* help = bar->GetMenu(1);
    ASSERT_EQ(help->GetMenuItemCount(), 1u);
    wxMenuItem* about = help->FindItemByPosition(0);
    EXPECT_EQ(about->GetId(), ID_ABOUT);
    EXPECT_EQ(about->GetItemLabel(), "&About...");
    EXPECT_EQ(about->GetHelp(), "About");
}

TEST_F(MainWindowTest, LaysOutStripAboveSplitterWithPanelLeftAndCanvasRight)
{
    ToolBarPanel* strip = m_frame->GetToolBarPanel();
    wxSplitterWindow* splitter = m_frame->GetSplitter();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(strip->GetParent(), m_frame);
    EXPECT_EQ(splitter->GetParent(), m_frame);
    EXPECT_EQ(splitter->GetName(), "splitter");
    EXPECT_TRUE(splitter->HasFlag(wxSP_3D));
    EXPECT_TRUE(splitter->HasFlag(wxSP_LIVE_UPDATE));
    ASSERT_NE(gControlPanel, nullptr);
    ASSERT_NE(gSpriteSheetPanel, nullptr);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter->GetWindow1(), static_cast<wxWindow*>(gControlPanel));
    EXPECT_EQ(splitter->GetWindow2(), static_cast<wxWindow*>(gSpriteSheetPanel));
    EXPECT_EQ(splitter->GetMinimumPaneSize(), 0);
    // With gravity 0 a resize goes wholly to the right pane, and the left one keeps its width.
    EXPECT_EQ(splitter->GetSashGravity(), 0.0);

    const wxSize client = m_frame->GetClientSize();
    EXPECT_EQ(strip->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(strip->GetSize().x, client.x);
    // Together these checks leave neither gap nor overlap: with a strip 40 high in a client area
    // of 640, the splitter must start at 40 and be 600 high.
    EXPECT_EQ(splitter->GetPosition().y, strip->GetSize().y);
    EXPECT_EQ(splitter->GetPosition().y + splitter->GetSize().y, client.y);
}

TEST_F(MainWindowTest, SashSitsAtOneThirdOfClientHeightAndStaysOnResize)
{
    // The sash position is a distance from the left edge, yet it derives from the client height,
    // rounded down: 640 gives 213. It is computed before the resize, so the later checks compare
    // with the old height.
    const int expected = m_frame->GetClientSize().GetHeight() / 3;
    EXPECT_EQ(m_frame->GetSplitter()->GetSashPosition(), expected);

    m_frame->SetSize(wxSize(1000, 600));
    PumpEvents();
    EXPECT_EQ(m_frame->GetSplitter()->GetSashPosition(), expected);
    EXPECT_EQ(gControlPanel->GetSize().x, expected);
}

TEST_F(MainWindowTest, ExitAnsweredNoKeepsEverything)
{
    SubstituteParentFrame substitute;
    gNodeGraph.CreateNode("Selector");
    MessageBoxRecord quit;
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    // The event goes straight to the frame, without opening a menu. The hook answers the dialog
    // with No and fills the record checked below.
    wxTEST_DIALOG(m_frame->ProcessWindowEvent(exit), ExpectMessageBox(wxID_NO, &quit));
    PumpEvents();
    EXPECT_EQ(quit.message, "Are you sure to quit?");
    EXPECT_EQ(quit.caption, "Quitting..");
    EXPECT_TRUE(quit.style & wxYES_NO);
    EXPECT_TRUE(quit.style & wxNO_DEFAULT);
    EXPECT_TRUE(quit.style & wxICON_QUESTION);
    EXPECT_EQ(quit.parent, substitute.Window()) << "opened without a parent";
    EXPECT_FALSE(wxPendingDelete.Member(m_frame));
    EXPECT_TRUE(m_frame->IsShown());
    EXPECT_EQ(m_frame->GetTitle(), kUntitledTitle);
    EXPECT_EQ(gNodeGraph.Nodes.size(), 1u);
}

TEST_F(MainWindowTest, CloseAnsweredYesDestroysTheFrame)
{
    wxTEST_DIALOG(m_frame->Close(false), ExpectMessageBox(wxID_YES));
    // Must come before PumpEvents, which deletes the frame and leaves m_frame dangling.
    ASSERT_TRUE(wxPendingDelete.Member(m_frame));
    PumpEvents();
    m_frame = nullptr; // already gone
    EXPECT_EQ(gSpriteSheetPanel, nullptr);
    EXPECT_EQ(gControlPanel, nullptr);
}

/// Counts the wx assertions raised while it lives, instead of failing the test on them.
class AssertionCounter
{
public:
    // The handler is swapped first and the old one kept for the destructor. The count is shared,
    // so a second counter created while one lives would reset it.
    AssertionCounter() : m_previous(wxSetAssertHandler(&AssertionCounter::Count)) { s_count = 0; }
    ~AssertionCounter() { wxSetAssertHandler(m_previous); }
    AssertionCounter(const AssertionCounter&) = delete;
    AssertionCounter& operator=(const AssertionCounter&) = delete;
    int Raised() const { return s_count; }

private:
    // A wx assertion handler is a plain function pointer with no object attached, so this function
    // and its count are static.
    static void Count(const wxString&, int, const wxString&, const wxString&, const wxString&)
    {
        ++s_count;
    }
    static inline int s_count = 0;
    wxAssertHandler_t m_previous;
};

TEST_F(MainWindowTest, ForcedCloseAnsweredNoIsNotVetoed)
{
    // A forced close cannot be vetoed: GetVeto() stays false whatever the handler does, and
    // wx refuses a Veto() on it with an assertion. So an attempt to veto shows as an
    // assertion, and Close reports whether the close went through.
    gNodeGraph.CreateNode("Selector");
    MessageBoxRecord quit;
    bool closed = false;
    {
        // The inner block puts the previous handler back before the remaining checks run.
        AssertionCounter assertions;
        wxTEST_DIALOG(closed = m_frame->Close(true), ExpectMessageBox(wxID_NO, &quit));
        EXPECT_EQ(assertions.Raised(), 0) << "the handler tried to veto a forced close";
    }
    // Close returns true when the event was handled and not vetoed, so it is true here even though
    // the window stays open.
    EXPECT_TRUE(closed);
    EXPECT_EQ(quit.shown, 1);
    EXPECT_EQ(quit.message, "Are you sure to quit?");
    // Answered No, the handler does nothing further: the window stays as it was.
    PumpEvents();
    EXPECT_FALSE(wxPendingDelete.Member(m_frame));
    EXPECT_TRUE(m_frame->IsShown());
    EXPECT_EQ(gNodeGraph.Nodes.size(), 1u);
    EXPECT_NE(gSpriteSheetPanel, nullptr);
}

TEST_F(MainWindowTest, ForcedCloseAnsweredYesDestroysTheFrame)
{
    bool closed = false;
    wxTEST_DIALOG(closed = m_frame->Close(true), ExpectMessageBox(wxID_YES));
    EXPECT_TRUE(closed);
    ASSERT_TRUE(wxPendingDelete.Member(m_frame));
    PumpEvents();
    m_frame = nullptr; // already gone
    EXPECT_EQ(gSpriteSheetPanel, nullptr);
    EXPECT_EQ(gControlPanel, nullptr);
}
} // namespace

namespace
{
/// Counts the menu commands that reach the frame, whatever their source.
class CommandCounter : public wxEvtHandler
{
public:
    // Kept in order of arrival, so a missing, repeated or swapped command shows in the comparison.
    std::vector<int> ids;
    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MENU)
        {
            ids.push_back(event.GetId());
            return true; // swallow: no dialogs
        }
        // Other events must travel on, or the frame would stop reacting to anything while the
        // counter is pushed.
        return wxEvtHandler::ProcessEvent(event);
    }
};

TEST_F(MainWindowTest, KeyboardAcceleratorsFireTheMenuCommands)
{
    CommandCounter counter;
    // The counter lives on the stack and sees events before the frame does. It must be popped
    // before this function returns.
    m_frame->PushEventHandler(&counter);
    m_frame->Raise();
    // Simulated keys go to whichever window has the focus, so the frame is raised and the canvas
    // focused first.
    gSpriteSheetPanel->SetFocus();
    PumpEvents();

    wxUIActionSimulator keyboard;
    struct Shortcut
    {
        int key;
        int modifiers;
        int id;
    };
    const Shortcut shortcuts[] = {{'N', wxMOD_CONTROL, ID_NEW},
                                  {'O', wxMOD_CONTROL, ID_OPEN},
                                  {'S', wxMOD_CONTROL, ID_SAVE},
                                  {'S', wxMOD_CONTROL | wxMOD_SHIFT, ID_SAVE_AS},
                                  {'E', wxMOD_CONTROL, ID_EXPORT}};
    std::vector<int> expected;
    for (const Shortcut& shortcut : shortcuts)
    {
        keyboard.Char(shortcut.key, shortcut.modifiers);
        expected.push_back(shortcut.id);
        // Key presses arrive asynchronously, so each gets up to 3 seconds. Once one is lost the
        // list stays short and later waits run out too, about 15 seconds at worst for the five.
        wxStopWatch watch;
        while (counter.ids.size() < expected.size() && watch.Time() < 3000)
            PumpEvents();
    }
    m_frame->PopEventHandler();
    EXPECT_EQ(counter.ids, expected);
}
} // namespace
