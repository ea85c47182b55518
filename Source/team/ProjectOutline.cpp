/*
 * Prints the live nodes of a graph as indented text in up to two passes over Nodes. The first
 * writes each tree when it meets the top node and only notes whether some node stands alone; the
 * second runs if one did and lists those nodes. StandsAlone decides in both passes, so a live node
 * without a parent is written by just one of them.
 */
#include "team/ProjectOutline.h"

#include "files/XmlNameRules.h"
#include "model/Node.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr std::size_t kIndent = 2;
/// Deeper lines are indented no further but say their depth, "[65] ": the outline of a chain
/// stays linear in its length.
constexpr std::size_t kDeepestIndent = 64;

void WriteLine(std::ostream& out, const Node& node, std::size_t depth)
{
    // Depth 3 gives 6 spaces. At depth 65 the indent stays at 128 spaces and "[65] " follows it.
    std::string line(std::min(depth, kDeepestIndent) * kIndent, ' ');
    if (depth > kDeepestIndent)
        line += "[" + std::to_string(depth) + "] ";
    line += XmlExporting::IsValidElementName(node.NodeType())
                ? XmlExporting::ShownText(node.NodeType())
                : "\"" + XmlExporting::ShownText(node.NodeType()) + "\"";
    if (!node.NodeText().empty())
        line += " \"" + XmlExporting::ShownText(node.NodeText()) + "\"";
    line += " #" + std::to_string(node.Tag);
    if (node.IsHead())
        line += " (root)";
    line += '\n';
    out << line;
}

// A live child or the root flag is enough to make a parentless node a tree; a node whose children
// are all deleted stands alone.
bool StandsAlone(const Node& node)
{
    if (node.Parent() != nullptr || node.IsHead())
        return false;
    for (const Node* child : node.Children())
        if (!child->IsDeleted())
            return false;
    return true;
}

/// Depth first with a stack of its own: a chain may be far deeper than the call stack.
void WriteTree(std::ostream& out, const Node& top,
               std::vector<std::pair<const Node*, std::size_t>>& stack)
{
    stack.assign(1, {&top, 0});
    while (!stack.empty())
    {
        // Copied rather than referenced, since pop_back destroys the entry.
        const auto [node, depth] = stack.back();
        stack.pop_back();
        WriteLine(out, *node, depth);
        // Pushed last child first, so the first child is popped next and its whole subtree is
        // written before its next sibling. Skipping a deleted child also skips whatever hangs
        // below it.
        for (auto child = node->Children().rbegin(); child != node->Children().rend(); ++child)
            if (!(*child)->IsDeleted())
                stack.emplace_back(*child, depth + 1);
    }
}
} // namespace

void WriteOutline(std::ostream& out, const NodeGraph& graph)
{
    std::vector<std::pair<const Node*, std::size_t>> stack;
    bool alone = false;
    for (const NodePtr& node : graph.Nodes)
        if (!node->IsDeleted() && node->Parent() == nullptr)
        {
            if (StandsAlone(*node))
                alone = true;
            else
                WriteTree(out, *node, stack);
        }
    if (!alone)
        return;
    out << "not in a tree:\n";
    for (const NodePtr& node : graph.Nodes)
        if (!node->IsDeleted() && StandsAlone(*node))
            WriteLine(out, *node, 1);
}
