// Repaint cost of a canvas showing one node with a very long label, by label length and
// script, cold (the texts measured first) and warm (drawn only); the figures behind the
// length limits of node texts. Needs a display:
//   xvfb-run -a build/bench/LongLabelBench
#include "CanvasBenchMain.h"
#include "model/Node.h"
#include "canvas/RenderState.h"
#include "canvas/SpriteSheetPanel.h"

#include <benchmark/benchmark.h>

#include <wx/dcmemory.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace
{
const wxSize kView(1040, 600);
SpriteSheetPanel* gCanvas = nullptr;

const char* const kScripts[] = {"Latin", "CJK", "Arabic and combining marks"};

/// `bytes` bytes of label: words of Latin letters, CJK ideographs (three bytes each), or Arabic
/// words mixed with Latin letters that carry combining accents.
std::string Label(std::size_t bytes, int script)
{
    const char* const units[] = {"patrol an ", "\xe6\xbc\xa2\xe5\xad\x97\xe8\xa1\xa8",
                                 ("\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a "
                                  "e\xcc\x81o\xcc\x88 ")};
    const std::string unit = units[script];
    std::string text;
    while (text.size() + unit.size() <= bytes)
        text += unit;
    while (text.size() < bytes)
        text += 'x';
    return text;
}

void BM_LongLabel(benchmark::State& state)
{
    gNodeGraph.Clear();
    const int script = static_cast<int>(state.range(1));
    // A label length of 0 stands for the longest node: label and type at their limits.
    const bool longest = state.range(0) == 0;
    Node* node = gNodeGraph.CreateNode(longest ? Label(kMaxNodeTypeBytes, script) : "Selector");
    node->SetNodeText(
        Label(longest ? kMaxNodeTextBytes : static_cast<std::size_t>(state.range(0)), script));
    node->SetPosition(wxPoint(40, 60));
    const bool cold = state.range(2) != 0;
    wxBitmap bitmap(kView.x, kView.y, 24);
    {
        wxMemoryDC dc(bitmap);
        gCanvas->Paint(dc);
    }
    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            gCanvas->GetRenderState().Extents().Clear();
            state.ResumeTiming();
        }
        wxMemoryDC dc(bitmap);
        gCanvas->Paint(dc);
    }
    state.SetLabel(std::string(kScripts[script]) +
                   (longest ? ", type and label at the limits" : "") +
                   (cold ? ", cold" : ", warm"));
}
BENCHMARK(BM_LongLabel)
    ->ArgsProduct({{16384, 65536, 262144, 0}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The baseline: what a repaint costs that measures (cold) and draws a node's label whole, on
// an opaque background as node texts are drawn.
void BM_WholeLabel(benchmark::State& state)
{
    const int script = static_cast<int>(state.range(1));
    const wxString text =
        wxString::FromUTF8(Label(static_cast<std::size_t>(state.range(0)), script));
    const bool cold = state.range(2) != 0;
    wxBitmap bitmap(kView.x, kView.y, 24);
    wxMemoryDC dc(bitmap);
    dc.SetFont(gNodeGraph.NodeFont);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    for (auto _ : state)
    {
        if (cold)
        {
            wxCoord width = 0;
            wxCoord height = 0;
            dc.GetTextExtent(text, &width, &height);
            benchmark::DoNotOptimize(width);
        }
        dc.DrawText(text, 50, 107);
    }
    state.SetLabel(std::string(kScripts[script]) + (cold ? ", cold" : ", warm"));
}
BENCHMARK(BM_WholeLabel)->ArgsProduct({{65536}, {0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return CanvasBench::RunOnCanvas(argc, argv, "LongLabelBench", kView,
                                    [](SpriteSheetPanel* canvas)
                                    {
                                        gCanvas = canvas;
                                        benchmark::RunSpecifiedBenchmarks();
                                        benchmark::Shutdown();
                                    });
}
