// The export's refusals, all of them. The rules are the export's: a head (the last live one in
// the graph's order is where the export starts), every other live node under a parent, every
// live branch with a live child, and a walk of the head's tree in the writer's order that meets
// each node once, with valid element names and labels XML can hold. Nodes are collected with
// the kind of their problem first and sorted; only the listed ones get their words.
#include "files/ExportProblems.h"

#include "files/ProjectReader.h"
#include "files/XmlNameRules.h"
#include "model/Node.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

std::string NamedNode(const Node& node)
{
    std::string name = "node " + std::to_string(node.Tag) + " (";
    name += XmlExporting::IsValidElementName(node.NodeType())
                ? XmlExporting::ShownText(node.NodeType())
                : "\"" + XmlExporting::ShownText(node.NodeType()) + "\"";
    if (!node.NodeText().empty())
        name += " \"" + XmlExporting::ShownText(node.NodeText()) + "\"";
    return name + ")";
}

namespace
{
using XmlExporting::CharacterDataFault;
using XmlExporting::IsValidElementName;
using XmlExporting::ShownText;

bool HasLiveChild(const Node& node)
{
    for (const Node* child : node.Children())
        if (!child->IsDeleted())
            return true;
    return false;
}

/// Why a loaded node has no parent although its file named one: the loader makes no link to
/// a tag no node carries, nor one that would close a loop (the named node is then this one or
/// lies below it).
std::string WhyNotLinked(const NodeGraph& graph, const Node& node, const ProjectSourceMap* sources,
                         std::size_t index)
{
    if (sources == nullptr || index >= sources->nodes.size() || index >= graph.Nodes.size() ||
        graph.Nodes[index].get() != &node)
        return {};
    const std::int32_t parentTag = sources->nodes[index].parentTag;
    if (parentTag == -1)
        return {};
    const std::string named = "; its ParentTag " + std::to_string(parentTag);
    const Node* parent = graph.FindByTag(static_cast<std::uint32_t>(parentTag));
    if (parent == nullptr)
        return named + " names no node";
    if (parent == &node)
        return named + " names the node itself";
    return named + " names " + NamedNode(*parent) + ", which is linked below it";
}

std::string Message(const NodeGraph& graph, const ExportProblem& problem,
                    const ProjectSourceMap* sources)
{
    if (problem.kind == ExportProblemKind::NoRoot)
        return "no node is the root; make the top node of the tree the root with Set Root";
    const Node& node = *problem.node;
    const std::string name = NamedNode(node);
    switch (problem.kind)
    {
    case ExportProblemKind::NoRoot:
        break;
    case ExportProblemKind::NoParent:
        return name + " has no parent and is not the root" +
               WhyNotLinked(graph, node, sources, problem.nodeIndex);
    case ExportProblemKind::NoChildren:
        return name + " has no children, but only an " + kFunctionNodeType + " may be a leaf";
    case ExportProblemKind::BadType:
        return name + " has a type that is not a valid XML element name: an element name starts "
                      "with a letter or \"_\" and holds only letters, digits, \"-\", \"_\" and "
                      "\".\", without spaces";
    case ExportProblemKind::BadLabel:
        return name + " has a label that " + CharacterDataFault(node.NodeText());
    case ExportProblemKind::Loop:
        return name + " is linked below itself, so its links form a loop";
    case ExportProblemKind::LinkedTwice:
        return name + " is linked in more than one place in the tree";
    case ExportProblemKind::Foreign:
        return name + " is not a node of this project";
    }
    return name;
}

/// Whether and when a walk met a node.
struct Mark
{
    std::uint32_t walk = 0; ///< the walk that met it, counting from 1; 0 for none
    bool onPath = false;    ///< it is a branch on the current walk's path
};

/// Walks trees as the export's writer does and collects the problems of the nodes it meets.
/// A later walk passes over what an earlier one met: the head may hang below a node that is
/// not linked yet, and that is no second place in the tree the export writes.
class TreeWalker
{
public:
    TreeWalker(const NodeGraph& graph, std::vector<ExportProblem>& found)
        : m_graph(graph), m_marks(graph.Nodes.size()), m_found(found)
    {
    }

    /// The node's place in the graph, or kNoNodeIndex for a node it does not own.
    std::size_t IndexOf(const Node& node) const
    {
        return m_graph.Owns(&node) ? node.Slot : kNoNodeIndex;
    }

    bool Met(const Node& node) { return m_marks[node.Slot].walk != 0; }

    void Walk(const Node& top)
    {
        ++m_walk;
        struct Frame
        {
            const Node* node;
            std::size_t next;
        };
        std::vector<Frame> path;
        if (Enter(top))
            path.push_back({&top, 0});
        while (!path.empty())
        {
            Frame& frame = path.back();
            const auto& children = frame.node->Children();
            if (frame.next == children.size())
            {
                m_marks[frame.node->Slot].onPath = false;
                path.pop_back();
                continue;
            }
            const Node* child = children[frame.next++];
            if (!child->IsDeleted() && Enter(*child))
                path.push_back({child, 0});
        }
    }

    void Add(ExportProblemKind kind, const Node& node)
    {
        ExportProblem problem;
        problem.kind = kind;
        problem.node = &node;
        problem.nodeIndex = IndexOf(node);
        m_found.push_back(std::move(problem));
    }

private:
    /// Checks `node` as the writer reaches it; true for a branch whose children come next. A
    /// node of another graph, which only code that links nodes of two graphs by hand can bring,
    /// is where the export stops; so does the walk.
    bool Enter(const Node& node)
    {
        if (!m_graph.Owns(&node))
        {
            Add(ExportProblemKind::Foreign, node);
            return false;
        }
        Mark& mark = m_marks[node.Slot];
        if (mark.walk == m_walk)
            Add(mark.onPath ? ExportProblemKind::Loop : ExportProblemKind::LinkedTwice, node);
        if (mark.walk != 0)
            return false;
        mark.walk = m_walk;
        if (node.IsFunction())
        {
            if (!CharacterDataFault(node.NodeText()).empty())
                Add(ExportProblemKind::BadLabel, node);
            return false;
        }
        if (!IsValidElementName(node.NodeType()))
            Add(ExportProblemKind::BadType, node);
        mark.onPath = true;
        return true;
    }

    const NodeGraph& m_graph;
    std::vector<Mark> m_marks; ///< by the node's place in the graph
    std::vector<ExportProblem>& m_found;
    std::uint32_t m_walk = 0;
};
} // namespace

ExportProblems FindExportProblems(const NodeGraph& graph, std::size_t listLimit,
                                  const ProjectSourceMap* sources)
{
    std::vector<ExportProblem> found;
    TreeWalker walker(graph, found);

    const Node* head = nullptr;
    for (const auto& node : graph.Nodes)
        if (!node->IsDeleted() && node->IsHead())
            head = node.get();
    if (head == nullptr)
        found.emplace_back();

    // Node::IsUnlinked, except that a deleted child does not count: the export skips it.
    for (const auto& owned : graph.Nodes)
    {
        const Node& node = *owned;
        if (node.IsDeleted())
            continue;
        if (!node.IsHead() && node.Parent() == nullptr)
            walker.Add(ExportProblemKind::NoParent, node);
        if (!node.IsFunction() && !HasLiveChild(node))
            walker.Add(ExportProblemKind::NoChildren, node);
    }

    if (head != nullptr)
        walker.Walk(*head);
    // A node that is not linked yet will be written once it is: its tree is checked too. These
    // walks only add to a list that is not empty already.
    for (const auto& owned : graph.Nodes)
    {
        const Node& node = *owned;
        if (!node.IsDeleted() && !node.IsHead() && node.Parent() == nullptr && !walker.Met(node))
            walker.Walk(node);
    }

    std::stable_sort(found.begin(), found.end(),
                     [](const ExportProblem& a, const ExportProblem& b)
                     {
                         const bool aWhole = a.kind == ExportProblemKind::NoRoot;
                         const bool bWhole = b.kind == ExportProblemKind::NoRoot;
                         if (aWhole != bWhole)
                             return aWhole;
                         if (a.nodeIndex != b.nodeIndex)
                             return a.nodeIndex < b.nodeIndex;
                         return a.kind < b.kind;
                     });
    ExportProblems problems;
    problems.count = found.size();
    if (found.size() > listLimit)
        found.resize(listLimit);
    for (ExportProblem& problem : found)
        problem.message = Message(graph, problem, sources);
    problems.listed = std::move(found);
    return problems;
}
