// The live nodes that an export which goes ahead leaves out, for a front end that warns about
// them: the export itself writes the head's tree and says nothing about the rest.
#ifndef KESTREL_EXPORTOMISSIONS_H
#define KESTREL_EXPORTOMISSIONS_H

#include <cstddef>
#include <string>
#include <vector>

struct Node;
class NodeGraph;

/// Why a node is worth a warning, in the order a node's warnings are listed.
enum class ExportOmissionKind
{
    OtherRoot,   ///< a head other than the one the export starts from, with its tree
    BelowAction, ///< below an Action, whose children the writer skips
    Unreached,   ///< linked under a parent, but in a loop that no head reaches
    RepeatedTag, ///< carries the tag of a node before it, so links by that tag miss it
};

struct ExportOmission
{
    ExportOmissionKind kind = ExportOmissionKind::OtherRoot;
    const Node* node = nullptr;
    std::size_t nodeIndex = 0; ///< the node's place in the graph's Nodes
    /// The root whose tree holds it, the Action it hangs below, or the earlier node with its tag
    const Node* cause = nullptr;
    std::string message; ///< for the user, naming the node and saying why
};

struct ExportOmissions
{
    std::vector<ExportOmission> listed; ///< the first ones, with their messages
    std::size_t count = 0;              ///< all there are, listed or not
};

/// Every live node of `graph` that the export would not write although it is linked (nodes
/// without a parent are refusals, and so is what hangs below them), and every live node that
/// repeats the tag of a live node before it. In the order of the graph's Nodes; only the
/// first `listLimit` are listed, the rest counted. Nothing when no live node is a head.
ExportOmissions FindExportOmissions(const NodeGraph& graph, std::size_t listLimit);

#endif
