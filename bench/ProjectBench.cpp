// Saving and loading projects of 100,000 nodes. The ratios at the end compare the editor's
// save with one write and fsync of the same bytes, its load with RapidJSON's own in-situ
// parse of the same text, and the load's memory with the parse's, each in a fresh process.
// The bushy tree is also saved and loaded at 1,000,000 nodes, for the cost per node at
// 1,000,000 against that at 100,000.
//   build/bench/ProjectBench
// The wide and deep shapes punish passes that are quadratic over a parent's children or the
// depth of the tree; the bushy tree (ten children to a branch) is the one the ratios use.
#include "FileBench.h"
#include "MedianRatios.h"
#include "files/AtomicFile.h"
#include "files/ProjectReader.h"
#include "files/ProjectWriter.h"
#include "model/Node.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kNodeCount = 100000;
constexpr int kLargeNodeCount = 1000000;

enum class Shape
{
    Wide,
    Deep,
    Bushy
};

/// Short labels ("node 12345"), which the strings hold without a heap block of their own.
void Build(NodeGraph& graph, Shape shape, int count = kNodeCount)
{
    const auto isLeaf = [shape, count](int i)
    {
        if (shape == Shape::Bushy)
            return 10 * i + 1 >= count;
        return i % 2 == 0 && i > 0;
    };
    for (int i = 0; i < count; ++i)
    {
        Node* node = graph.CreateNode(isLeaf(i) ? "Action" : (i % 2 ? "Sequence" : "Selector"));
        node->SetNodeText("node " + std::to_string(i));
        node->SetPosition(wxPoint(i % 1000 * 120, i / 1000 * 80));
        if (i == 0)
            node->SetHead(true);
        else if (shape == Shape::Wide)
            graph.Nodes[0]->AddChild(node);
        else if (shape == Shape::Deep)
            graph.Nodes[static_cast<std::size_t>(i - 1)]->AddChild(node);
        else
            graph.Nodes[static_cast<std::size_t>((i - 1) / 10)]->AddChild(node);
    }
}

std::string Save(const NodeGraph& graph)
{
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}

/// The bushy tree of `count` nodes (kNodeCount or kLargeNodeCount), built once.
const NodeGraph& BushyGraph(int count = kNodeCount)
{
    static std::map<int, std::unique_ptr<NodeGraph>> graphs;
    std::unique_ptr<NodeGraph>& graph = graphs[count];
    if (!graph)
    {
        graph = std::make_unique<NodeGraph>();
        Build(*graph, Shape::Bushy, count);
    }
    return *graph;
}

const std::string& BushyText(int count = kNodeCount)
{
    static std::map<int, std::string> texts;
    std::string& text = texts[count];
    if (text.empty())
        text = Save(BushyGraph(count));
    return text;
}

int NodeCountOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

ScratchFolder& Scratch()
{
    static ScratchFolder folder;
    return folder;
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
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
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
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(saved.size()));
}

/// The editor's Save: a temporary file beside the target, written, synced and renamed over it.
void BM_SaveFile(benchmark::State& state)
{
    const NodeGraph& graph = BushyGraph(NodeCountOf(state));
    const std::string& bytes = BushyText(NodeCountOf(state));
    const std::string path = Scratch().File("saved.json");
    for (auto _ : state)
    {
        AtomicFileWriter writer(path);
        SaveProjectJson(writer.Stream(), graph);
        if (!writer.Commit())
            state.SkipWithError(writer.Error().c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_WriteAndSyncProject(benchmark::State& state)
{
    const std::string& bytes = BushyText(NodeCountOf(state));
    const std::string path = Scratch().File("written.json");
    for (auto _ : state)
        WriteAndSync(path, bytes);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

/// The save's formatting alone, into a stream that keeps nothing.
void BM_SaveBushy(benchmark::State& state)
{
    const NodeGraph& graph = BushyGraph(NodeCountOf(state));
    std::ofstream out("/dev/null", std::ios::binary);
    for (auto _ : state)
    {
        SaveProjectJson(out, graph);
        out.flush();
    }
}

/// A load into an empty graph, as after New; copying the text in is left out of the time.
void BM_LoadBushy(benchmark::State& state)
{
    const std::string& saved = BushyText(NodeCountOf(state));
    NodeGraph graph;
    std::string text;
    for (auto _ : state)
    {
        state.PauseTiming();
        graph.Clear();
        text = saved;
        state.ResumeTiming();
        const ProjectLoadResult result = LoadProjectText(text, graph);
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(graph.Nodes.data());
    }
}

/// RapidJSON's in-situ parse into its document tree; `Flags` beside the in-situ one.
template <unsigned Flags> void BM_ParseInsitu(benchmark::State& state)
{
    const std::string& saved = BushyText(NodeCountOf(state));
    std::string text;
    for (auto _ : state)
    {
        state.PauseTiming();
        text = saved;
        state.ResumeTiming();
        rapidjson::Document document;
        document.ParseInsitu<Flags>(&text[0]);
        if (document.HasParseError())
            state.SkipWithError("the text does not parse");
        benchmark::DoNotOptimize(document.MemberCount());
    }
}

// ---- Memory probes, each run in a fresh process ---------------------------------------------

int RunProbe(const std::string& probe, const std::string& path)
{
    if (probe == "load")
    {
        static NodeGraph graph; // kept, so that what the load holds is still resident
        RunMemoryProbe(
            [&]
            {
                std::string text = ReadWholeFile(path);
                if (!LoadProjectText(text, graph).ok)
                    std::exit(1);
            });
        return 0;
    }
    if (probe == "parse")
    {
        RunMemoryProbe(
            [&]
            {
                std::string text = ReadWholeFile(path);
                rapidjson::Document document;
                document.ParseInsitu(&text[0]);
                if (document.HasParseError())
                    std::exit(1);
            });
        return 0;
    }
    return 1;
}

long Median(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintMemoryRatios()
{
    const std::string path = Scratch().File("probe.json");
    WriteAndSync(path, BushyText());
    std::vector<long> loadPeak, loadHeld, parsePeak;
    for (int run = 0; run < 5; ++run)
    {
        const MemoryUse load = ProbeMemory("load", path);
        const MemoryUse parse = ProbeMemory("parse", path);
        if (load.peakKb < 0 || parse.peakKb <= 0)
        {
            std::printf("  the memory probes failed\n");
            return;
        }
        loadPeak.push_back(load.peakKb);
        loadHeld.push_back(load.heldKb);
        parsePeak.push_back(parse.peakKb);
    }
    const double held = static_cast<double>(Median(loadHeld)) * 1024.0 / kNodeCount;
    const double peak = static_cast<double>(Median(loadPeak)) / static_cast<double>(Median(parsePeak));
    std::printf("\nMemory, bushy tree of %d nodes with short labels (%zu bytes), medians of 5 "
                "fresh processes:\n",
                kNodeCount, BushyText().size());
    std::printf("  %-62s %6.0f   (goal <= 200) %s\n", "bytes held per node after a load", held,
                held <= 200 ? "met" : "NOT MET");
    std::printf("  %-62s %6.2f   (goal <= 1.3) %s\n", "peak of the load / peak of the parse alone",
                peak, peak <= 1.3 ? "met" : "NOT MET");
    std::printf("    (load: peak %ld kB, held %ld kB; parse alone: peak %ld kB)\n",
                Median(loadPeak), Median(loadHeld), Median(parsePeak));
}
} // namespace

BENCHMARK_CAPTURE(BM_Save, wide, Shape::Wide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, deep, Shape::Deep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, wide, Shape::Wide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, deep, Shape::Deep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile)->Arg(kNodeCount)->Arg(kLargeNodeCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAndSyncProject)
    ->Arg(kNodeCount)
    ->Arg(kLargeNodeCount)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBushy)->Arg(kNodeCount)->Arg(kLargeNodeCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBushy)->Arg(kNodeCount)->Arg(kLargeNodeCount)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ParseInsitu, rapidjson::kParseDefaultFlags)
    ->Name("BM_ParseInsitu")
    ->Arg(kNodeCount)
    ->Arg(kLargeNodeCount)
    ->Unit(benchmark::kMillisecond);
// The parse that does not recurse, which the reader needs for deeply nested files.
BENCHMARK_TEMPLATE(BM_ParseInsitu, rapidjson::kParseIterativeFlag)
    ->Name("BM_ParseInsituIterative")
    ->Arg(kNodeCount)
    ->Arg(kLargeNodeCount)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::string probe = MemoryProbeName(argc, argv);
    if (!probe.empty())
        return RunProbe(probe, argv[2]);

    MedianCollector medians(argc, argv);
    if (!RunWithMedians(argc, argv, medians, 5))
        return 1;
    PrintRatios(medians, {{"save (temp file, fsync, rename) / one write + fsync",
                           "BM_SaveFile/100000", "BM_WriteAndSyncProject/100000", 2.0},
                          {"load / RapidJSON's in-situ parse of the same text",
                           "BM_LoadBushy/100000", "BM_ParseInsitu/100000", 1.5}});
    // Cost per node at 1,000,000 nodes / at 100,000: the large run's median over ten times
    // the small one's.
    PrintPerNodeRatios(
        medians, 10.0,
        {{"save (temp file, fsync, rename)", "BM_SaveFile/1000000", "BM_SaveFile/100000", 1.15},
         {"load", "BM_LoadBushy/1000000", "BM_LoadBushy/100000", 1.15},
         {"(not a goal) save's formatting alone", "BM_SaveBushy/1000000", "BM_SaveBushy/100000", 0},
         {"(not a goal) one write + fsync", "BM_WriteAndSyncProject/1000000",
          "BM_WriteAndSyncProject/100000", 0},
         {"(not a goal) RapidJSON's in-situ parse", "BM_ParseInsitu/1000000",
          "BM_ParseInsitu/100000", 0}});
    // Not a goal: the parse that does not recurse, as the reader's must not, for comparison.
    const double iterative = medians.Median("BM_ParseInsituIterative/100000");
    const double recursive = medians.Median("BM_ParseInsitu/100000");
    const double load = medians.Median("BM_LoadBushy/100000");
    if (iterative > 0 && recursive > 0 && load > 0)
        std::printf("    (the same parse without recursion / with it: %.2f; load / parse "
                    "without recursion: %.2f)\n",
                    iterative / recursive, load / iterative);
    PrintMemoryRatios();
    return 0;
}
