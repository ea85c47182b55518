// Saving and loading projects of 100,000 nodes, in the two shapes that punish quadratic
// passes: one parent with every other node as its child, and one long chain.
#include "Node.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
constexpr int kNodeCount = 100000;

enum class Shape
{
    Wide,
    Deep
};

void Build(NodeGraph& graph, Shape shape)
{
    Node* root = graph.CreateNode("Selector");
    root->IsHead = true;
    Node* previous = root;
    for (int i = 1; i < kNodeCount; ++i)
    {
        Node* node = graph.CreateNode(i % 2 == 0 ? "Action" : "Sequence");
        node->NodeText = "node " + std::to_string(i);
        node->Position = wxPoint(i % 1000 * 120, i / 1000 * 80);
        (shape == Shape::Wide ? root : previous)->AddChild(node);
        previous = node;
    }
}

std::string Save(const NodeGraph& graph)
{
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}

void BM_Save(benchmark::State& state, Shape shape)
{
    NodeGraph graph;
    Build(graph, shape);
    const std::size_t bytes = Save(graph).size();
    // A file stream, as the editor saves through one; the null device keeps the disk out of it.
    std::ofstream out("/dev/null", std::ios::binary);
    for (auto _ : state)
    {
        SaveProjectJson(out, graph);
        out.flush();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Load(benchmark::State& state, Shape shape)
{
    NodeGraph source;
    Build(source, shape);
    const std::string saved = Save(source);
    NodeGraph graph;
    for (auto _ : state)
    {
        std::string text = saved; // parsed in place, so each load needs a fresh copy
        const ProjectLoadResult result = LoadProjectText(text, graph);
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(graph.Nodes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * saved.size()));
}
} // namespace

BENCHMARK_CAPTURE(BM_Save, wide, Shape::Wide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, deep, Shape::Deep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, wide, Shape::Wide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, deep, Shape::Deep)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
