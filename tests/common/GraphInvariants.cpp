/*
 * Checks the links and tags of a project graph and reports the first broken rule as text; an empty
 * string means that no fault was found. CheckSaveAndReload builds on the other two functions: it
 * saves a graph, loads that text, runs CheckLoadedGraph on the outcome, holds the new TagCount
 * against TagCountAfterLoad, then saves again and compares the bytes. The graph passed in is only
 * read.
 */
#include "GraphInvariants.h"

#include "model/Node.h"
#include "files/ProjectReader.h"
#include "files/ProjectWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

std::string CheckLoadedGraph(const NodeGraph& graph)
{
    std::unordered_map<const Node*, std::size_t> positions;
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i)
        positions.emplace(graph.Nodes[i].get(), i);
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i)
    {
        const Node& n = *graph.Nodes[i];
        const std::string where = "node " + std::to_string(i) + ": ";
        if (n.Tag == graph.TagCount)
            return where + "holds the tag TagCount would hand out";
        if (n.IsDeleted() || n.IsSelected())
            return where + "loaded deleted or selected";
        if (n.Parent() == nullptr)
        {
            if (n.ParentTag != -1)
                return where + "ParentTag without a parent";
        }
        else
        {
            // The parent is looked up by address first, so a pointer that leads out of the graph
            // is not followed by the checks below.
            if (positions.count(n.Parent()) == 0)
                return where + "parent outside the graph";
            if (n.ParentTag != static_cast<std::int32_t>(n.Parent()->Tag))
                return where + "ParentTag does not mirror the parent";
            // Counted, not just searched for, so that a child listed twice by its parent fails
            // too.
            std::size_t listed = 0;
            for (const Node* sibling : n.Parent()->Children())
                listed += sibling == &n;
            if (listed != 1)
                return where + "not listed exactly once by its parent";
        }
        for (const Node* child : n.Children())
            if (child->Parent() != &n)
                return where + "lists a child that names another parent";
    }
    // Every chain of parents must end; a chain that meets itself holds a cycle. Chains already
    // walked are not walked again, so the check stays linear.
    std::unordered_set<const Node*> finished;
    for (const auto& owned : graph.Nodes)
    {
        std::unordered_set<const Node*> chain;
        for (const Node* n = owned.get(); n != nullptr && finished.count(n) == 0; n = n->Parent())
        {
            // A node met twice in one walk closes a cycle: with 3 under 5 and 5 under 3, the walk
            // 3, 5, 3 fails at the second 3.
            if (!chain.insert(n).second)
                return "cycle through tag " + std::to_string(n->Tag);
        }
        finished.insert(chain.begin(), chain.end());
    }
    return {};
}

// Works out the TagCount a load must leave: the file's count plus the number of nodes, unless that
// overflows 32 bits or is no higher than the largest tag. A count of 0 with the single tag 9 gives
// 1, which is below 10, so the answer is 10.
std::uint32_t TagCountAfterLoad(std::uint32_t fileTagCount, const std::vector<std::uint32_t>& tags)
{
    constexpr std::uint64_t kTop = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t counted = std::uint64_t{fileTagCount} + tags.size();
    const std::uint64_t pastLargest =
        tags.empty() ? 0 : std::uint64_t{*std::max_element(tags.begin(), tags.end())} + 1;
    if (counted <= kTop && counted >= pastLargest)
        return static_cast<std::uint32_t>(counted);
    if (pastLargest <= kTop)
        return static_cast<std::uint32_t>(pastLargest);
    // Reached only when the largest tag is 4294967295 and nothing past it fits: the tags 0, 1 and
    // 4294967295 give 2, the lowest one not held.
    const std::unordered_set<std::uint32_t> held(tags.begin(), tags.end());
    std::uint32_t lowest = 0;
    while (held.count(lowest) != 0)
        ++lowest;
    return lowest;
}

namespace
{
std::string Saved(const NodeGraph& graph)
{
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}
} // namespace

std::string CheckSaveAndReload(const NodeGraph& graph)
{
    const std::string first = Saved(graph);
    std::string text = first;
    NodeGraph reloaded;
    const ProjectLoadResult result = LoadProjectText(text, reloaded);
    if (!result.ok)
        return "the saved project does not load again: " + result.error;
    const std::string fault = CheckLoadedGraph(reloaded);
    if (!fault.empty())
        return "reloaded, " + fault;
    std::vector<std::uint32_t> tags;
    for (const auto& node : graph.Nodes)
        tags.push_back(node->Tag);
    if (reloaded.TagCount != TagCountAfterLoad(graph.TagCount, tags))
        return "the reloaded TagCount " + std::to_string(reloaded.TagCount) +
               " does not follow the rule";

    // The second line holds TagCount; every other byte must come out the same.
    std::string expected = first;
    const std::size_t lineStart = expected.find('\n') + 1;
    const std::size_t lineEnd = expected.find('\n', lineStart);
    // Loading can raise the count (3 with the tags 0 to 2 becomes 6), so this line is brought up
    // to date before the two saves are compared.
    expected.replace(lineStart, lineEnd - lineStart,
                     "\t\"TagCount\" : " + std::to_string(reloaded.TagCount) + ",");
    if (Saved(reloaded) != expected)
        return "the second save differs from the first in more than TagCount";
    return {};
}
