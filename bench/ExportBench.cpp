// The export's check and writer on trees of 100,000 nodes: a bushy tree, a flat one, and a
// chain a few thousand levels deep; and the whole export to a file against one write and
// fsync of the same bytes.
//   build/bench/ExportBench
#include "FileBench.h"
#include "MedianRatios.h"
#include "model/Node.h"
#include "files/XmlExport.h"

#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <vector>

namespace
{
/// Counts what is written and keeps nothing, so the benchmark measures the writer alone.
class CountingBuffer : public std::streambuf
{
public:
    std::size_t Count() const { return m_count; }

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        m_count += static_cast<std::size_t>(count);
        return count;
    }
    int_type overflow(int_type c) override
    {
        ++m_count;
        return traits_type::not_eof(c);
    }

private:
    std::size_t m_count = 0;
};

/// Every composite gets `fanout` children, breadth first, until `count` nodes exist; the last
/// level is "Action" nodes.
void BuildBushy(NodeGraph& graph, std::size_t count, std::size_t fanout)
{
    Node* head = graph.CreateNode("Selector");
    head->IsHead = true;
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
                child->NodeText = "Label & <text>";
                parent->AddChild(child);
                next.push_back(child);
            }
        level.swap(next);
    }
}

void BuildChain(NodeGraph& graph, std::size_t depth)
{
    Node* node = graph.CreateNode("Sequence");
    node->IsHead = true;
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

const NodeGraph& BushyGraph()
{
    static NodeGraph* graph = []
    {
        auto* built = new NodeGraph;
        BuildBushy(*built, 100000, 10);
        return built;
    }();
    return *graph;
}

ScratchFolder& Scratch()
{
    static ScratchFolder folder;
    return folder;
}

/// The editor's Export: checked, written to a temporary file, synced and renamed.
void BM_ExportFile(benchmark::State& state)
{
    const std::string path = Scratch().File("exported.xml");
    for (auto _ : state)
    {
        const ExportResult result = ExportTreeXml(path, BushyGraph());
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(BM_ExportFile)->Unit(benchmark::kMillisecond);

void BM_WriteAndSyncExport(benchmark::State& state)
{
    std::ostringstream out;
    WriteTreeXml(out, BushyGraph(), *CheckExportable(BushyGraph()).head);
    const std::string bytes = out.str();
    const std::string path = Scratch().File("written.xml");
    for (auto _ : state)
        WriteAndSync(path, bytes);
}
BENCHMARK(BM_WriteAndSyncExport)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MedianCollector medians(argc, argv);
    if (!RunWithMedians(argc, argv, medians, 5))
        return 1;
    PrintRatios(medians, {{"export (check, temp file, fsync, rename) / one write + fsync",
                           "BM_ExportFile", "BM_WriteAndSyncExport", 2.0}});
    return 0;
}
