// The real editor window under load: how long after confirming Open of a project of piled
// nodes the window answers, how long a drag step, a band's motion and a pan take with a parent
// of 50,000 children in view, how long that project's Open takes until the first frame, and
// the peak memory of opening and first painting 1,000,000 spread nodes. Each time runs until
// the X server has done what the editor asked of it, and beside it stands the processor time
// of the editor and of the X server (an Xvfb: KESTREL_X_SERVER_PID, or the Xvfb started by the
// same parent, as tests/gui/run-headless and xvfb-run do). Prints figures; it judges nothing.
// Needs a display (tests/gui/run-headless or xvfb-run):
//   tests/gui/run-headless build/bench/WindowBench [open-piled|drag-wide|open-fan|peak <nodes>]
// Without arguments it runs the first three; "peak" writes its project in a child process
// first, so that only the editor's own memory counts.
#include "app/AppGlobals.h"
#include "app/Ids.h"
#include "app/MainFrame.h"
#include "model/Node.h"
#include "files/ProjectWriter.h"
#include "canvas/SpriteSheetPanel.h"
#include "text/TextConv.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Processor time, user and system, of process `pid` ("self" for this one) in ms; -1 when it
/// cannot be read.
double ProcessorMs(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name, in parentheses, may hold spaces; the fields after it do not.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) // utime, stime
            ticks += std::stod(field);
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// The X server's process id as text, or "" when it is not found.
std::string FindXServer()
{
    if (const char* given = std::getenv("KESTREL_X_SERVER_PID"))
        return given;
    const std::string parent = std::to_string(getppid());
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return "";
    std::string found;
    while (const dirent* entry = readdir(proc))
    {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in("/proc/" + pid + "/stat");
        std::string line;
        std::getline(in, line);
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream after(line.substr(close + 1));
        std::string state, ppid;
        after >> state >> ppid;
        if (line.substr(open + 1, close - open - 1) == "Xvfb" && ppid == parent)
            found = pid;
    }
    closedir(proc);
    return found;
}

std::string gXServer;

/// Waits until the X server has handled every request sent so far: asking where the pointer
/// is needs its answer, and the server handles one client's requests in order.
void SyncWithXServer() { wxGetMousePosition(); }

/// Processor time of the editor and of the X server, from construction to Stop.
class ProcessorClock
{
public:
    ProcessorClock() : m_editor(ProcessorMs("self")), m_server(ServerMs()) {}
    void Stop()
    {
        SyncWithXServer();
        m_editor = ProcessorMs("self") - m_editor;
        m_server = gXServer.empty() ? -1 : ServerMs() - m_server;
    }
    /// "editor E ms, X server S ms" per `count` repetitions.
    std::string Text(int count = 1) const
    {
        char text[160];
        if (m_server < 0)
            std::snprintf(text, sizeof text, "editor %.0f ms, X server not found",
                          m_editor / count);
        else
            std::snprintf(text, sizeof text, "editor %.0f ms + X server %.0f ms = %.0f ms",
                          m_editor / count, m_server / count, (m_editor + m_server) / count);
        return text;
    }

private:
    static double ServerMs() { return gXServer.empty() ? -1 : ProcessorMs(gXServer); }
    double m_editor;
    double m_server;
};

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

/// Answers the Open dialog with a path once GTK has taken it (it applies SetPath later),
/// and notes when the answer was given.
class AnswerFileDialog : public wxExpectModalBase<wxFileDialog, AnswerFileDialog>
{
public:
    AnswerFileDialog(const std::string& path, Clock::time_point* answered)
        : m_path(path), m_answered(answered)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        const wxString path = wxString::FromUTF8(m_path);
        dialog->SetPath(path);
        for (int i = 0; i < 2500 && dialog->GetPath() != path; ++i)
        {
            wxYield();
            wxMilliSleep(2);
        }
        *m_answered = Clock::now();
        return wxID_OK;
    }

private:
    std::string m_path;
    Clock::time_point* m_answered;
};

/// Opens `path` through File > Open, confirming both dialogs, and returns the time from the
/// answer of the file dialog until the window has painted the project and is idle again.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// The peak after the load, before the first paint, of the last OpenThroughTheMenu.
long gPeakBeforePaint = 0;

double OpenThroughTheMenu(MainFrame* frame, const std::string& path)
{
    Clock::time_point answered;
    wxCommandEvent open(wxEVT_MENU, ID_OPEN);
    wxTEST_DIALOG(frame->ProcessWindowEvent(open), wxExpectModal<wxMessageDialog>(wxYES),
                  AnswerFileDialog(path, &answered));
    gPeakBeforePaint = PeakKilobytes();
    gSpriteSheetPanel->Update(); // the paint that Open asked for
    PumpEvents();
    SyncWithXServer();
    return MsSince(answered);
}

void WriteProject(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    SaveProjectJson(out, gNodeGraph);
}

/// 100,000 nodes as 2,500 copies of a 40-node tree piled on 40 spots of the view, each with a
/// label of its own, as a generator might leave them.
void BuildPiled()
{
    gNodeGraph.Clear();
    constexpr int kSpots = 40;
    for (int copy = 0; copy < 2500; ++copy)
        for (int k = 0; k < kSpots; ++k)
        {
            const int i = copy * kSpots + k;
            Node* node = gNodeGraph.CreateNode(3 * k + 1 >= kSpots ? "Action" : "Selector");
            node->SetNodeText("Action [" + std::to_string(i) + "]");
            node->SetPosition(wxPoint(10 + (k % 8) * 128, 25 + (k / 8) * 115));
            if (k > 0)
                gNodeGraph.Nodes[static_cast<size_t>(copy * kSpots + (k - 1) / 3)]->AddChild(node);
        }
    gNodeGraph.Nodes[0]->SetHead(true);
}

/// `count` nodes on a square grid, each the child of the node above it, the top row a chain.
void BuildSpread(int count)
{
    gNodeGraph.Clear();
    int columns = 1;
    while (columns * columns < count)
        ++columns;
    for (int i = 0; i < count; ++i)
    {
        Node* node = gNodeGraph.CreateNode(i % 2 ? "Sequence" : "Selector");
        node->SetNodeText("n" + std::to_string(i % 1000));
        node->SetPosition(wxPoint((i % columns) * 130, (i / columns) * 160));
        const int parent = i >= columns ? i - columns : i - 1;
        if (parent >= 0)
            gNodeGraph.Nodes[static_cast<size_t>(parent)]->AddChild(node);
    }
    gNodeGraph.Nodes[0]->SetHead(true);
}

/// Writes the graph `build` makes as a project, empties the graph and opens the file through
/// the menu; prints `what` with the time until the window has painted it and the processor
/// time of both processes.
void TimeOpen(MainFrame* frame, void (*build)(), const char* what)
{
    const std::string path = "/tmp/kestrel-windowbench-" + std::to_string(getpid()) + ".json";
    build();
    WriteProject(path);
    gNodeGraph.Clear();
    gSpriteSheetPanel->m_panOffset = wxPoint(0, 0);
    PumpEvents();
    ProcessorClock clock;
    const double ms = OpenThroughTheMenu(frame, path);
    clock.Stop();
    std::printf("%s: %.0f ms; processor: %s\n", what, ms, clock.Text().c_str());
    std::remove(path.c_str());
}

void OpenPiled(MainFrame* frame)
{
    TimeOpen(frame, BuildPiled,
             "Open of 100,000 piled nodes, distinct labels: window answers after (goal: within "
             "4000 ms)");
    const auto start = Clock::now();
    gSpriteSheetPanel->Refresh();
    gSpriteSheetPanel->Update();
    std::printf("  a repaint after it: %.1f ms; drew %zu nodes, %zu links\n", MsSince(start),
                gSpriteSheetPanel->LastPaint().nodes, gSpriteSheetPanel->LastPaint().links);
}

/// A median step's time and the processor time of a step.
struct StepCost
{
    double medianMs = 0;
    ProcessorClock processor;
};

void PrintStep(const char* what, const StepCost& cost, int steps)
{
    std::printf("  %s: %.1f ms (processor a step: %s)\n", what, cost.medianMs,
                cost.processor.Text(steps).c_str());
}

/// Sends the mouse event `type` at `at` to the canvas, with the left or the middle button
/// held as `button` says (0 none, 1 left, 2 middle).
void SendMouse(wxEventType type, const wxPoint& at, int button)
{
    SpriteSheetPanel* canvas = gSpriteSheetPanel;
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.m_leftDown = button == 1;
    event.m_middleDown = button == 2;
    event.SetEventObject(canvas);
    canvas->HandleWindowEvent(event);
}

/// Presses `button` at `press`, moves it in `steps` motions by `offset(step)` and lets go;
/// the median motion, each until the window has painted what it asked for and the X server
/// has drawn it.
StepCost MouseSteps(const wxPoint& press, int button, int steps, wxPoint (*offset)(int step))
{
    SpriteSheetPanel* canvas = gSpriteSheetPanel;
    const wxEventType down = button == 1 ? wxEVT_LEFT_DOWN : wxEVT_MIDDLE_DOWN;
    const wxEventType up = button == 1 ? wxEVT_LEFT_UP : wxEVT_MIDDLE_UP;
    SendMouse(down, press, button);
    canvas->Update();
    SyncWithXServer();
    StepCost cost;
    std::vector<double> times;
    for (int step = 1; step <= steps; ++step)
    {
        const auto start = Clock::now();
        SendMouse(wxEVT_MOTION, press + offset(step), button);
        canvas->Update();
        SyncWithXServer();
        times.push_back(MsSince(start));
    }
    cost.processor.Stop();
    SendMouse(up, press + offset(steps), 0);
    canvas->Update();
    SyncWithXServer();
    std::sort(times.begin(), times.end());
    cost.medianMs = times[times.size() / 2];
    return cost;
}

wxPoint DragOffset(int step) { return wxPoint(step % 40, step % 25); }

/// One parent with 50,000 children in rows below it, the parent in view; drags `dragged` by
/// the mouse in steps and reports the median step (motion event and its repaint).
StepCost DragSteps(Node* dragged, int steps)
{
    const wxPoint press =
        BodyRect(*dragged, gSpriteSheetPanel->m_panOffset).GetPosition() + wxPoint(30, 30);
    return MouseSteps(press, 1, steps, DragOffset);
}

/// One parent with 50,000 children in rows below it, the parent at (100, 40), and two nodes
/// linked to nothing beside it: one clear of the fan's links, which leave the parent's bottom
/// connector at y = 107, one over them.
void BuildFan()
{
    gNodeGraph.Clear();
    for (int i = 0; i <= 50000; ++i)
    {
        Node* node = gNodeGraph.CreateNode(i == 0 ? "Selector" : "Action");
        node->SetPosition(i == 0 ? wxPoint(100, 40)
                                 : wxPoint(((i - 1) % 400) * 180, ((i - 1) / 400) * 130 + 240));
        if (i > 0)
            gNodeGraph.Nodes[0]->AddChild(node);
    }
    gNodeGraph.Nodes[0]->SetHead(true);
    gNodeGraph.CreateNode("Selector")->SetPosition(wxPoint(600, -30));
    gNodeGraph.CreateNode("Selector")->SetPosition(wxPoint(800, 40));
}

wxPoint BandOffset(int step) { return wxPoint(40 + step % 40, 30 + step % 25); }
wxPoint PanOffset(int step) { return wxPoint(step % 2 ? -10 : 0, 0); }

void DragWide()
{
    BuildFan();
    for (const auto& node : gNodeGraph.Nodes)
        node->DragOrigin = node->Position();
    Node* clear = gNodeGraph.Nodes[50001].get();
    Node* other = gNodeGraph.Nodes[50002].get();
    gSpriteSheetPanel->m_panOffset = wxPoint(0, 0);
    gSpriteSheetPanel->Refresh();
    gSpriteSheetPanel->Update();
    SyncWithXServer();
    constexpr int kSteps = 9;
    std::printf("With a 50,000-child parent in view (median of %d steps, each until the X server "
                "has drawn it):\n",
                kSteps);
    // A band from empty canvas right of the parent, over the fan's links.
    PrintStep("a motion of a band selection over the fan's links",
              MouseSteps(wxPoint(400, 150), 1, kSteps, BandOffset), kSteps);
    PrintStep("a drag step of a node linked to nothing, clear of the fan's links",
              DragSteps(clear, kSteps), kSteps);
    PrintStep("a drag step of a node linked to nothing, over the fan's links",
              DragSteps(other, kSteps), kSteps);
    PrintStep("a drag step of a child (goal: within 3 s with the X server's time)",
              DragSteps(gNodeGraph.Nodes[1].get(), kSteps), kSteps);
    PrintStep("a drag step of the parent (its links red)",
              DragSteps(gNodeGraph.Nodes[0].get(), kSteps), kSteps);
    PrintStep("a 10-px pan (goal: within 0.6 s with the X server's time)",
              MouseSteps(wxPoint(600, 200), 2, kSteps, PanOffset), kSteps);

    // The 100 nodes of a spread project in view, for comparison.
    BuildSpread(100);
    for (const auto& node : gNodeGraph.Nodes)
        node->DragOrigin = node->Position();
    gSpriteSheetPanel->Refresh();
    gSpriteSheetPanel->Update();
    PrintStep("for comparison, a drag step in a 100-node project",
              DragSteps(gNodeGraph.Nodes[0].get(), kSteps), kSteps);
}

/// Open of the 50,000-child fan through File > Open, until its first frame is drawn.
void OpenFan(MainFrame* frame)
{
    TimeOpen(frame, BuildFan,
             "Open of the 50,000-child parent, until the first frame is drawn (goal: within 5 s "
             "with the X server's time)");
}

void Peak(MainFrame* frame, int count, const std::string& path)
{
    PumpEvents();
    const long before = PeakKilobytes();
    const double ms = OpenThroughTheMenu(frame, path);
    std::printf("Open and first paint of %d spread nodes: peak %.0f MB for the whole editor "
                "(%.0f MB before Open, %.0f MB after the load; goal: under 800 MB), %.0f ms\n",
                count, static_cast<double>(PeakKilobytes()) / 1024.0, static_cast<double>(before) / 1024.0,
                static_cast<double>(gPeakBeforePaint) / 1024.0, ms);
}

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write-spread" && argc > 3)
    {
        // Run as a child of "peak": builds and writes the project, then exits.
        BuildSpread(std::atoi(argv[2]));
        WriteProject(argv[3]);
        gNodeGraph.Clear();
        return 0;
    }
    std::string peakPath;
    int peakCount = 0;
    if (mode == "peak")
    {
        peakCount = argc > 2 ? std::atoi(argv[2]) : 1000000;
        peakPath = "/tmp/kestrel-windowbench-spread-" + std::to_string(getpid()) + ".json";
        const std::string command =
            std::string(argv[0]) + " write-spread " + std::to_string(peakCount) + " " + peakPath;
        if (std::system(command.c_str()) != 0)
            return 1;
    }

    UseUserTextLocale();
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start wxWidgets: is there a display (DISPLAY)?\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    auto* frame = new MainFrame(kUntitledTitle, wxSize(1280, 700));
    frame->Show(true);
    PumpEvents();
    gXServer = FindXServer();
    std::printf("canvas client size %d x %d; X server %s\n", gSpriteSheetPanel->GetClientSize().x,
                gSpriteSheetPanel->GetClientSize().y,
                gXServer.empty() ? "not found" : ("process " + gXServer).c_str());

    if (mode == "peak")
    {
        Peak(frame, peakCount, peakPath);
        std::remove(peakPath.c_str());
    }
    if (mode.empty() || mode == "open-piled")
        OpenPiled(frame);
    if (mode.empty() || mode == "drag-wide")
        DragWide();
    if (mode.empty() || mode == "open-fan")
        OpenFan(frame);

    // Leave without the quit question: empty the graph and destroy the frame directly.
    gNodeGraph.Clear();
    frame->Destroy();
    PumpEvents();
    wxEntryCleanup();
    return 0;
}
