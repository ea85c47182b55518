// Every reason the XML export refuses a graph, each naming its node, for a front end that lists
// them all; the export itself stops at the first and says it in the editor's words.
#ifndef KESTREL_EXPORTPROBLEMS_H
#define KESTREL_EXPORTPROBLEMS_H

#include <cstddef>
#include <string>
#include <vector>

struct Node;
class NodeGraph;
struct ProjectSourceMap;

/// What is wrong, in the order a node's problems are listed.
enum class ExportProblemKind
{
    NoRoot,      ///< no live node is the head
    NoParent,    ///< a live node other than a head is linked under no parent
    NoChildren,  ///< a live branch node has no live child
    BadType,     ///< a branch's type is no valid XML element name
    BadLabel,    ///< a leaf's label cannot stand in XML
    Loop,        ///< the walk from the head meets a node on its own path
    LinkedTwice, ///< the walk meets a node it has written already
    Foreign,     ///< the walk meets a node of another graph
};

/// The index of no node: a problem of the graph as a whole, or of a node of another graph.
inline constexpr std::size_t kNoNodeIndex = static_cast<std::size_t>(-1);

struct ExportProblem
{
    ExportProblemKind kind = ExportProblemKind::NoRoot;
    const Node* node = nullptr;           ///< nullptr for NoRoot
    std::size_t nodeIndex = kNoNodeIndex; ///< the node's place in the graph's Nodes
    std::string message; ///< for the user, naming the node: "node 12 (Action "Flee") has ..."
};

struct ExportProblems
{
    std::vector<ExportProblem> listed; ///< the first ones, with their messages
    std::size_t count = 0;             ///< all there are, listed or not
};

/// "node 12 (Action "Flee")": the tag, the type (quoted when it is no element name, so that
/// its spaces show) and the label when there is one, as messages about a node name it.
std::string ExportNodeName(const Node& node);

/// Every reason ExportTreeXml refuses `graph`: none exactly when CheckExportable passes. A
/// problem of the whole graph comes first, then those of each node in the order of the graph's
/// Nodes (nodes of another graph last). Only the first `listLimit` are listed; the rest are
/// counted. Types and labels are checked where the export would write them: in the head's tree,
/// and in the trees of nodes that are not linked yet.
/// `sources`, when given as the load of `graph` filled it, says more about a node without a
/// parent whose file named one: that no node carries the tag, or that the named node is below it.
ExportProblems FindExportProblems(const NodeGraph& graph, std::size_t listLimit,
                                  const ProjectSourceMap* sources = nullptr);

#endif
