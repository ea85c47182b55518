// The import and the layout of a whole graph in one process, on trees a million nodes deep and
// a million nodes wide: expat's stack and the layout's own ones, never the call stack. The
// nodes keep the size a new node has, as no texts are measured here.
#include "files/XmlImport.h"
#include "TestFiles.h"
#include "layout/GraphLayout.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
constexpr std::size_t kMillion = 1000000;

void ImportAndLayOut(const std::string& xml, NodeGraph& graph)
{
    std::istringstream in(xml);
    const XmlImportResult result = ImportTreeXml(in, graph);
    ASSERT_TRUE(result.ok) << result.line << ":" << result.column << ": " << result.error;
    std::string error;
    ASSERT_TRUE(LayOutGraph(graph, error)) << error;
}

TEST(XmlImportTest, AMillionDeepChainImportsAndLaysOut)
{
    NodeGraph graph;
    ImportAndLayOut("<Root>" + Repeat("<Sequence>", kMillion - 1) + "<Action>x</Action>" +
                        Repeat("</Sequence>", kMillion - 1) + "</Root>",
                    graph);
    ASSERT_EQ(graph.Nodes.size(), kMillion);
    EXPECT_EQ(graph.TagCount, kMillion);
    const Node& last = *graph.Nodes.back();
    EXPECT_EQ(last.NodeText(), "x");
    EXPECT_EQ(last.Tag, kMillion - 1);
    // Boxes 100 wide, 50 + 2 * 20 high, rows 40 apart: 130 a row, all at x = 0.
    EXPECT_EQ(last.Position(), wxPoint(0, static_cast<int>((kMillion - 1) * 130)));
}

TEST(XmlImportTest, AMillionWideFanImportsAndLaysOut)
{
    NodeGraph graph;
    ImportAndLayOut(
        "<Root><Selector>\n" + Repeat("\t<Action/>\n", kMillion - 1) + "</Selector></Root>", graph);
    ASSERT_EQ(graph.Nodes.size(), kMillion);
    const Node& head = *graph.Nodes.front();
    ASSERT_EQ(head.Children().size(), kMillion - 1);
    // The children 120 apart from x = 0, the head centred over the first and the last.
    const int lastLeft = static_cast<int>((kMillion - 2) * 120);
    EXPECT_EQ(head.Children().front()->Position(), wxPoint(0, 130));
    EXPECT_EQ(head.Children().back()->Position(), wxPoint(lastLeft, 130));
    EXPECT_EQ(head.Position(), wxPoint(lastLeft / 2, 0));
}
} // namespace
