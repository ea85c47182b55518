/*
 * Answers the dialogs that tests expect while noting how they were opened, and gives each GUI test
 * a new main frame over an empty node graph. Commands are sent as menu events and handled before
 * Command returns, so a test can check the result on its next line. Window creation and
 * destruction finish only when events run, which is why most steps end in PumpEvents. The node
 * graph is global, so it is reset both before and after each test.
 */
#include "GuiTestSupport.h"
#include "canvas/EditorGraph.h"

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "model/Node.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace
{
std::string Utf8(const wxString& text) { return text.utf8_string(); }
} // namespace

int ExpectMessageBox::OnInvoked(wxMessageDialog* dialog) const
{
    // The record is optional; without one the dialog is only answered.
    if (m_record != nullptr)
    {
        m_record->message = Utf8(dialog->GetMessage());
        m_record->caption = Utf8(dialog->GetTitle());
        m_record->style = dialog->GetMessageDialogStyle();
        m_record->parent = dialog->GetParent();
        ++m_record->shown;
    }
    return m_answer;
}

int ExpectFileDialog::OnInvoked(wxFileDialog* dialog) const
{
    if (m_record != nullptr)
    {
        m_record->message = Utf8(dialog->GetMessage());
        m_record->directory = Utf8(dialog->GetDirectory());
        m_record->wildcard = Utf8(dialog->GetWildcard());
        m_record->name = Utf8(dialog->GetName());
        m_record->style = dialog->GetWindowStyle();
        m_record->parentIsFrame = dynamic_cast<wxFrame*>(dialog->GetParent()) != nullptr;
        ++m_record->shown;
    }
    if (m_answer == wxID_OK)
    {
        const wxString path = wxString::FromUTF8(m_path);
        dialog->SetPath(path);
        wxStopWatch watch;
        // The native dialog may take the path only after handling events, so they are run until it
        // reads back, for 5 seconds at most; after that the check below fails instead of hanging.
        while (dialog->GetPath() != path && watch.Time() < 5000)
        {
            wxYield();
            wxMilliSleep(2);
        }
        EXPECT_EQ(Utf8(dialog->GetPath()), m_path) << "the file dialog did not take the path";
    }
    return m_answer;
}

SubstituteParentFrame::SubstituteParentFrame()
    : m_frame(
          new wxFrame(nullptr, wxID_ANY, "substitute parent", wxPoint(10, 10), wxSize(200, 100))),
      m_previousTop(wxTheApp->GetTopWindow())
{
    // wx tries the active window (the one holding the focus) before the top window.
    auto* focus = new wxButton(m_frame, wxID_ANY, "focus");
    m_frame->Show();
    wxTheApp->SetTopWindow(m_frame);
    PumpEvents();
    focus->SetFocus();
}

SubstituteParentFrame::~SubstituteParentFrame()
{
    // The old top window goes back first, so that wx does not keep pointing at a frame about to be
    // deleted.
    wxTheApp->SetTopWindow(m_previousTop);
    m_frame->Destroy();
    PumpEvents();
}

void PumpEvents()
{
    // Handling events can queue new ones and idle work, so several rounds are run; ProcessIdle
    // returns true while more idle work is wanted.
    for (int round = 0; round < 4; ++round)
    {
        wxYield();
        while (wxTheApp->ProcessIdle())
        {
        }
    }
}

void ResetNodeGraph()
{
    gNodeGraph.Clear();
    // Clear leaves the tag counter alone, so it is set back here to make each test's tags start at
    // 0.
    gNodeGraph.TagCount = 0;
}

void MainFrameTest::SetUp()
{
    ResetNodeGraph();
    m_frame = new MainFrame(kUntitledTitle, wxSize(1280, 700));
    m_frame->Show(true);
    PumpEvents();
}

void MainFrameTest::TearDown()
{
    if (m_frame != nullptr)
    {
        // Skip the quit question: tests destroy the frame directly.
        m_frame->Destroy();
        m_frame = nullptr;
    }
    PumpEvents();
    ResetNodeGraph();
}

void MainFrameTest::Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
}

void MainFrameTest::MakeWork()
{
    Node* head = gNodeGraph.CreateNode("Sequence");
    head->SetHead(true);
    head->SetPosition(wxPoint(10, 20));
    Node* leaf = gNodeGraph.CreateNode("Action");
    leaf->SetNodeText("Work");
    head->AddChild(leaf);
}

SpriteSheetPanel* MainFrameTest::Canvas() const { return gSpriteSheetPanel; }
ControlPanel* MainFrameTest::Panel() const { return gControlPanel; }
