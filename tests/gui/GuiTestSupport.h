// Shared helpers for the GUI tests: a testing hook that turns unmet or unexpected dialogs
// into test failures, expectations that record what a dialog showed, event pumping, and a
// fixture that builds the real main window.
#ifndef KESTREL_GUITESTSUPPORT_H
#define KESTREL_GUITESTSUPPORT_H

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "TestFiles.h"

#include <filesystem>
#include <string>

class MainFrame;
class SpriteSheetPanel;
class ControlPanel;

/// Reports dialog expectation failures through GoogleTest and dismisses unexpected dialogs
/// instead of showing them (which would hang a headless run).
class GTestModalHook : public wxTestingModalHook
{
public:
    GTestModalHook(const char* file, int line, const char* func)
        : wxTestingModalHook(file, line, func), m_file(file), m_line(line)
    {
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        const int answer = wxTestingModalHook::Enter(dialog);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }
    void ReportFailure(const wxString& message) override
    {
        ADD_FAILURE_AT(m_file ? m_file : __FILE__, m_line) << message.utf8_string();
    }

private:
    const char* m_file;
    int m_line;
};

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook

/// What a message box showed.
struct MessageBoxRecord
{
    std::string message;
    std::string caption;
    long style = 0;
    /// The box's parent once wx has made it. wx gives a box opened without a parent the active
    /// window or the application's top window instead; see SubstituteParentFrame.
    const wxWindow* parent = nullptr;
    int shown = 0;
};

/// While it lives, a second frame is the application's top window and holds the focus, so
/// that wx gives it to every message box opened without a parent. A box whose recorded parent
/// is the main frame was then opened over the main frame, and a box whose parent is this one
/// was opened without a parent.
class SubstituteParentFrame
{
public:
    SubstituteParentFrame();
    ~SubstituteParentFrame();
    SubstituteParentFrame(const SubstituteParentFrame&) = delete;
    SubstituteParentFrame& operator=(const SubstituteParentFrame&) = delete;
    const wxWindow* Window() const { return m_frame; }

private:
    wxFrame* m_frame;
    wxWindow* m_previousTop;
};

/// Answers a wxMessageBox/wxMessageDialog with `answer` and records what it showed.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox>
{
public:
    explicit ExpectMessageBox(int answer, MessageBoxRecord* record = nullptr)
        : m_answer(answer), m_record(record)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override;

private:
    int m_answer;
    MessageBoxRecord* m_record;
};

/// What a file dialog showed.
struct FileDialogRecord
{
    std::string message;
    std::string directory;
    std::string wildcard;
    std::string name;
    long style = 0;
    bool parentIsFrame = false;
    int shown = 0;
};

/// Answers a wxFileDialog with `path` and `answer`. GTK applies SetPath asynchronously, so
/// this waits until the dialog reports the path back.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog>
{
public:
    explicit ExpectFileDialog(const std::string& path, int answer = wxID_OK,
                              FileDialogRecord* record = nullptr)
        : m_path(path), m_answer(answer), m_record(record)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override;

private:
    std::string m_path;
    int m_answer;
    FileDialogRecord* m_record;
};

/// Answers a file dialog with `path`, then deletes `victim` before the command goes on, so
/// that the command meets a file or folder that vanished after it was chosen.
class ExpectFileDialogThenRemove : public ExpectFileDialog
{
public:
    ExpectFileDialogThenRemove(const std::string& path, const std::string& victim)
        : ExpectFileDialog(path), m_victim(victim)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        const int answer = ExpectFileDialog::OnInvoked(dialog);
        std::filesystem::remove_all(m_victim);
        return answer;
    }

private:
    std::string m_victim;
};

/// Processes pending events and idle handlers until nothing is left to do.
void PumpEvents();

/// A fresh, empty process-wide graph (tags from 0) and a real, shown main window.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Sends the menu command `id` to the frame, as the menu does.
    void Command(int id);
    /// A small graph standing for the user's unsaved work: a head Sequence with one Action,
    /// labelled "Work".
    void MakeWork();

    MainFrame* m_frame = nullptr;
    SpriteSheetPanel* Canvas() const;
    ControlPanel* Panel() const;
};

/// Resets the process-wide graph to its start-up state: no nodes, TagCount 0.
void ResetNodeGraph();

#endif
