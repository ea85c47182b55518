// kestrel-cli's render to SVG on trees of 10,000 and 100,000 nodes, with no display: every node
// measured through pango (a fresh measurer each time, as each run of the command starts with
// one), laid out and written as SVG into a stream that keeps nothing. The goal is a cost that
// grows linearly: the cost of a node in the large tree against its cost in the small one.
//   build/bench/RenderSvgBench
// A bushy tree (three children to a branch) and a chain; every label is distinct, so each
// one is measured.
#include "CountingBuffer.h"
#include "MedianRatios.h"
#include "model/Node.h"
#include "render/PangoText.h"
#include "render/TreePicture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace
{
constexpr int kSmall = 10000;
constexpr int kLarge = 100000;

enum class Shape
{
    Bushy,
    Chain
};

/// `count` nodes labelled "node N", in rows of 1000; branches alternate between two types and
/// the leaves are function nodes.
void Build(NodeGraph& graph, Shape shape, int count)
{
    constexpr int kFanout = 3;
    for (int i = 0; i < count; ++i)
    {
        const bool leaf = shape == Shape::Bushy ? kFanout * i + 1 >= count : i + 1 == count;
        Node* node = graph.CreateNode(leaf ? "Action" : (i % 2 ? "Sequence" : "Selector"));
        node->SetNodeText("node " + std::to_string(i));
        node->SetPosition(wxPoint(i % 1000 * 200, i / 1000 * 160));
        if (i == 0)
            node->SetHead(true);
        else
        {
            const int parent = shape == Shape::Bushy ? (i - 1) / kFanout : i - 1;
            graph.Nodes[static_cast<std::size_t>(parent)]->AddChild(node);
        }
    }
}

void BM_RenderSvg(benchmark::State& state, Shape shape)
{
    const int count = static_cast<int>(state.range(0));
    NodeGraph graph;
    Build(graph, shape, count);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        PangoTextMeasurer measurer;
        const TreePicture picture(graph, measurer);
        CountingBuffer buffer;
        std::ostream out(&buffer);
        WriteTreeSvg(picture, measurer, out);
        bytes = buffer.Count();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK_CAPTURE(BM_RenderSvg, Bushy, Shape::Bushy)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderSvg, Chain, Shape::Chain)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond);

/// Prints the cost of a node in each tree and the large tree's cost of a node against the
/// small one's, beside the goal.
void PrintPerNodeRatios(const MedianCollector& medians)
{
    constexpr double kGoal = 1.15;
    std::printf("\nCost of a node (median), and the 100,000-node tree's against the 10,000's:\n");
    for (const char* shape : {"Bushy", "Chain"})
    {
        const std::string name = std::string("BM_RenderSvg/") + shape + "/";
        const double small = medians.Median(name + std::to_string(kSmall));
        const double large = medians.Median(name + std::to_string(kLarge));
        if (small <= 0 || large <= 0)
            continue;
        // The medians are in the benchmarks' unit, milliseconds.
        const double smallNode = small * 1000 / kSmall;
        const double largeNode = large * 1000 / kLarge;
        const double ratio = largeNode / smallNode;
        std::printf("  %-6s %8.1f us a node at 10,000, %8.1f us at 100,000: ratio %5.2f   "
                    "(goal <= %.2f) %s\n",
                    shape, smallNode, largeNode, ratio, kGoal, ratio <= kGoal ? "met" : "NOT MET");
    }
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    // Fontconfig reads its configuration and font list once a process: not a render's cost.
    {
        PangoTextMeasurer warm;
        warm.Measure("node 0");
    }
    MedianCollector medians(argc, argv);
    if (!RunWithMedians(argc, argv, medians, 3))
        return 1;
    PrintPerNodeRatios(medians);
    return 0;
}
