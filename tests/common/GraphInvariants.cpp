#include "GraphInvariants.h"

#include "Node.h"

#include <cstdint>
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
        if (n.Tag >= graph.TagCount)
            return where + "tag not below TagCount";
        if (n.IsDeleted || n.IsSelected)
            return where + "loaded deleted or selected";
        if (n.Parent == nullptr)
        {
            if (n.ParentTag != -1)
                return where + "ParentTag without a parent";
        }
        else
        {
            if (positions.count(n.Parent) == 0)
                return where + "parent outside the graph";
            if (n.ParentTag != static_cast<std::int32_t>(n.Parent->Tag))
                return where + "ParentTag does not mirror the parent";
            std::size_t listed = 0;
            for (const Node* sibling : n.Parent->Children)
                listed += sibling == &n;
            if (listed != 1)
                return where + "not listed exactly once by its parent";
        }
        for (const Node* child : n.Children)
            if (child->Parent != &n)
                return where + "lists a child that names another parent";
    }
    // Every chain of parents must end; a chain that meets itself holds a cycle. Chains already
    // walked are not walked again, so the check stays linear.
    std::unordered_set<const Node*> finished;
    for (const auto& owned : graph.Nodes)
    {
        std::unordered_set<const Node*> chain;
        for (const Node* n = owned.get(); n != nullptr && finished.count(n) == 0; n = n->Parent)
        {
            if (!chain.insert(n).second)
                return "cycle through tag " + std::to_string(n->Tag);
        }
        finished.insert(chain.begin(), chain.end());
    }
    return {};
}
