// Feeds arbitrary bytes to the project reader. A refused input must say why; an accepted one
// must leave a graph without cycles whose links agree both ways and where no node holds the tag
// TagCount would hand out next. Saved and reopened, it must load again and save the same bytes,
// but for the TagCount that the load works out. Any violation aborts, so the fuzzer keeps the
// input.
#include "Node.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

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
        Require(node.Tag != graph.TagCount, "no node holds the next tag");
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
/// TagCount after loading a file with `fileTagCount` and nodes with `tags`: the file's count
/// plus one per node when that fits and passes every tag, else one past the largest tag when
/// that fits, else the lowest tag no node holds.
std::uint32_t TagCountAfterLoad(std::uint32_t fileTagCount, std::vector<std::uint32_t> tags)
{
    constexpr std::uint64_t kTop = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t counted = std::uint64_t{fileTagCount} + tags.size();
    const std::uint64_t pastLargest =
        tags.empty() ? 0 : std::uint64_t{*std::max_element(tags.begin(), tags.end())} + 1;
    if (counted <= kTop && counted >= pastLargest)
        return static_cast<std::uint32_t>(counted);
    if (pastLargest <= kTop)
        return static_cast<std::uint32_t>(pastLargest);
    const std::unordered_set<std::uint32_t> held(tags.begin(), tags.end());
    std::uint32_t lowest = 0;
    while (held.count(lowest) != 0)
        ++lowest;
    return lowest;
}

std::string Saved(const NodeGraph& graph)
{
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}

void CheckSaveAndReload(const NodeGraph& graph)
{
    const std::string first = Saved(graph);
    std::string text = first;
    NodeGraph reloaded;
    const ProjectLoadResult result = LoadProjectText(text, reloaded);
    Require(result.ok, "a saved project loads again");
    CheckGraph(reloaded);
    std::vector<std::uint32_t> tags;
    for (const auto& node : graph.Nodes)
        tags.push_back(node->Tag);
    Require(reloaded.TagCount == TagCountAfterLoad(graph.TagCount, tags),
            "the reloaded TagCount follows the rule");

    // The second line holds TagCount; every other byte must come out the same.
    std::string expected = first;
    const std::size_t lineStart = expected.find('\n') + 1;
    const std::size_t lineEnd = expected.find('\n', lineStart);
    expected.replace(lineStart, lineEnd - lineStart,
                     "\t\"TagCount\" : " + std::to_string(reloaded.TagCount) + ",");
    Require(Saved(reloaded) == expected, "the second save repeats the first but for TagCount");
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
    CheckSaveAndReload(graph);
    return 0;
}
