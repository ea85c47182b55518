#include "ProjectTestSupport.h"

#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace
{
std::unordered_map<const Node*, std::size_t> Positions(const NodeGraph& graph)
{
    std::unordered_map<const Node*, std::size_t> positions;
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i)
        positions.emplace(graph.Nodes[i].get(), i);
    return positions;
}
} // namespace

std::string DescribeGraphFully(const NodeGraph& graph)
{
    std::ostringstream out;
    out << "TagCount " << graph.TagCount << "\n";
    for (const auto& owned : graph.Nodes)
    {
        const Node& n = *owned;
        out << &n << " type=" << n.NodeType << " text=" << n.NodeText << " pos=" << n.Position.x
            << "," << n.Position.y << " ext=" << n.HalfExtent.x << "," << n.HalfExtent.y
            << " drag=" << n.DragOrigin.x << "," << n.DragOrigin.y << " deleted=" << n.IsDeleted
            << " selected=" << n.IsSelected << " head=" << n.IsHead << " tag=" << n.Tag
            << " parentTag=" << n.ParentTag << " index=" << n.Index << " parent=" << n.Parent
            << " children=";
        for (const Node* child : n.Children)
            out << child << ";";
        out << "\n";
    }
    return out.str();
}

std::string DescribeLinks(const NodeGraph& graph)
{
    const auto positions = Positions(graph);
    std::ostringstream out;
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i)
    {
        const Node& n = *graph.Nodes[i];
        if (i > 0)
            out << " ";
        out << n.Tag;
        if (n.IsHead)
            out << "H";
        if (n.Parent != nullptr)
            out << "^" << positions.at(n.Parent);
        if (!n.Children.empty())
        {
            out << "[";
            for (std::size_t c = 0; c < n.Children.size(); ++c)
                out << (c > 0 ? "," : "") << positions.at(n.Children[c]);
            out << "]";
        }
        if (n.Index != 0)
            out << "i" << n.Index;
    }
    return out.str();
}

std::string CheckLoadedGraph(const NodeGraph& graph)
{
    const auto positions = Positions(graph);
    for (std::size_t i = 0; i < graph.Nodes.size(); ++i)
    {
        const Node& n = *graph.Nodes[i];
        const std::string where = "node " + std::to_string(i) + ": ";
        if (n.Tag == graph.TagCount)
            return where + "holds the tag TagCount would hand out";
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
    // Every chain of parents must end; with n nodes a chain longer than n holds a cycle.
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
