// Feeds arbitrary bytes to the project reader. A refused input must say why and change
// nothing, whether the graph it was to replace was empty or held nodes (compared through a
// full save and TagCount); an accepted one must leave a graph that meets the invariants the
// tests check (tests/common/GraphInvariants.h), and saved, reloaded and saved again it must
// give the same bytes but for TagCount. Any violation aborts, so the fuzzer keeps the input.
#include "GraphInvariants.h"
#include "model/Node.h"
#include "files/ProjectLoad.h"
#include "files/ProjectReader.h"
#include "files/ProjectWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
void Require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

/// The user's work that a refused load must leave alone: a small tree, a node deleted since
/// (which a save leaves out but the graph still holds) and a TagCount of its own.
void BuildWork(NodeGraph& graph)
{
    Node* head = graph.CreateNode("Selector");
    head->SetHead(true);
    head->SetNodeText("work");
    Node* leaf = graph.CreateNode("Action");
    leaf->SetNodeText("keep & <me>");
    leaf->SetPosition(wxPoint(-40, 2000));
    head->AddChild(leaf);
    Node* gone = graph.CreateNode("Sequence");
    gone->SetSelected(true);
    graph.DeleteSelected();
    graph.TagCount = 1234;
}

std::string Saved(const NodeGraph& graph)
{
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str() + " TagCount " + std::to_string(graph.TagCount) + " nodes " +
           std::to_string(graph.Nodes.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    NodeGraph work;
    BuildWork(work);
    const std::string before = Saved(work);
    std::string text = input;
    const ProjectLoadResult intoWork = LoadProjectText(text, work);
    if (!intoWork.ok)
        Require(Saved(work) == before, "a refusal leaves a graph that holds nodes as it was");

    NodeGraph graph;
    text = input;
    const ProjectLoadResult result = LoadProjectText(text, graph);
    Require(result.ok == intoWork.ok && result.error == intoWork.error,
            "the graph a file replaces does not change the verdict on it");
    if (!result.ok)
    {
        Require(!result.error.empty(), "a refusal says why");
        Require(graph.Nodes.empty() && graph.TagCount == 0, "a refusal changes nothing");
        return 0;
    }
    // The quick parse of the writer's layout takes only what the general parse reads alike.
    NodeGraph general;
    text = input;
    ProjectLoading::UseWrittenLayoutParse(false);
    const ProjectLoadResult generalResult = LoadProjectText(text, general);
    ProjectLoading::UseWrittenLayoutParse(true);
    Require(generalResult.ok, "the general parse takes what the quick one took");
    Require(Saved(general) == Saved(graph), "the quick and general parses build the same graph");

    std::string fault = CheckLoadedGraph(graph);
    Require(fault.empty(), fault.c_str());
    fault = CheckSaveAndReload(graph);
    Require(fault.empty(), fault.c_str());
    return 0;
}
