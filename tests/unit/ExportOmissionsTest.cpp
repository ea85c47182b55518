// What an export leaves out: held up against the XML the writer really writes, and the loop
// that no root reaches, which the export passes over without a word.
#include "files/ExportOmissions.h"
#include "files/XmlExport.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace
{
/// The elements of an exported document other than Root: its lines that open one.
std::size_t WrittenElements(const std::string& xml)
{
    std::size_t elements = 0;
    std::istringstream lines(xml);
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t start = line.find_first_not_of('\t');
        if (line.compare(start, 2, "</") != 0 && line.compare(start, 6, "<Root>") != 0)
            ++elements;
    }
    return elements;
}

// Random graphs built with the model's bare operations: several heads, children under
// Actions, deleted nodes. Whenever the export goes ahead, each live node is either written or
// warned about, never both.
TEST(ExportOmissions, EveryLiveNodeIsWrittenOrWarnedAbout)
{
    std::mt19937 random(20261222);
    const auto pick = [&](std::uint32_t count)
    { return static_cast<std::uint32_t>(random() % count); };
    int exported = 0;
    int withOmissions = 0;
    for (int round = 0; round < 5000; ++round)
    {
        NodeGraph graph;
        const std::uint32_t count = 1 + pick(9);
        std::vector<Node*> nodes;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            Node* node = graph.CreateNode(pick(2) == 0 ? "Selector" : "Action");
            if (i == 0 || pick(4) == 0)
                node->SetHead(true);
            else
                nodes[pick(static_cast<std::uint32_t>(nodes.size()))]->AddChild(node);
            nodes.push_back(node);
        }
        for (Node* node : nodes)
            if (!node->IsFunction() && node->Children().empty())
                node->AddChild(graph.CreateNode("Action"));
        if (pick(3) == 0)
            nodes[pick(count)]->MarkDeleted();

        std::ostringstream xml;
        if (WriteTreeXml(xml, graph).head == nullptr)
            continue;
        ++exported;
        std::size_t live = 0;
        for (const auto& node : graph.Nodes)
            live += node->IsDeleted() ? 0u : 1u;
        const ExportOmissions omissions = FindExportOmissions(graph, 1000);
        EXPECT_EQ(omissions.count, omissions.listed.size());
        withOmissions += omissions.count > 0 ? 1 : 0;
        for (const ExportOmission& omission : omissions.listed)
        {
            EXPECT_FALSE(omission.node->IsDeleted());
            EXPECT_NE(omission.kind, ExportOmissionKind::RepeatedTag) << "tags are unique here";
        }
        EXPECT_EQ(WrittenElements(xml.str()) + omissions.count, live) << xml.str();
    }
    EXPECT_GT(exported, 1000);
    EXPECT_GT(withOmissions, 500);
}

// Two branches linked under each other: both have a parent and a child, so the export goes
// ahead from its head and drops them.
TEST(ExportOmissions, ALoopThatNoRootReaches)
{
    NodeGraph graph;
    Node* head = graph.CreateNode("Action");
    head->SetHead(true);
    Node* a = graph.CreateNode("Selector");
    Node* b = graph.CreateNode("Sequence");
    a->AddChild(b);
    b->AddChild(a);
    ASSERT_NE(CheckExportable(graph).head, nullptr);

    const ExportOmissions omissions = FindExportOmissions(graph, 10);
    ASSERT_EQ(omissions.count, 2u);
    EXPECT_EQ(omissions.listed[0].node, a);
    EXPECT_EQ(omissions.listed[0].kind, ExportOmissionKind::Unreached);
    EXPECT_EQ(omissions.listed[0].message,
              "node 1 (Selector) is not exported: it is linked in a loop that no root reaches");
    EXPECT_EQ(omissions.listed[1].node, b);
}

TEST(ExportOmissions, OnlyTheListedGetWordsAndAllAreCounted)
{
    NodeGraph graph;
    Node* first = graph.CreateNode("Selector");
    first->SetHead(true);
    for (int i = 0; i < 5; ++i)
        first->AddChild(graph.CreateNode("Action"));
    Node* last = graph.CreateNode("Selector");
    last->SetHead(true);
    last->AddChild(graph.CreateNode("Action"));
    const ExportOmissions omissions = FindExportOmissions(graph, 2);
    EXPECT_EQ(omissions.count, 6u);
    ASSERT_EQ(omissions.listed.size(), 2u);
    EXPECT_EQ(omissions.listed[0].node, first);
    EXPECT_EQ(omissions.listed[1].node, graph.Nodes[1].get());
}
} // namespace
