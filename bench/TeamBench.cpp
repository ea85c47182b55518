// Comparing and merging projects by tag against loading them. Two sides edit one bushy tree
// (ten children to a branch): ours relabels one node in a hundred and adds one in two hundred,
// theirs moves one in a hundred and adds as many, so that the merge renumbers theirs' new
// nodes. The ratios at the end compare diff with loading its two projects, merge (matching,
// merging, building and writing the result) with loading its three, and the cost per node of
// both at 1,000,000 nodes with that at 100,000.
//   build/bench/TeamBench
#include "CountingBuffer.h"
#include "MedianRatios.h"
#include "files/ProjectReader.h"
#include "files/ProjectWriter.h"
#include "model/Node.h"
#include "team/ProjectDiff.h"
#include "team/ProjectMerge.h"
#include "team/TaggedProject.h"

#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace
{
constexpr int kNodeCount = 100000;
constexpr int kLargeNodeCount = 1000000;

enum Side
{
    kBase,
    kOurs,
    kTheirs,
    kSides
};

std::string MakeText(int count, Side side)
{
    NodeGraph graph;
    graph.ReserveNodes(static_cast<std::size_t>(count + count / 200));
    for (int i = 0; i < count; ++i)
    {
        Node* node = graph.CreateNode(10 * i + 1 >= count ? "Action" : "Sequence");
        node->SetNodeText(side == kOurs && i % 100 == 7 ? "ours " + std::to_string(i)
                                                        : "node " + std::to_string(i));
        node->SetPosition(wxPoint(i % 1000 * 120, i / 1000 * 80));
        if (side == kTheirs && i % 100 == 13)
            node->SetPosition(node->Position() + wxPoint(40, 0));
        if (i == 0)
            node->SetHead(true);
        else
            graph.Nodes[static_cast<std::size_t>((i - 1) / 10)]->AddChild(node);
    }
    if (side != kBase)
        for (int i = 0; i < count / 200; ++i)
        {
            Node* node = graph.CreateNode("Action");
            node->SetNodeText((side == kOurs ? "ours new " : "theirs new ") + std::to_string(i));
            graph.Nodes[static_cast<std::size_t>(i * 37 % (count / 10))]->AddChild(node);
        }
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}

/// The three texts, and the graphs loaded from them, of `count` nodes; made once.
struct Projects
{
    std::string texts[kSides];
    NodeGraph graphs[kSides];
    std::uint32_t tagCounts[kSides] = {};
};

Projects& ProjectsOf(int count)
{
    static std::map<int, std::unique_ptr<Projects>> made;
    std::unique_ptr<Projects>& projects = made[count];
    if (!projects)
    {
        projects = std::make_unique<Projects>();
        for (const Side side : {kBase, kOurs, kTheirs})
        {
            projects->texts[side] = MakeText(count, side);
            std::string text = projects->texts[side];
            ProjectSourceMap map;
            LoadProjectText(text, projects->graphs[side], &map);
            projects->tagCounts[side] = map.fileTagCount;
        }
    }
    return *projects;
}

void Load(benchmark::State& state, std::initializer_list<Side> sides)
{
    Projects& projects = ProjectsOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const Side side : sides)
        {
            std::string text = projects.texts[side];
            NodeGraph graph;
            benchmark::DoNotOptimize(LoadProjectText(text, graph).ok);
        }
}

void BM_LoadTwo(benchmark::State& state) { Load(state, {kBase, kOurs}); }
void BM_LoadThree(benchmark::State& state) { Load(state, {kBase, kOurs, kTheirs}); }

void BM_Diff(benchmark::State& state)
{
    Projects& projects = ProjectsOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        const TaggedProject old(projects.graphs[kBase]);
        const TaggedProject now(projects.graphs[kOurs]);
        benchmark::DoNotOptimize(DiffProjects(old, now, true).changes.size());
    }
}

void BM_Merge(benchmark::State& state)
{
    Projects& projects = ProjectsOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        const TaggedProject base(projects.graphs[kBase]);
        const TaggedProject ours(projects.graphs[kOurs]);
        const TaggedProject theirs(projects.graphs[kTheirs]);
        NodeGraph merged;
        const MergeOutcome outcome =
            MergeProjects({base, projects.tagCounts[kBase]}, {ours, projects.tagCounts[kOurs]},
                          {theirs, projects.tagCounts[kTheirs]}, merged);
        if (!outcome.conflicts.empty())
            state.SkipWithError("the sides conflict");
        CountingBuffer counted;
        std::ostream out(&counted);
        SaveProjectJson(out, merged);
        benchmark::DoNotOptimize(counted.Count());
    }
}
} // namespace

BENCHMARK(BM_LoadTwo)->Arg(kNodeCount)->Arg(kLargeNodeCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadThree)->Arg(kNodeCount)->Arg(kLargeNodeCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Diff)->Arg(kNodeCount)->Arg(kLargeNodeCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Arg(kNodeCount)->Arg(kLargeNodeCount)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    MedianCollector medians(argc, argv);
    if (!RunWithMedians(argc, argv, medians, 5))
        return 1;
    PrintRatios(medians, {{"diff of two 100,000-node projects / loading them", "BM_Diff/100000",
                           "BM_LoadTwo/100000", 1.0},
                          {"merge of three 100,000-node projects / loading them", "BM_Merge/100000",
                           "BM_LoadThree/100000", 2.0}});
    PrintPerNodeRatios(
        medians, 10.0,
        {{"diff", "BM_Diff/1000000", "BM_Diff/100000", 1.3},
         {"merge", "BM_Merge/1000000", "BM_Merge/100000", 1.3},
         {"(not a goal) loading two", "BM_LoadTwo/1000000", "BM_LoadTwo/100000", 0}});
    return 0;
}
