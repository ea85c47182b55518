// kestrel-cli layout and import, with no display.
//   build/bench/LayoutImportBench
// Layout: the tidy drawing of trees of 100,000 and 1,000,000 nodes (bushy, a chain, a fan),
// their sizes measured beforehand; the goal is a flat cost per node (the large tree's against
// the small one's). Measuring the texts, which the command does first, is timed apart.
// Import: reading the export of a bushy tree of 100,000 nodes into a graph, against expat
// parsing the same text with no handlers at all.
#include "MedianRatios.h"
#include "files/XmlExport.h"
#include "files/XmlImport.h"
#include "layout/GraphLayout.h"
#include "model/Node.h"
#include "render/PangoText.h"
#include "render/TreePicture.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace
{
constexpr int kSmall = 100000;
constexpr int kLarge = 1000000;

enum class Shape
{
    Bushy,
    Chain,
    Fan
};

/// `count` nodes labelled "node N", scattered; branches alternate between two types and the
/// leaves are function nodes.
void Build(NodeGraph& graph, Shape shape, int count)
{
    constexpr int kFanout = 3;
    graph.ReserveNodes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        bool leaf = i + 1 == count;
        if (shape == Shape::Bushy)
            leaf = kFanout * i + 1 >= count;
        else if (shape == Shape::Fan)
            leaf = i > 0;
        Node* node = graph.CreateNode(leaf ? "Action" : (i % 2 ? "Sequence" : "Selector"));
        node->SetNodeText("node " + std::to_string(i));
        node->SetPosition(wxPoint(i % 1000 * 200, i / 1000 * 160));
        if (i == 0)
        {
            node->SetHead(true);
            continue;
        }
        int parent = i - 1;
        if (shape == Shape::Bushy)
            parent = (i - 1) / kFanout;
        else if (shape == Shape::Fan)
            parent = 0;
        graph.Nodes[static_cast<std::size_t>(parent)]->AddChild(node);
    }
}

/// A graph of each shape and size, measured once, kept for the process.
NodeGraph& Measured(Shape shape, int count)
{
    static NodeGraph graphs[3][2];
    NodeGraph& graph = graphs[static_cast<int>(shape)][count == kSmall ? 0 : 1];
    if (graph.Nodes.empty())
    {
        Build(graph, shape, count);
        PangoTextMeasurer measurer;
        const TreePicture sized(graph, measurer);
    }
    return graph;
}

void BM_Layout(benchmark::State& state, Shape shape)
{
    const int count = static_cast<int>(state.range(0));
    NodeGraph& graph = Measured(shape, count);
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(LayOutGraph(graph, error));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK_CAPTURE(BM_Layout, Bushy, Shape::Bushy)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Layout, Chain, Shape::Chain)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Layout, Fan, Shape::Fan)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond);

/// What the command does before the layout: every text measured through pango (a fresh
/// measurer, as each run of the command starts with one) and every node sized.
void BM_MeasureTexts(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    NodeGraph graph;
    Build(graph, Shape::Bushy, count);
    for (auto _ : state)
    {
        PangoTextMeasurer measurer;
        const TreePicture sized(graph, measurer);
        benchmark::DoNotOptimize(sized.Width());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MeasureTexts)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

const std::string& ExportedBushy()
{
    static std::string text;
    if (text.empty())
    {
        NodeGraph graph;
        Build(graph, Shape::Bushy, kSmall);
        std::ostringstream out;
        WriteTreeXml(out, graph);
        text = out.str();
    }
    return text;
}

void BM_Import(benchmark::State& state)
{
    const std::string& text = ExportedBushy();
    for (auto _ : state)
    {
        std::istringstream in(text);
        NodeGraph graph;
        benchmark::DoNotOptimize(ImportTreeXml(in, graph).ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

/// expat alone on the same text, fed in the same pieces, with no handler.
void BM_ExpatAlone(benchmark::State& state)
{
    const std::string& text = ExportedBushy();
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    for (auto _ : state)
    {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        bool ok = true;
        for (std::size_t at = 0; at < text.size() && ok; at += kPiece)
        {
            const std::size_t length = std::min(kPiece, text.size() - at);
            ok = XML_Parse(parser, text.data() + at, static_cast<int>(length),
                           at + length == text.size()) == XML_STATUS_OK;
        }
        benchmark::DoNotOptimize(ok);
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ExpatAlone)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Fontconfig reads its configuration and font list once a process: not a measure's cost.
    {
        PangoTextMeasurer warm;
        warm.Measure("node 0");
    }
    MedianCollector medians(argc, argv);
    if (!RunWithMedians(argc, argv, medians, 5))
        return 1;
    const std::string large = "/" + std::to_string(kLarge);
    const std::string small = "/" + std::to_string(kSmall);
    const std::string bushy = "BM_Layout/Bushy", chain = "BM_Layout/Chain", fan = "BM_Layout/Fan";
    const std::string names[] = {bushy + large, bushy + small, chain + large,
                                 chain + small, fan + large,   fan + small};
    PrintPerNodeRatios(
        medians, 10,
        {{"layout, bushy tree: 1,000,000 nodes / 100,000", names[0].c_str(), names[1].c_str(),
          1.15},
         {"layout, chain: 1,000,000 nodes / 100,000", names[2].c_str(), names[3].c_str(), 1.15},
         {"layout, fan: 1,000,000 nodes / 100,000", names[4].c_str(), names[5].c_str(), 1.15}});
    PrintRatios(medians, {{"import of 100,000 nodes / expat alone on the same text", "BM_Import",
                           "BM_ExpatAlone", 3.0}});
    return 0;
}
