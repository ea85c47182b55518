// A drag step in the real window, through its paint event: a left press on a node, then each
// step one motion event and the repaint it asks for (wxWindow::Update), as the toolkit runs
// them. The cost of a step should follow what the drag changes, not the size of the graph: a
// step among 200,000 nodes against the same step among 10,000. Needs a display:
//   tests/gui/run-headless build/bench/DragStepBench
#include "CanvasBenchMain.h"
#include "MedianRatios.h"

#include <benchmark/benchmark.h>

#include <wx/event.h>
#include <wx/utils.h>

#include <string>

namespace
{
const wxSize kView(1040, 600);
SpriteSheetPanel* gCanvas = nullptr;

void Mouse(wxEventType type, const wxPoint& at, bool leftDown)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.m_leftDown = leftDown;
    event.SetEventObject(gCanvas);
    gCanvas->HandleWindowEvent(event);
}

/// The dragged node in view, the rest in rows to its right, mostly out of view.
Node* Build(int count)
{
    gNodeGraph.Clear();
    gNodeGraph.ReserveNodes(static_cast<std::size_t>(count));
    Node* grip = gNodeGraph.CreateNode("Action");
    grip->Position = grip->DragOrigin = wxPoint(200, 200);
    for (int i = 1; i < count; ++i)
    {
        Node* node = gNodeGraph.CreateNode(i % 3 != 0 ? "Sequence" : "Action");
        node->Position = node->DragOrigin = wxPoint(i % 300 * 160 + 600, i / 300 * 140);
        node->NodeText = "node " + std::to_string(i);
    }
    // The window mapped and the first paint done, as after an Open.
    for (int round = 0; round < 4; ++round)
    {
        gCanvas->Refresh();
        wxYield();
        while (wxTheApp->ProcessIdle())
        {
        }
    }
    return grip;
}

void BM_DragStep(benchmark::State& state)
{
    Node* grip = Build(static_cast<int>(state.range(0)));
    const wxPoint at(grip->Position.x + 50, grip->Position.y + 30);
    Mouse(wxEVT_LEFT_DOWN, at, true);
    gCanvas->Update();
    int step = 0;
    const wxPoint before = grip->Position;
    const auto travel = [&step] { return wxPoint(step % 40, step % 40 / 2); };
    for (auto _ : state)
    {
        ++step;
        Mouse(wxEVT_MOTION, at + travel(), true);
        gCanvas->Update();
    }
    // The release is the drag's last motion: where the last step went, so it moves nothing.
    Mouse(wxEVT_LEFT_UP, at + travel(), false);
    if (grip->Position != before + travel() || gCanvas->LastPaint().nodes == 0)
        state.SkipWithError("the drag did not follow the pointer or painted nothing");
}
BENCHMARK(BM_DragStep)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return CanvasBench::RunOnCanvas(
        argc, argv, "DragStepBench", kView,
        [&argc, argv](SpriteSheetPanel* canvas)
        {
            gCanvas = canvas;
            MedianCollector medians(argc, argv);
            if (!RunWithMedians(argc, argv, medians, 5))
                return;
            PrintRatios(medians, {{"drag step among 200,000 nodes / among 10,000",
                                   "BM_DragStep/200000", "BM_DragStep/10000", 1.5}});
        });
}
