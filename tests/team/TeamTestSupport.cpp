/*
 * Keeps a project as a plain table of nodes, edits it by copying, and turns it into a graph by
 * writing project text and giving that to the real loader. Links are held only as parent tags and
 * sibling order keys; lists of children are worked out from these when needed. Graphs are then
 * described as text, so a table and a merged graph can be compared as strings.
 */
#include "TeamTestSupport.h"

#include "files/ProjectReader.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

// The reference points into nodes, so adding or erasing nodes ends its use. An unknown tag fails
// the test and yields the first node, which lets the edit go on; the table must not be empty.
TestNode& TestProject::At(std::uint32_t tag)
{
    for (TestNode& node : nodes)
        if (node.tag == tag)
            return node;
    ADD_FAILURE() << "no node " << tag;
    return nodes.front();
}

// Nodes without a parent are not siblings, so kNoParentTag gives an empty list.
std::vector<std::uint32_t> TestProject::ChildrenOf(std::int64_t parent) const
{
    std::vector<const TestNode*> children;
    for (const TestNode& node : nodes)
        if (node.parent == parent && parent != kNoParentTag)
            children.push_back(&node);
    // The sort is stable so that equal keys leave siblings in table order.
    std::stable_sort(children.begin(), children.end(),
                     [](const TestNode* a, const TestNode* b) { return a->order < b->order; });
    std::vector<std::uint32_t> tags;
    for (const TestNode* child : children)
        tags.push_back(child->tag);
    return tags;
}

// The width follows the text's length, as if measured: "Strike" gives 142. Even an unchanged text
// sets it, so "S" again turns 100 into 107.
TestProject TestProject::Relabel(std::uint32_t tag, const std::string& text) const
{
    TestProject edited = *this;
    edited.At(tag).text = text;
    edited.At(tag).width = 100 + 7 * static_cast<int>(text.size());
    return edited;
}

// Only the height follows the type ("Selector" gives 58), so a merged size shows which side's edit
// it came from.
TestProject TestProject::Retype(std::uint32_t tag, const std::string& type) const
{
    TestProject edited = *this;
    edited.At(tag).type = type;
    edited.At(tag).height = 50 + static_cast<int>(type.size());
    return edited;
}

TestProject TestProject::Move(std::uint32_t tag, int x, int y) const
{
    TestProject edited = *this;
    edited.At(tag).x = x;
    edited.At(tag).y = y;
    return edited;
}

TestProject TestProject::Relink(std::uint32_t tag, std::int64_t parent) const
{
    TestProject edited = *this;
    // Starting at -1 gives a first child key 0. A node already under this parent is counted too,
    // so relinking it there moves it to the end.
    int last = -1;
    for (const TestNode& node : edited.nodes)
        if (node.parent == parent)
            last = std::max(last, node.order);
    edited.At(tag).parent = parent;
    edited.At(tag).order = last + 1;
    return edited;
}

TestProject TestProject::Add(const std::string& type, const std::string& text,
                             std::int64_t parent) const
{
    TestProject edited = *this;
    TestNode node;
    // Remove leaves the count alone, so a removed node's tag is not given out again.
    node.tag = edited.tagCount++;
    node.type = type;
    node.text = text;
    edited.nodes.push_back(node);
    return edited.Relink(node.tag, parent);
}

TestProject TestProject::Remove(std::uint32_t tag) const
{
    TestProject edited = *this;
    for (TestNode& node : edited.nodes)
        if (node.parent == tag)
            node.parent = kNoParentTag;
    // The tag must be in the table; no failure is reported here as At would.
    edited.nodes.erase(std::find_if(edited.nodes.begin(), edited.nodes.end(),
                                    [&](const TestNode& node) { return node.tag == tag; }));
    return edited;
}

// Clears the mark on the other nodes and leaves links alone, so the new root may still have a
// parent.
TestProject TestProject::MakeRoot(std::uint32_t tag) const
{
    TestProject edited = *this;
    for (TestNode& node : edited.nodes)
        node.head = node.tag == tag;
    return edited;
}

TestProject TestProject::Reorder(std::int64_t parent, const std::vector<std::uint32_t>& tags) const
{
    TestProject edited = *this;
    // Compares counts only: the tags must be this parent's own children, each once.
    EXPECT_EQ(tags.size(), ChildrenOf(parent).size());
    for (std::size_t i = 0; i < tags.size(); ++i)
        edited.At(tags[i]).order = static_cast<int>(i);
    return edited;
}

// The node needs a parent, since its tag is looked for among that parent's children.
TestProject TestProject::ToFront(std::uint32_t tag) const
{
    TestProject edited = *this;
    std::vector<std::uint32_t> order = ChildrenOf(edited.At(tag).parent);
    order.erase(std::find(order.begin(), order.end(), tag));
    order.insert(order.begin(), tag);
    return edited.Reorder(edited.At(tag).parent, order);
}

// Type and text are written unescaped, so they must hold no quotes or backslashes.
std::string ProjectJson(const TestProject& project)
{
    // Keyed by tag; a node without a parent has no entry and gets 0 when its line is written.
    std::map<std::uint32_t, std::size_t> index;
    for (const TestNode& node : project.nodes)
    {
        const std::vector<std::uint32_t> children = project.ChildrenOf(node.tag);
        for (std::size_t i = 0; i < children.size(); ++i)
            index[children[i]] = i;
    }
    std::ostringstream out;
    out << "{\"TagCount\": " << project.tagCount << ", \"Nodes\": [";
    const char* separator = "\n";
    for (const TestNode& node : project.nodes)
    {
        out << separator << "{\"NodeType\": \"" << node.type << "\", \"NodeText\": \"" << node.text
            << "\", \"Position\": [" << node.x << ", " << node.y << "], \"HalfExtent\": ["
            << node.width << ", " << node.height
            << "], \"IsHead\": " << (node.head ? "true" : "false") << ", \"Tag\": " << node.tag
            << ", \"ParentTag\": " << node.parent << ", \"Index\": " << index[node.tag] << "}";
        separator = ",\n";
    }
    out << "\n]}\n";
    return out.str();
}

void LoadTestProject(const TestProject& project, NodeGraph& graph)
{
    std::string text = ProjectJson(project);
    const ProjectLoadResult result = LoadProjectText(text, graph);
    // ASSERT returns from this function only, so callers carry on after a failed load.
    ASSERT_TRUE(result.ok) << result.error;
}

std::string Describe(const NodeGraph& graph)
{
    std::ostringstream out;
    out << "TagCount " << graph.TagCount << "\n";
    for (const NodePtr& node : graph.Nodes)
    {
        // Deleted nodes can still stand in Nodes and would otherwise count as a difference.
        if (node->IsDeleted())
            continue;
        out << node->Tag << " " << node->NodeType() << " \"" << node->NodeText() << "\" ("
            << node->Position().x << ", " << node->Position().y << ") " << node->HalfExtent().x
            << "x" << node->HalfExtent().y << (node->IsHead() ? " root" : "") << " under "
            << node->ParentTag << " children";
        for (const Node* child : node->Children())
            out << " " << child->Tag;
        out << "\n";
    }
    return out.str();
}

std::string Describe(const TestProject& project)
{
    NodeGraph graph;
    LoadTestProject(project, graph);
    // Set before describing, because the count is part of the text compared.
    graph.TagCount = project.tagCount;
    return Describe(graph);
}
