// The export's check and writer on trees of 100,000 nodes: a bushy tree, a flat one, and a
// chain a few thousand levels deep; and the whole export to a file against one write and
// fsync of the same bytes. The bushy tree is also exported at ten times the nodes
// (1,111,111), for the cost per node there against that at 111,111. Afterwards, in fresh
// processes, the memory of exporting deep chains, whose XML grows with the square of the
// depth, against the memory of loading them.
//   build/bench/ExportBench
#include "CountingBuffer.h"
#include "FileBench.h"
#include "MedianRatios.h"
#include "files/FileCommands.h"
#include "files/ProjectReader.h"
#include "files/ProjectWriter.h"
#include "files/XmlExport.h"
#include "model/Node.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

namespace
{
/// Every composite gets `fanout` children, breadth first, until `count` nodes exist; the last
/// level is "Action" nodes.
void BuildBushy(NodeGraph& graph, std::size_t count, std::size_t fanout)
{
    Node* head = graph.CreateNode("Selector");
    head->SetHead(true);
    std::vector<Node*> level{head};
    std::size_t made = 1;
    while (made < count)
    {
        std::vector<Node*> next;
        const bool last = made + level.size() * fanout >= count;
        for (Node* parent : level)
            for (std::size_t i = 0; i < fanout; ++i, ++made)
            {
                Node* child = graph.CreateNode(last ? "Action" : "Sequence");
                child->SetNodeText("Label & <text>");
                parent->AddChild(child);
                next.push_back(child);
            }
        level.swap(next);
    }
}

void BuildChain(NodeGraph& graph, std::size_t depth)
{
    Node* node = graph.CreateNode("Sequence");
    node->SetHead(true);
    for (std::size_t i = 1; i < depth; ++i)
    {
        Node* child = graph.CreateNode("Sequence");
        node->AddChild(child);
        node = child;
    }
    node->AddChild(graph.CreateNode("Action"));
}

void Run(benchmark::State& state, const NodeGraph& graph)
{
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        const ExportCheck check = CheckExportable(graph);
        CountingBuffer buffer;
        std::ostream out(&buffer);
        WriteTreeXml(out, graph, *check.head);
        bytes = buffer.Count();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["nodes"] = static_cast<double>(graph.Nodes.size());
}

void BM_ExportBushy(benchmark::State& state)
{
    NodeGraph graph;
    BuildBushy(graph, 100000, 10);
    Run(state, graph);
}
BENCHMARK(BM_ExportBushy)->Unit(benchmark::kMillisecond);

void BM_ExportFlat(benchmark::State& state)
{
    NodeGraph graph;
    BuildBushy(graph, 100000, 100000);
    Run(state, graph);
}
BENCHMARK(BM_ExportFlat)->Unit(benchmark::kMillisecond);

void BM_ExportChain(benchmark::State& state)
{
    NodeGraph graph;
    BuildChain(graph, 3000);
    Run(state, graph);
}
BENCHMARK(BM_ExportChain)->Unit(benchmark::kMillisecond);

/// The bushy tree of `count` nodes or the next whole level above (111,111 for 100,000),
/// built once.
const NodeGraph& BushyGraph(std::size_t count = 100000)
{
    static std::map<std::size_t, std::unique_ptr<NodeGraph>> graphs;
    std::unique_ptr<NodeGraph>& graph = graphs[count];
    if (!graph)
    {
        graph = std::make_unique<NodeGraph>();
        BuildBushy(*graph, count, 10);
    }
    return *graph;
}

std::size_t CountOf(const benchmark::State& state)
{
    return static_cast<std::size_t>(state.range(0));
}

/// The check and the writer alone on the bushy tree, into a stream that keeps nothing.
void BM_ExportBushyTree(benchmark::State& state) { Run(state, BushyGraph(CountOf(state))); }
BENCHMARK(BM_ExportBushyTree)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

ScratchFolder& Scratch()
{
    static ScratchFolder folder;
    return folder;
}

/// The editor's Export: checked, written to a temporary file, synced and renamed.
void BM_ExportFile(benchmark::State& state)
{
    const NodeGraph& graph = BushyGraph(CountOf(state));
    const std::string path = Scratch().File("exported.xml");
    for (auto _ : state)
    {
        const ExportResult result = ExportTreeXml(path, graph);
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(BM_ExportFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_WriteAndSyncExport(benchmark::State& state)
{
    const NodeGraph& graph = BushyGraph(CountOf(state));
    std::ostringstream out;
    WriteTreeXml(out, graph, *CheckExportable(graph).head);
    const std::string bytes = out.str();
    const std::string path = Scratch().File("written.xml");
    for (auto _ : state)
        WriteAndSync(path, bytes);
}
BENCHMARK(BM_WriteAndSyncExport)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ---- Memory of deep exports, each probe in a fresh process ---------------------------------

/// The probes' address space: an export that builds its whole output in memory fails there
/// with "Cannot allocate memory" instead of taking a shared machine's memory.
constexpr rlim_t kProbeAddressSpace = rlim_t{2} << 30;

/// In a probe process: loads the project at `path` and, for "export", exports it to
/// `path` + ".xml" as kestrel-cli does. Prints the peak and held kB since the start (both
/// the load's and the export's), then the export's seconds and its error, if any.
int RunProbe(const std::string& probe, const std::string& path)
{
    const rlimit limit{kProbeAddressSpace, kProbeAddressSpace};
    ::setrlimit(RLIMIT_AS, &limit);
    static NodeGraph graph; // kept, so that what the load holds is still resident
    double seconds = 0;
    std::string error;
    RunMemoryProbe(
        [&]
        {
            if (!OpenProjectFile(path, graph).ok)
                std::exit(1);
            if (probe != "export")
                return;
            const auto start = std::chrono::steady_clock::now();
            const ExportResult result = ExportProjectFile(path + ".xml", graph);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                          .count();
            error = result.ok ? "" : result.error;
        });
    std::printf("%.3f %s\n", seconds, error.empty() ? "written" : error.c_str());
    return 0;
}

struct ExportProbe
{
    MemoryUse use;
    double seconds = -1;
    std::string outcome;
};

ExportProbe RunExportProbe(const std::string& probe, const std::string& path)
{
    ExportProbe result;
    char outcome[4096] = "";
    if (std::sscanf(RunProbeProcess(probe, path).c_str(), "%ld %ld %lf %4095[^\n]",
                    &result.use.peakKb, &result.use.heldKb, &result.seconds, outcome) != 4)
        result = {};
    result.outcome = outcome;
    std::remove((path + ".xml").c_str());
    return result;
}

std::string ChainProject(std::size_t depth)
{
    NodeGraph graph;
    BuildChain(graph, depth);
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}

void PrintDeepExportMemory()
{
    std::printf("\nMemory of deep exports (fresh processes, peaks above the process's start):\n");
    {
        const std::string path = Scratch().File("chain20k.json");
        WriteAndSync(path, ChainProject(20000));
        std::vector<double> ratios;
        ExportProbe load, exported;
        for (int run = 0; run < 3; ++run)
        {
            load = RunExportProbe("load", path);
            exported = RunExportProbe("export", path);
            if (load.use.peakKb <= 0 || exported.use.peakKb < 0)
            {
                std::printf("  the memory probes failed\n");
                return;
            }
            ratios.push_back(static_cast<double>(exported.use.peakKb) /
                             static_cast<double>(load.use.peakKb));
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("  %-62s %6.2f   (goal < 2.0) %s\n",
                    "20,000-node chain: peak of load + export / peak of the load", ratios[1],
                    ratios[1] < 2.0 ? "met" : "NOT MET");
        std::printf("    (last run: load peak %ld kB, load + export peak %ld kB, export %.2f s, "
                    "%s)\n",
                    load.use.peakKb, exported.use.peakKb, exported.seconds,
                    exported.outcome.c_str());
    }
    {
        const std::string path = Scratch().File("chain1m.json");
        WriteAndSync(path, ChainProject(1000000));
        const ExportProbe load = RunExportProbe("load", path);
        const ExportProbe exported = RunExportProbe("export", path);
        if (load.use.peakKb <= 0 || exported.use.peakKb < 0)
        {
            std::printf("  the memory probes failed\n");
            return;
        }
        const long added = exported.use.peakKb - load.use.peakKb;
        std::printf("  %-62s %6.2f   (goal <= 2.0 s) %s\n",
                    "1,000,000-node chain: seconds until the export ends", exported.seconds,
                    exported.seconds <= 2.0 ? "met" : "NOT MET");
        std::printf("  %-62s %6ld   (goal < 200 MB)\n", "  its peak above the load's, MB",
                    added / 1024);
        std::printf("    (load peak %ld kB, load + export peak %ld kB: %s)\n", load.use.peakKb,
                    exported.use.peakKb, exported.outcome.c_str());
    }
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    const std::string probe = MemoryProbeName(argc, argv);
    if (!probe.empty())
        return RunProbe(probe, argv[2]);

    // The deep chains take a minute; "--no-deep" leaves them out (to time or profile the rest).
    const auto noDeep = std::find_if(argv + 1, argv + argc, [](const char* arg)
                                     { return std::string(arg) == "--no-deep"; });
    const bool deep = noDeep == argv + argc;
    if (!deep)
    {
        std::rotate(noDeep, noDeep + 1, argv + argc);
        --argc;
    }
    MedianCollector medians(argc, argv);
    if (!RunWithMedians(argc, argv, medians, 5))
        return 1;
    PrintRatios(medians, {{"export (check, temp file, fsync, rename) / one write + fsync",
                           "BM_ExportFile/100000", "BM_WriteAndSyncExport/100000", 2.0}});
    PrintPerNodeRatios(medians, 10.0,
                       {{"export (check, temp file, fsync, rename)", "BM_ExportFile/1000000",
                         "BM_ExportFile/100000", 1.15},
                        {"(not a goal) the check and writer alone", "BM_ExportBushyTree/1000000",
                         "BM_ExportBushyTree/100000", 0},
                        {"(not a goal) one write + fsync", "BM_WriteAndSyncExport/1000000",
                         "BM_WriteAndSyncExport/100000", 0}});
    if (deep)
        PrintDeepExportMemory();
    return 0;
}
