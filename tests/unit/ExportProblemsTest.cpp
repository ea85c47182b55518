// The list of every export problem: it is empty exactly when the export goes ahead, it names
// each node with what is wrong, and it lists a file's nodes in their order.
#include "files/ExportProblems.h"
#include "files/ProjectReader.h"
#include "files/XmlExport.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Messages(const ExportProblems& problems)
{
    std::vector<std::string> messages;
    for (const ExportProblem& problem : problems.listed)
        messages.push_back(problem.message);
    return messages;
}

const char kNoRoot[] = "no node is the root; make the top node of the tree the root with Set Root";

// Any graph, built with the model's bare operations (links the editor's rules would refuse,
// deleted nodes still listed, several heads): the list and the export agree on every one.
TEST(ExportProblems, EmptyExactlyWhenTheExportGoesAhead)
{
    const std::vector<std::string> types{"Action", "Selector", "Sequence", "Bad Type", "Sel\xC3("};
    const std::vector<std::string> labels{"", "Flee", "a\x01", "\xFF", "&<>"};
    std::mt19937 random(20261221);
    const auto pick = [&](std::size_t count)
    { return static_cast<std::size_t>(random() % static_cast<std::uint32_t>(count)); };
    int exported = 0;
    int refused = 0;
    for (int round = 0; round < 20000; ++round)
    {
        NodeGraph other; // outlives the graph that lists its nodes
        NodeGraph graph;
        // A sound tree first: a head, each later node under an earlier branch, and an Action
        // under every branch left without a child.
        const std::size_t count = 1 + pick(7);
        std::vector<Node*> branches;
        for (std::size_t i = 0; i < count; ++i)
        {
            Node* node = graph.CreateNode(i == 0 || pick(2) == 0 ? "Selector" : "Action");
            node->SetNodeText(labels[1]);
            if (i == 0)
                node->SetHead(true);
            else
                branches[pick(branches.size())]->AddChild(node);
            if (!node->IsFunction())
                branches.push_back(node);
        }
        for (Node* branch : branches)
            if (branch->Children().empty())
                branch->AddChild(graph.CreateNode("Action"));
        // Then a few faults of any kind, or none.
        const std::size_t size = graph.Nodes.size();
        const auto any = [&] { return graph.Nodes[pick(size)].get(); };
        for (std::size_t faults = pick(4); faults > 0; --faults)
        {
            switch (pick(7))
            {
            case 0:
                any()->SetNodeType(types[pick(types.size())]);
                break;
            case 1:
                any()->SetNodeText(labels[pick(labels.size())]);
                break;
            case 2:
                any()->SetHead(pick(2) == 0);
                break;
            case 3:
                any()->MarkDeleted();
                break;
            case 4:
                any()->AddChild(any()); // loops, second listings, links to deleted nodes
                break;
            case 5:
                // A node of another graph, which only code like this can link.
                any()->AddChild(other.CreateNode(pick(2) == 0 ? "Action" : "Selector"));
                break;
            default:
                any()->DetachFromParent();
                break;
            }
        }
        const bool goesAhead = CheckExportable(graph).head != nullptr;
        const ExportProblems problems = FindExportProblems(graph, 1000);
        ASSERT_EQ(problems.count == 0, goesAhead)
            << "round " << round << ": " << CheckExportable(graph).error << " / "
            << (problems.listed.empty() ? std::string() : problems.listed[0].message);
        ASSERT_EQ(problems.listed.size(), problems.count);
        (goesAhead ? exported : refused) += 1;
    }
    EXPECT_GT(exported, 1000);
    EXPECT_GT(refused, 1000);
}

class ExportProblemsOf : public ::testing::Test
{
protected:
    NodeGraph graph;

    Node* Make(const std::string& type, const std::string& label = "", Node* parent = nullptr)
    {
        Node* node = graph.CreateNode(type);
        node->SetNodeText(label);
        if (parent != nullptr)
            parent->AddChild(node);
        return node;
    }
};

TEST_F(ExportProblemsOf, AnEmptyGraphHasNoRoot)
{
    EXPECT_EQ(Messages(FindExportProblems(graph, 100)), std::vector<std::string>{kNoRoot});
}

TEST_F(ExportProblemsOf, EachNodeIsNamedWithEachOfItsProblemsInTheGraphsOrder)
{
    Node* guard = Make("Selector", "Guard");
    guard->SetHead(true);
    Make("Sequence", "", guard);           // node 1: a branch without children
    Make("Action", "Flee");                // node 2: linked nowhere
    Make("Random Selector", "", guard);    // node 3: no element name, no children
    Make("Action", "bell\x07", guard);     // node 4
    Make("Action", "\xC3\x28", guard);     // node 5
    Node* lost = Make("Selector", "lost"); // node 6: not linked, and its tree is checked too
    Make("Bad:Type", "", lost);            // node 7
    EXPECT_EQ(Messages(FindExportProblems(graph, 100)),
              (std::vector<std::string>{
                  "node 1 (Sequence) has no children, but only an Action may be a leaf",
                  "node 2 (Action \"Flee\") has no parent and is not the root",
                  "node 3 (\"Random Selector\") has no children, but only an Action may be a leaf",
                  "node 3 (\"Random Selector\") has a type that is not a valid XML element name: "
                  "an element name starts with a letter or \"_\" and holds only letters, digits, "
                  "\"-\", \"_\" and \".\", without spaces",
                  "node 4 (Action \"bell\\x07\") has a label that holds the control character "
                  "0x07, which an XML file cannot hold",
                  "node 5 (Action \"\\xC3(\") has a label that is not valid UTF-8 text (the byte "
                  "0xC3 cannot stand there)",
                  "node 6 (Selector \"lost\") has no parent and is not the root",
                  "node 7 (\"Bad:Type\") has no children, but only an Action may be a leaf",
                  "node 7 (\"Bad:Type\") has a type that is not a valid XML element name: an "
                  "element name starts with a letter or \"_\" and holds only letters, digits, "
                  "\"-\", \"_\" and \".\", without spaces",
              }));
}

TEST_F(ExportProblemsOf, LoopsAndNodesListedTwiceAreNamed)
{
    Node* head = Make("Selector");
    head->SetHead(true);
    Node* inner = Make("Sequence", "", head);
    inner->AddChild(head); // the head below its own child
    Node* leaf = Make("Action", "twice", inner);
    inner->AddChild(leaf);
    EXPECT_EQ(Messages(FindExportProblems(graph, 100)),
              (std::vector<std::string>{
                  "node 0 (Selector) is linked below itself, so its links form a loop",
                  "node 2 (Action \"twice\") is linked in more than one place in the tree"}));
}

TEST_F(ExportProblemsOf, OnlyTheFirstAreListedAndAllAreCounted)
{
    for (int i = 0; i < 250; ++i)
        Make("Action");
    const ExportProblems problems = FindExportProblems(graph, 100);
    EXPECT_EQ(problems.count, 251u) << "no root, and 250 nodes without a parent";
    ASSERT_EQ(problems.listed.size(), 100u);
    EXPECT_EQ(problems.listed[0].message, kNoRoot);
    EXPECT_EQ(problems.listed[99].message, "node 98 (Action) has no parent and is not the root");
    EXPECT_EQ(problems.listed[99].nodeIndex, 98u);
}

// A loaded node without a parent whose file named one: the reason the link was not made.
TEST(ExportProblemsOfALoad, SayWhyANamedParentIsNone)
{
    std::string text = R"({"TagCount": 5, "Nodes": [
{"NodeType": "Selector", "NodeText": "", "Position": [0, 0], "HalfExtent": [1, 1], "IsHead": true, "Tag": 0, "ParentTag": -1},
{"NodeType": "Selector", "NodeText": "a", "Position": [0, 0], "HalfExtent": [1, 1], "IsHead": false, "Tag": 1, "ParentTag": 2},
{"NodeType": "Selector", "NodeText": "b", "Position": [0, 0], "HalfExtent": [1, 1], "IsHead": false, "Tag": 2, "ParentTag": 1},
{"NodeType": "Action", "NodeText": "", "Position": [0, 0], "HalfExtent": [1, 1], "IsHead": false, "Tag": 3, "ParentTag": 3},
{"NodeType": "Action", "NodeText": "", "Position": [0, 0], "HalfExtent": [1, 1], "IsHead": false, "Tag": 4, "ParentTag": -7}
]})";
    NodeGraph graph;
    ProjectSourceMap map;
    ASSERT_TRUE(LoadProjectText(text, graph, &map).ok);
    ASSERT_EQ(map.nodes.size(), 5u);
    EXPECT_EQ(map.nodes[0].offset, 27u);
    EXPECT_EQ(map.nodes[4].parentTag, -7);
    EXPECT_EQ(
        Messages(FindExportProblems(graph, 100, &map)),
        (std::vector<std::string>{
            "node 0 (Selector) has no children, but only an Action may be a leaf",
            "node 1 (Selector \"a\") has no children, but only an Action may be a leaf",
            "node 2 (Selector \"b\") has no parent and is not the root; its ParentTag 1 names "
            "node 1 (Selector \"a\"), which is linked below it",
            "node 3 (Action) has no parent and is not the root; its ParentTag 3 names the "
            "node itself",
            "node 4 (Action) has no parent and is not the root; its ParentTag -7 names no "
            "node"}));
}
} // namespace
