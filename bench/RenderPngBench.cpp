// kestrel-cli's render to PNG, with no display: what a picture costs should follow what can be
// seen in it, not how many nodes lie under one another. A pile of 1,000,000 nodes on one spot
// (a chain, so that every link has the same ends too) against 1,000 nodes side by side, every
// one of them and their links visible.
//   build/bench/RenderPngBench
#include "CountingBuffer.h"
#include "MedianRatios.h"
#include "model/Node.h"
#include "render/PangoText.h"
#include "render/PngWriter.h"
#include "render/TreePicture.h"

#include <benchmark/benchmark.h>

#include <ostream>
#include <string>

namespace
{
constexpr int kVisible = 1000;
constexpr int kPiled = 1000000;

/// A chain of `count` branch nodes ending in a function node, all labelled alike: side by side
/// in rows of 40, or all on one spot.
void Build(NodeGraph& graph, int count, bool piled)
{
    graph.ReserveNodes(static_cast<std::size_t>(count));
    Node* previous = nullptr;
    for (int i = 0; i < count; ++i)
    {
        Node* node = graph.CreateNode(i + 1 == count ? "Action" : "Sequence");
        node->SetNodeText("piece");
        node->SetPosition(piled ? wxPoint(0, 0) : wxPoint(i % 40 * 150, i / 40 * 160));
        if (previous == nullptr)
            node->SetHead(true);
        else
            previous->AddChild(node);
        previous = node;
    }
}

void BM_RenderPng(benchmark::State& state, bool piled)
{
    const int count = static_cast<int>(state.range(0));
    NodeGraph graph;
    Build(graph, count, piled);
    for (auto _ : state)
    {
        PangoTextMeasurer measurer;
        const TreePicture picture(graph, measurer);
        CountingBuffer buffer;
        std::ostream out(&buffer);
        std::string error;
        const auto paint = [&picture](ScenePainter& painter)
        { picture.Paint(painter, TreePicture::Unseen::kLeftOut); };
        if (!WritePng(picture.Width(), picture.Height(), paint, out, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(buffer.Count());
    }
}
BENCHMARK_CAPTURE(BM_RenderPng, Visible, false)->Arg(kVisible)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderPng, Piled, true)->Arg(kPiled)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Fontconfig reads its configuration and font list once a process: not a render's cost.
    {
        PangoTextMeasurer warm;
        warm.Measure("piece");
    }
    MedianCollector medians(argc, argv);
    if (!RunWithMedians(argc, argv, medians, 3))
        return 1;
    PrintRatios(medians, {{"1,000,000 piled nodes to PNG / 1,000 visible ones",
                           "BM_RenderPng/Piled/1000000", "BM_RenderPng/Visible/1000", 3.0}});
    return 0;
}
