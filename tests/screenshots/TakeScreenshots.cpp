// Makes the README's pictures from the real main window, driven the way a user drives it:
// File > Open loads the project, a real click selects a node, the G key shows the grid, a
// real band drag is captured half way, and File > Export As is refused with a message box
// that is captured while it is open. Every picture is the frame's area of the screen, read
// with ImageMagick's `import` once three shots in a row agree (GTK paints asynchronously).
//
// Usage: kestrel_screenshots PROJECT OUTDIR   (on an X display of its own: scripts/screenshots)
// Writes OUTDIR/tree.png, OUTDIR/band-selection.png and OUTDIR/export-refused.png.
#include "app/AppGlobals.h"
#include "canvas/CanvasProbe.h"
#include "app/Ids.h"
#include "app/MainFrame.h"
#include "model/Node.h"
#include "PanelTestSupport.h"
#include "canvas/SpriteSheetPanel.h"
#include "files/XmlExport.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
/// The frame's size for the pictures: small enough to read in a README, large enough for
/// the whole tree.
const wxSize kFrameSize(1000, 600);
/// Milliseconds between shots while waiting for the screen to settle, and the most shots.
const int kShotInterval = 20;
const int kMaxShots = 250;

class ShotApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

void Fail(const std::string& what) { throw std::runtime_error(what); }

void PumpEvents()
{
    for (int round = 0; round < 4; ++round)
    {
        wxYield();
        while (wxTheApp->ProcessIdle())
        {
        }
    }
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Runs a program with its arguments and waits for it; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Shots of one area of the screen until three in a row agree, each different from `before`
/// when that is given (the screen before a dialog opened).
class SettledShot
{
public:
    SettledShot(const wxRect& area, const std::string& scratch, const std::string& before = {})
        : m_area(area), m_scratch(scratch), m_before(before)
    {
    }

    /// Takes one shot; true once the screen has settled.
    bool Step()
    {
        const std::string geometry = std::to_string(m_area.width) + "x" +
                                     std::to_string(m_area.height) + "+" +
                                     std::to_string(m_area.x) + "+" + std::to_string(m_area.y);
        if (!RunProgram({"import", "-window", "root", "-crop", geometry, "+repage", "-depth", "8",
                         "ppm:" + m_scratch}))
            Fail("`import -window root` failed (is ImageMagick installed?)");
        const std::string shot = ReadBytes(m_scratch);
        m_agreeing = !shot.empty() && shot == m_last && shot != m_before ? m_agreeing + 1 : 0;
        m_last = shot;
        const bool settled = m_agreeing >= 2;
        if (++m_shots > kMaxShots && !settled)
            Fail("the screen did not settle");
        return settled;
    }

    /// The last shot, as a PPM file's bytes.
    const std::string& Pixels() const { return m_last; }

    void SavePng(const std::string& path) const
    {
        wxMemoryInputStream in(m_last.data(), m_last.size());
        wxImage image;
        if (!image.LoadFile(in, wxBITMAP_TYPE_PNM) || !image.SaveFile(path, wxBITMAP_TYPE_PNG))
            Fail("cannot write " + path);
        std::printf("wrote %s (%d x %d)\n", path.c_str(), image.GetWidth(), image.GetHeight());
    }

private:
    wxRect m_area;
    std::string m_scratch;
    std::string m_before;
    std::string m_last;
    int m_agreeing = 0; ///< how many shots in a row have repeated the one before
    int m_shots = 0;
};

/// Repaints the canvas and waits until it has painted and the frame's area of the screen has
/// settled; saves it as `png` unless that is empty.
std::string CaptureFrame(wxFrame* frame, PaintCounter& canvasPaints, const std::string& scratch,
                         const std::string& png = {})
{
    if (!canvasPaints.Settle())
        Fail("the canvas did not repaint");
    SettledShot shot(frame->GetScreenRect(), scratch);
    do
    {
        PumpEvents();
        wxMilliSleep(kShotInterval);
    } while (!shot.Step());
    if (!png.empty())
        shot.SavePng(png);
    return shot.Pixels();
}

/// Captures a dialog that is open over the frame, from inside its modal loop, then closes it
/// with the Return key as a user would.
class OpenDialogCapture : public wxTimer
{
public:
    OpenDialogCapture(const wxRect& area, const std::string& scratch, const std::string& before,
                      const std::string& png)
        : m_shot(area, scratch, before), m_png(png)
    {
    }

    void Notify() override
    {
        try
        {
            if (!m_shot.Step())
            {
                // One shot at a time: a timer that is always due would keep GTK from
                // drawing the dialog, which it does at a lower priority.
                StartOnce(kShotInterval);
                return;
            }
            m_shot.SavePng(m_png);
        }
        catch (const std::exception& error)
        {
            m_error = error.what();
        }
        m_done = true;
        wxUIActionSimulator().Char(WXK_RETURN);
    }

    bool m_done = false;
    std::string m_error;

private:
    SettledShot m_shot;
    std::string m_png;
};

/// Answers the dialogs the session expects, in order; any other dialog is an error.
class ScriptedDialogs : public wxModalDialogHook
{
public:
    enum class Answer
    {
        Yes,         ///< a message box answered Yes without being shown
        ChooseFile,  ///< a file dialog answered with `path` without being shown
        ShowAndShoot ///< a message box really shown, captured and closed
    };
    struct Step
    {
        Answer answer;
        std::string caption; ///< expected title of a message box
        std::string path;    ///< the chosen file, or the picture to write
    };

    void Expect(const Step& step) { m_steps.push_back(step); }
    bool AllSeen() const { return m_steps.empty(); }

    // Set before the dialog that is really shown opens.
    wxRect m_shotArea;
    std::string m_scratch;
    std::string m_screenBefore;
    OpenDialogCapture* m_capture = nullptr;
    std::string m_error;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (m_steps.empty())
        {
            m_error = "unexpected dialog \"" + dialog->GetTitle().utf8_string() + "\"";
            return wxID_CANCEL;
        }
        const Step step = m_steps.front();
        m_steps.pop_front();
        if (step.answer == Answer::ChooseFile)
            return ChooseFile(dialog, step.path);

        if (dynamic_cast<wxMessageDialog*>(dialog) == nullptr ||
            dialog->GetTitle().utf8_string() != step.caption)
        {
            m_error = "expected the message box \"" + step.caption + "\", got \"" +
                      dialog->GetTitle().utf8_string() + "\"";
            return wxID_CANCEL;
        }
        if (step.answer == Answer::Yes)
            return wxID_YES;
        m_capture = new OpenDialogCapture(m_shotArea, m_scratch, m_screenBefore, step.path);
        m_capture->StartOnce(kShotInterval);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    int ChooseFile(wxDialog* dialog, const std::string& path)
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (files == nullptr)
        {
            m_error = "expected a file dialog, got \"" + dialog->GetTitle().utf8_string() + "\"";
            return wxID_CANCEL;
        }
        // GTK takes the path asynchronously.
        const wxString wanted = wxString::FromUTF8(path);
        files->SetPath(wanted);
        for (int round = 0; round < 2500 && files->GetPath() != wanted; ++round)
        {
            wxYield();
            wxMilliSleep(2);
        }
        if (files->GetPath() != wanted)
            m_error = "the file dialog did not take the path " + path;
        return wxID_OK;
    }

    std::deque<Step> m_steps;
};

Node* NodeLabelled(const std::string& label)
{
    for (const auto& node : gNodeGraph.Nodes)
        if (!node->IsDeleted() && node->NodeText() == label)
            return node.get();
    Fail("the project has no node labelled " + label);
    return nullptr;
}

class Session
{
public:
    Session(const std::string& project, const std::string& outDir)
        : m_project(project), m_outDir(outDir), m_scratch(outDir + "/.shot.ppm")
    {
        m_dialogs.Register();
    }
    ~Session()
    {
        m_dialogs.Unregister();
        m_paints.reset();
        std::remove(m_scratch.c_str());
        if (m_frame != nullptr)
            m_frame->Destroy(); // no quit question
        PumpEvents();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run()
    {
        m_frame = new MainFrame(kUntitledTitle, kFrameSize);
        m_frame->Show(true);
        m_frame->Raise();
        PumpEvents();
        m_canvas = gSpriteSheetPanel;
        m_paints = std::make_unique<PaintCounter>(m_canvas);

        Open();
        ShootTree();
        ShootBand();
        ShootExportRefusal();
    }

private:
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        PumpEvents();
        CheckDialogs();
    }

    void CheckDialogs()
    {
        if (!m_dialogs.m_error.empty())
            Fail(m_dialogs.m_error);
        if (!m_dialogs.AllSeen())
            Fail("an expected dialog did not open");
    }

    void Open()
    {
        m_dialogs.Expect({ScriptedDialogs::Answer::Yes, "Please confirm", ""});
        m_dialogs.Expect({ScriptedDialogs::Answer::ChooseFile, "", m_project});
        Command(ID_OPEN);
        if (m_frame->GetProjectPath().utf8_string() != m_project)
            Fail("the project did not load: " + m_project);
        Settle();
    }

    /// Repaints until every node has been drawn at its real size.
    void Settle()
    {
        for (int round = 0; round < 3; ++round)
        {
            m_canvas->Refresh();
            m_canvas->Update();
            PumpEvents();
        }
    }

    wxPoint Screen(const wxPoint& client) const { return m_canvas->ClientToScreen(client); }
    wxPoint BodyCentre(const Node* node) const
    {
        return BodyRect(*node, m_canvas->m_panOffset).GetPosition() + node->HalfExtent() / 2;
    }

    void MoveTo(const wxPoint& client)
    {
        m_input.MouseMove(Screen(client));
        PumpEvents();
    }

    void ShootTree()
    {
        // A real click on a body selects that node.
        Node* selected = NodeLabelled("Engage");
        MoveTo(BodyCentre(selected));
        m_input.MouseClick();
        PumpEvents();
        if (!selected->IsSelected() || m_canvas->m_currentNode != selected)
            Fail("the click did not select the node");

        // G, with the pointer over the canvas, shows the grid.
        MoveTo(wxPoint(m_canvas->GetClientSize().x - 20, 20));
        m_input.Char('G');
        PumpEvents();
        if (!CanvasProbe(*m_canvas).m_showGrid)
            Fail("the G key did not show the grid");
        CaptureFrame(m_frame, *m_paints, m_scratch, m_outDir + "/tree.png");

        m_input.Char('G');
        PumpEvents();
        if (CanvasProbe(*m_canvas).m_showGrid)
            Fail("the G key did not hide the grid");
    }

    void ShootBand()
    {
        // From empty canvas left of the tree, half way across the head and its first child.
        const Node* head = NodeLabelled("Guard");
        const Node* child = NodeLabelled("Engage");
        const wxRect headBody = BodyRect(*head, m_canvas->m_panOffset);
        const wxRect childBody = BodyRect(*child, m_canvas->m_panOffset);
        const wxPoint from(childBody.GetLeft() - 60, headBody.GetTop() + headBody.height / 3);
        const wxPoint to(headBody.GetLeft() + headBody.width / 2,
                         childBody.GetTop() + childBody.height / 2);

        MoveTo(from);
        m_input.MouseDown();
        PumpEvents();
        for (int step = 1; step <= 4; ++step)
            MoveTo(from + (to - from) * step / 4);
        if (!CanvasProbe(*m_canvas).m_bandSelecting || CanvasProbe(*m_canvas).m_dragEnd != to)
            Fail("the drag did not draw a band");
        CaptureFrame(m_frame, *m_paints, m_scratch, m_outDir + "/band-selection.png");
        m_input.MouseUp();
        PumpEvents();
        Settle();
    }

    void ShootExportRefusal()
    {
        // A click on empty canvas clears the selection, so that the red shows only the
        // unlinked node the refusal is about.
        MoveTo(wxPoint(m_canvas->GetClientSize().x - 20, 20));
        m_input.MouseClick();
        PumpEvents();
        for (const auto& node : gNodeGraph.Nodes)
            if (node->IsSelected())
                Fail("the click on empty canvas left a node selected");
        const std::string before = CaptureFrame(m_frame, *m_paints, m_scratch);

        char folder[] = "/tmp/kestrel-shots-XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            Fail("cannot make a temporary folder");
        const std::string exportPath = std::string(folder) + "/tree.xml";

        m_dialogs.m_shotArea = m_frame->GetScreenRect();
        m_dialogs.m_scratch = m_scratch;
        m_dialogs.m_screenBefore = before;
        m_dialogs.Expect({ScriptedDialogs::Answer::ChooseFile, "", exportPath});
        m_dialogs.Expect({ScriptedDialogs::Answer::ShowAndShoot, kExportErrorCaption,
                          m_outDir + "/export-refused.png"});
        Command(ID_EXPORT);
        ::rmdir(folder);

        OpenDialogCapture* capture = m_dialogs.m_capture;
        m_dialogs.m_capture = nullptr;
        if (capture == nullptr)
            Fail("the export was not refused");
        const bool done = capture->m_done;
        const std::string error = capture->m_error;
        delete capture;
        if (!error.empty())
            Fail(error);
        if (!done)
            Fail("the refusal closed before it was captured");
    }

    std::string m_project;
    std::string m_outDir;
    std::string m_scratch;
    MainFrame* m_frame = nullptr;
    SpriteSheetPanel* m_canvas = nullptr;
    std::unique_ptr<PaintCounter> m_paints;
    ScriptedDialogs m_dialogs;
    wxUIActionSimulator m_input;
};

void AssertToError(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& message)
{
    std::fprintf(stderr, "wx assertion %s failed in %s (%s:%d): %s\n", cond.utf8_string().c_str(),
                 func.utf8_string().c_str(), file.utf8_string().c_str(), line,
                 message.utf8_string().c_str());
    std::exit(1);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s PROJECT OUTDIR\n", argv[0]);
        return 2;
    }
    // The file dialog takes absolute paths only.
    char* project = ::realpath(argv[1], nullptr);
    char* outDir = ::realpath(argv[2], nullptr);
    if (project == nullptr || outDir == nullptr)
    {
        std::fprintf(stderr, "screenshots: no such file or folder: %s\n",
                     project == nullptr ? argv[1] : argv[2]);
        std::free(project);
        std::free(outDir);
        return 2;
    }

    // Node texts pass through the C library's locale; choose UTF-8 whatever the environment.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    wxApp::SetInstance(new ShotApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv))
    {
        std::fprintf(stderr, "cannot start wxWidgets: is there a display (DISPLAY)?\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(AssertToError);
    wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();

    int result = 0;
    try
    {
        Session session(project, outDir);
        session.Run();
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "screenshots: %s\n", error.what());
        result = 1;
    }
    wxEntryCleanup();
    std::free(project);
    std::free(outDir);
    return result;
}
