// What an export leaves out. The writer starts at the last live head and walks its tree; it
// writes an Action's label and skips whatever hangs below it, and it never looks at the trees
// of other heads. Walks in the writer's order mark each node with the reason it is left out;
// whatever no head and no unlinked node reaches is linked in a loop of its own.
#include "files/ExportOmissions.h"

#include "files/ExportProblems.h"
#include "model/Node.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace
{
/// What a walk found a node to be.
enum class Reach : std::uint8_t
{
    None,      ///< no walk met it (yet)
    Written,   ///< in the exported tree
    Unwritten, ///< left out, with a warning
    Refused,   ///< below a node without a parent: its refusal says enough
};

class OmissionWalker
{
public:
    OmissionWalker(const NodeGraph& graph, std::vector<ExportOmission>& found)
        : m_graph(graph), m_reach(graph.Nodes.size(), Reach::None), m_found(found)
    {
    }

    bool Met(const Node& node) const { return m_reach[node.Slot] != Reach::None; }

    /// Marks `top`'s tree, as far as no earlier walk met it, with `reach`; with Written, the
    /// walk stops at Actions as the writer does and returns those that have live children.
    std::vector<const Node*> Walk(const Node& top, Reach reach, ExportOmissionKind kind,
                                  const Node* cause)
    {
        std::vector<const Node*> actionsWithChildren;
        std::vector<const Node*> pending{&top};
        while (!pending.empty())
        {
            const Node& node = *pending.back();
            pending.pop_back();
            if (Met(node))
                continue;
            m_reach[node.Slot] = reach;
            if (reach == Reach::Unwritten)
                m_found.push_back({kind, &node, node.Slot, cause, {}});
            const bool stops = reach == Reach::Written && node.IsFunction();
            bool liveChild = false;
            // Pushed last to first, so that nodes are met in the writer's order.
            for (auto child = node.Children().rbegin(); child != node.Children().rend(); ++child)
            {
                if ((*child)->IsDeleted() || !m_graph.Owns(*child))
                    continue;
                liveChild = true;
                if (!stops)
                    pending.push_back(*child);
            }
            if (stops && liveChild)
                actionsWithChildren.push_back(&node);
        }
        return actionsWithChildren;
    }

private:
    const NodeGraph& m_graph;
    std::vector<Reach> m_reach; ///< by the node's place in the graph
    std::vector<ExportOmission>& m_found;
};

/// `head` is the node the export starts from; only a repeated tag is found without one.
std::string Message(const ExportOmission& omission, const Node* head)
{
    const Node& node = *omission.node;
    const Node& cause = *omission.cause;
    const std::string name = NamedNode(node);
    const std::string lastRoot = head == nullptr ? std::string()
                                                 : "only the tree of the last root in the file, " +
                                                       NamedNode(*head) + ", is exported";
    switch (omission.kind)
    {
    case ExportOmissionKind::OtherRoot:
        if (&node == &cause)
            return name + " is a root, but " + lastRoot +
                   "; its tree is left out (make one node the only root with Set Root)";
        return name + " is not exported: it is in the tree of the root " + NamedNode(cause) +
               ", and " + lastRoot;
    case ExportOmissionKind::BelowAction:
        return name + " is not exported: it hangs below " + NamedNode(cause) +
               ", and nothing below an " + kFunctionNodeType + " is exported";
    case ExportOmissionKind::Unreached:
        return name + " is not exported: it is linked in a loop that no root reaches";
    case ExportOmissionKind::RepeatedTag:
    {
        // The earlier node carries the same tag: its name without "node N ".
        const std::string earlier = NamedNode(cause);
        return name + " repeats the tag of an earlier node " + earlier.substr(earlier.find('(')) +
               ", so a ParentTag of " + std::to_string(node.Tag) +
               " links only to that earlier node (give each node a tag of its own)";
    }
    }
    return name;
}

void FindRepeatedTags(const NodeGraph& graph, std::vector<ExportOmission>& found)
{
    std::unordered_map<std::uint32_t, const Node*> firstWithTag;
    firstWithTag.reserve(graph.Nodes.size());
    for (const auto& owned : graph.Nodes)
    {
        const Node& node = *owned;
        if (node.IsDeleted())
            continue;
        const auto [first, isFirst] = firstWithTag.emplace(node.Tag, &node);
        if (isFirst)
            continue;
        found.push_back({ExportOmissionKind::RepeatedTag, &node, node.Slot, first->second, {}});
    }
}

/// The nodes that the export from `head` leaves out although they are linked.
void FindOmittedNodes(const NodeGraph& graph, const Node& head, std::vector<ExportOmission>& found)
{
    OmissionWalker walker(graph, found);
    const std::vector<const Node*> actions =
        walker.Walk(head, Reach::Written, ExportOmissionKind::OtherRoot, nullptr);
    for (const Node* action : actions)
        for (const Node* child : action->Children())
            if (!child->IsDeleted() && graph.Owns(child))
                walker.Walk(*child, Reach::Unwritten, ExportOmissionKind::BelowAction, action);
    for (const auto& owned : graph.Nodes)
        if (!owned->IsDeleted() && owned->IsHead())
            walker.Walk(*owned, Reach::Unwritten, ExportOmissionKind::OtherRoot, owned.get());
    for (const auto& owned : graph.Nodes)
        if (!owned->IsDeleted() && owned->Parent() == nullptr)
            walker.Walk(*owned, Reach::Refused, ExportOmissionKind::OtherRoot, nullptr);
    for (const auto& owned : graph.Nodes)
        if (!owned->IsDeleted() && !walker.Met(*owned))
            walker.Walk(*owned, Reach::Unwritten, ExportOmissionKind::Unreached, owned.get());
}
} // namespace

ExportOmissions FindExportOmissions(const NodeGraph& graph, std::size_t listLimit)
{
    std::vector<ExportOmission> found;
    const Node* head = nullptr;
    for (const auto& node : graph.Nodes)
        if (!node->IsDeleted() && node->IsHead())
            head = node.get();
    if (head != nullptr)
        FindOmittedNodes(graph, *head, found);
    FindRepeatedTags(graph, found);

    std::stable_sort(found.begin(), found.end(),
                     [](const ExportOmission& a, const ExportOmission& b)
                     {
                         if (a.nodeIndex != b.nodeIndex)
                             return a.nodeIndex < b.nodeIndex;
                         return a.kind < b.kind;
                     });
    ExportOmissions omissions;
    omissions.count = found.size();
    if (found.size() > listLimit)
        found.resize(listLimit);
    for (ExportOmission& omission : found)
        omission.message = Message(omission, head);
    omissions.listed = std::move(found);
    return omissions;
}
