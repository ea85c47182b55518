// Feeds arbitrary bytes to the project reader. A refused input must say why; an accepted one
// must leave a graph without cycles whose links agree both ways and whose tags all lie below
// TagCount. Any violation aborts, so the fuzzer keeps the input.
#include "Node.h"
#include "ProjectReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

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

void CheckGraph(const NodeGraph& graph)
{
    std::unordered_set<const Node*> members;
    for (const auto& node : graph.Nodes)
        members.insert(node.get());
    for (const auto& owned : graph.Nodes)
    {
        const Node& node = *owned;
        Require(node.Tag < graph.TagCount, "tag below TagCount");
        Require(!node.IsDeleted && !node.IsSelected, "loaded nodes are live and unselected");
        if (node.Parent == nullptr)
        {
            Require(node.ParentTag == -1, "ParentTag -1 without a parent");
            continue;
        }
        Require(members.count(node.Parent) == 1, "parent inside the graph");
        Require(node.ParentTag == static_cast<std::int32_t>(node.Parent->Tag),
                "ParentTag mirrors the parent");
        std::size_t listed = 0;
        for (const Node* sibling : node.Parent->Children)
            listed += sibling == &node;
        Require(listed == 1, "parent lists the child once");
        for (const Node* child : node.Children)
            Require(child->Parent == &node, "child names this node as its parent");
    }
    std::unordered_set<const Node*> finished;
    for (const auto& owned : graph.Nodes)
    {
        std::unordered_set<const Node*> chain;
        for (const Node* n = owned.get(); n != nullptr && finished.count(n) == 0; n = n->Parent)
            Require(chain.insert(n).second, "no cycle");
        finished.insert(chain.begin(), chain.end());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NodeGraph graph;
    std::string text(reinterpret_cast<const char*>(data), size);
    const ProjectLoadResult result = LoadProjectText(text, graph);
    if (!result.ok)
    {
        Require(!result.error.empty(), "a refusal says why");
        Require(graph.Nodes.empty() && graph.TagCount == 0, "a refusal changes nothing");
        return 0;
    }
    CheckGraph(graph);
    return 0;
}
