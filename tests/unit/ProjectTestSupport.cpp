/*
 * Turns a graph into text so that tests can compare states as plain strings. One form prints node
 * addresses with the fields, which suits before-and-after checks of a single graph; the other
 * replaces pointers with positions in Nodes, so graphs built separately can be compared.
 */
#include "ProjectTestSupport.h"

#include <sstream>
#include <unordered_map>

namespace
{
// Maps each node's address to its slot in Nodes. Deleted nodes keep their slots here, so a printed
// position indexes Nodes directly and not the list of live nodes.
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
        out << &n << " type=" << n.NodeType() << " text=" << n.NodeText()
            << " pos=" << n.Position().x << "," << n.Position().y << " ext=" << n.HalfExtent().x
            << "," << n.HalfExtent().y << " drag=" << n.DragOrigin.x << "," << n.DragOrigin.y
            << " deleted=" << n.IsDeleted() << " selected=" << n.IsSelected()
            << " head=" << n.IsHead() << " tag=" << n.Tag << " parentTag=" << n.ParentTag
            << " index=" << n.Index << " parent=" << n.Parent() << " children=";
        for (const Node* child : n.Children())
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
        if (n.IsHead())
            out << "H";
        // at() throws for a parent that is not in Nodes, so a link leading out of the graph fails
        // the test instead of printing a made-up position.
        if (n.Parent() != nullptr)
            out << "^" << positions.at(n.Parent());
        if (!n.Children().empty())
        {
            out << "[";
            for (std::size_t c = 0; c < n.Children().size(); ++c)
                out << (c > 0 ? "," : "") << positions.at(n.Children()[c]);
            out << "]";
        }
        if (n.Index != 0)
            out << "i" << n.Index;
    }
    return out.str();
}
