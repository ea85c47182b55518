// The real editor window under load: how long after confirming Open of a project of piled
// nodes the window answers, how long a drag step takes with a parent of 50,000 children in
// view, and the peak memory of opening and first painting 1,000,000 spread nodes. Prints
// figures; it judges nothing. Needs a display (tests/gui/run-headless or xvfb-run):
//   tests/gui/run-headless build/bench/WindowBench [open-piled|drag-wide|peak <nodes>]
// Without arguments it runs the first two; "peak" writes its project in a child process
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

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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
            node->NodeText = "Action [" + std::to_string(i) + "]";
            node->Position = wxPoint(10 + (k % 8) * 128, 25 + (k / 8) * 115);
            if (k > 0)
                gNodeGraph.Nodes[static_cast<size_t>(copy * kSpots + (k - 1) / 3)]->AddChild(node);
        }
    gNodeGraph.Nodes[0]->IsHead = true;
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
        node->NodeText = "n" + std::to_string(i % 1000);
        node->Position = wxPoint((i % columns) * 130, (i / columns) * 160);
        const int parent = i >= columns ? i - columns : i - 1;
        if (parent >= 0)
            gNodeGraph.Nodes[static_cast<size_t>(parent)]->AddChild(node);
    }
    gNodeGraph.Nodes[0]->IsHead = true;
}

void OpenPiled(MainFrame* frame)
{
    const std::string path = "/tmp/kestrel-windowbench-piled-" + std::to_string(getpid()) + ".json";
    BuildPiled();
    WriteProject(path);
    gNodeGraph.Clear();
    PumpEvents();
    const double ms = OpenThroughTheMenu(frame, path);
    std::printf("Open of 100,000 piled nodes, distinct labels: window answers after %.0f ms "
                "(goal: within 4000 ms)\n",
                ms);
    const auto start = Clock::now();
    gSpriteSheetPanel->Refresh();
    gSpriteSheetPanel->Update();
    std::printf("  a repaint after it: %.1f ms; drew %zu nodes, %zu links\n", MsSince(start),
                gSpriteSheetPanel->LastPaint().nodes, gSpriteSheetPanel->LastPaint().links);
    std::remove(path.c_str());
}

/// One parent with 50,000 children in rows below it, the parent in view; drags `dragged` by
/// the mouse in steps and reports the median step (motion event and its repaint).
double DragSteps(Node* dragged, int steps)
{
    SpriteSheetPanel* canvas = gSpriteSheetPanel;
    const wxPoint press = BodyRect(*dragged, canvas->m_panOffset).GetPosition() + wxPoint(30, 30);
    const auto send = [canvas](wxEventType type, const wxPoint& at, bool left)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = left;
        event.SetEventObject(canvas);
        canvas->HandleWindowEvent(event);
    };
    send(wxEVT_LEFT_DOWN, press, true);
    canvas->Update();
    std::vector<double> times;
    for (int step = 1; step <= steps; ++step)
    {
        const auto start = Clock::now();
        send(wxEVT_MOTION, press + wxPoint(step % 40, step % 25), true);
        canvas->Update();
        times.push_back(MsSince(start));
    }
    send(wxEVT_LEFT_UP, press + wxPoint(steps % 40, steps % 25), false);
    canvas->Update();
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// The median time of `count` mouse motions without a button over the canvas, each until
/// the window has painted what it asked for.
double HoverMotions(int count)
{
    SpriteSheetPanel* canvas = gSpriteSheetPanel;
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
    {
        const auto start = Clock::now();
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(600 + i % 7, 300 + i % 5));
        motion.SetEventObject(canvas);
        canvas->HandleWindowEvent(motion);
        canvas->Update();
        times.push_back(MsSince(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void DragWide()
{
    gNodeGraph.Clear();
    for (int i = 0; i <= 50000; ++i)
    {
        Node* node = gNodeGraph.CreateNode(i == 0 ? "Selector" : "Action");
        node->Position =
            i == 0 ? wxPoint(100, 40) : wxPoint(((i - 1) % 400) * 180, ((i - 1) / 400) * 130 + 240);
        node->DragOrigin = node->Position;
        if (i > 0)
            gNodeGraph.Nodes[0]->AddChild(node);
    }
    gNodeGraph.Nodes[0]->IsHead = true;
    // Nodes linked to nothing beside the parent: one clear of the fan's links, which leave
    // the parent's bottom connector at y = 107, one over them.
    Node* clear = gNodeGraph.CreateNode("Selector");
    clear->Position = clear->DragOrigin = wxPoint(600, -30);
    Node* other = gNodeGraph.CreateNode("Selector");
    other->Position = other->DragOrigin = wxPoint(800, 40);
    gSpriteSheetPanel->m_panOffset = wxPoint(0, 0);
    gSpriteSheetPanel->Refresh();
    gSpriteSheetPanel->Update();
    std::printf("A mouse motion with a 50,000-child parent in view, until the window answers "
                "(median of 9; goal: within 100 ms): %.1f ms\n",
                HoverMotions(9));
    std::printf("Drag step with a 50,000-child parent in view (median of 9; goal: within 50 "
                "ms):\n  dragging a node linked to nothing, clear of the fan's links: %.1f ms\n",
                DragSteps(clear, 9));
    std::printf("  dragging a node linked to nothing, over the fan's links: %.1f ms\n",
                DragSteps(other, 9));
    std::printf("  dragging a child: %.0f ms\n", DragSteps(gNodeGraph.Nodes[1].get(), 9));
    std::printf("  dragging the parent (its links red): %.0f ms\n",
                DragSteps(gNodeGraph.Nodes[0].get(), 9));

    // The 100 nodes of a spread project in view, for comparison.
    BuildSpread(100);
    for (const auto& node : gNodeGraph.Nodes)
        node->DragOrigin = node->Position;
    gSpriteSheetPanel->Refresh();
    gSpriteSheetPanel->Update();
    std::printf("  dragging a node of a 100-node project: %.0f ms\n",
                DragSteps(gNodeGraph.Nodes[0].get(), 9));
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
    std::printf("canvas client size %d x %d\n", gSpriteSheetPanel->GetClientSize().x,
                gSpriteSheetPanel->GetClientSize().y);

    if (mode == "peak")
    {
        Peak(frame, peakCount, peakPath);
        std::remove(peakPath.c_str());
    }
    if (mode.empty() || mode == "open-piled")
        OpenPiled(frame);
    if (mode.empty() || mode == "drag-wide")
        DragWide();

    // Leave without the quit question: empty the graph and destroy the frame directly.
    gNodeGraph.Clear();
    frame->Destroy();
    PumpEvents();
    wxEntryCleanup();
    return 0;
}
