// The one writer of node sizes, with a measurer whose extents are known by hand: every
// character 7 pixels wide, every text that has one 13 high. A node's size is then worked out
// from its title (its type, " [", its link order, "]") and its label.
#include "scene/NodeSizes.h"
#include "NodeSizeProbe.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
class CountingMeasurer final : public EachTextMeasurer
{
public:
    std::vector<std::string> titles; ///< every title measured, in order
    std::vector<std::string> labels;

private:
    TextSize Title(const std::string& type, unsigned linkOrder) override
    {
        titles.push_back(type + " [" + std::to_string(linkOrder) + "]");
        return Extent(titles.back());
    }
    TextSize Label(const std::string& text) override
    {
        labels.push_back(text);
        return Extent(text);
    }
    static TextSize Extent(const std::string& text)
    {
        return {7 * static_cast<int>(text.size()), text.empty() ? 0 : 13};
    }
};

struct SizeCase
{
    const char* name;
    const char* type;
    const char* label;
    unsigned linkOrder;
    wxPoint size;
};

std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.name; }

class NodeSizesRuleTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(NodeSizesRuleTest, SizeIsTheOneTheTextsTake)
{
    const SizeCase& c = GetParam();
    Node node(c.type);
    node.SetNodeText(c.label);
    CountingMeasurer measurer;
    const MeasuredTexts texts = NodeSizes(measurer).Size(node, c.linkOrder);
    EXPECT_EQ(node.HalfExtent(), c.size);
    // The strings measured are the node's own, for a measurer that remembers no node.
    EXPECT_EQ(texts.type, &node.NodeType());
    EXPECT_EQ(texts.label, &node.NodeText());
    ASSERT_EQ(measurer.titles.size(), 1u);
    EXPECT_EQ(texts.sizes.title.width, 7 * static_cast<int>(measurer.titles[0].size()));
}

// Widths: the larger of 100, 1.5 x the title (truncated) and the label + 20. Heights: the
// title's 13, 40, and twice the label's.
const SizeCase kSizeCases[] = {
    // "Act [0]": 49 px, 1.5 x 49 under 100.
    {"NarrowTitleTakesTheLeastWidth", "Act", "", 0, wxPoint(100, 53)},
    // "Action [0]": 70 px, 105 wide.
    {"TitleWidensTheBody", "Action", "", 0, wxPoint(105, 53)},
    // "Selector [0]": 84 px, 126 wide; the 24-character label 168 + 20.
    {"LabelWidensTheBodyAndAddsTwoLines", "Selector", "a fairly long label here", 0,
     wxPoint(188, 79)},
    // "Sequence [12]": 91 px, 136.5 truncated; the link order's digits count.
    {"LinkOrderIsInTheTitle", "Sequence", "x", 12, wxPoint(136, 79)},
};

INSTANTIATE_TEST_SUITE_P(Scene, NodeSizesRuleTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(NodeSizesTest, NodesNeverMeasuredAreSizedOnDemandWithTheirLinkOrders)
{
    // Sizes as a project file may bring them, none of them the drawn one.
    NodeGraph graph;
    Node* parent = graph.CreateNode("Selector");
    for (int i = 0; i < 3; ++i)
        parent->AddChild(graph.CreateNode("Action"));
    Node* deleted = graph.CreateNode("Selector");
    deleted->MarkDeleted();
    for (const auto& node : graph.Nodes)
        NodeSizeProbe::Set(*node, wxPoint(300, 200));

    CountingMeasurer measurer;
    NodeSizes(measurer).SizeAll(graph);
    EXPECT_EQ(parent->HalfExtent(), wxPoint(126, 53));         // "Selector [0]"
    EXPECT_EQ(graph.Nodes[1]->HalfExtent(), wxPoint(105, 53)); // "Action [0]"
    // "Action [2]" is as wide as "Action [0]": the title measured tells the link order apart.
    EXPECT_EQ(graph.Nodes[3]->HalfExtent(), wxPoint(105, 53));
    EXPECT_EQ(measurer.titles,
              (std::vector<std::string>{"Selector [0]", "Action [0]", "Action [1]", "Action [2]"}));
    // A deleted node is never drawn again: it keeps its size, unmeasured.
    EXPECT_EQ(deleted->HalfExtent(), wxPoint(300, 200));
}

TEST(NodeSizesTest, ChangedTextsSizeTheNodeAgain)
{
    Node node("Selector");
    CountingMeasurer measurer;
    NodeSizes sizes(measurer);
    sizes.Size(node, 0);
    EXPECT_EQ(node.HalfExtent(), wxPoint(126, 53));

    node.SetNodeText("a fairly long label here");
    sizes.Size(node, 0);
    EXPECT_EQ(node.HalfExtent(), wxPoint(188, 79));
    node.SetNodeType("Sequence");
    sizes.Size(node, 12);
    EXPECT_EQ(node.HalfExtent(), wxPoint(188, 79)) << "the label is still the wider";
    node.SetNodeText("");
    sizes.Size(node, 12);
    EXPECT_EQ(node.HalfExtent(), wxPoint(136, 53));
    EXPECT_EQ(measurer.labels.back(), "");
    EXPECT_EQ(measurer.titles.back(), "Sequence [12]");
}

/// Remembers what it measured for each node, as long as its strings and link order stay.
class RememberingMeasurer final : public NodeTextMeasurer
{
public:
    int measured = 0;

    MeasuredTexts Measure(const Node& node, unsigned linkOrder) override
    {
        ++measured;
        Entry& entry = m_known[&node];
        entry = {node.NodeType(), node.NodeText(), linkOrder, {}};
        entry.texts = {
            {{7 * static_cast<int>(node.NodeType().size() + 3 + 1), 13},
             {7 * static_cast<int>(node.NodeText().size()), node.NodeText().empty() ? 0 : 13}},
            &entry.type,
            &entry.label};
        return entry.texts;
    }
    bool Remembered(const Node& node, unsigned linkOrder, MeasuredTexts& texts) const override
    {
        const auto known = m_known.find(&node);
        if (known == m_known.end() || known->second.type != node.NodeType() ||
            known->second.label != node.NodeText() || known->second.linkOrder != linkOrder)
            return false;
        texts = known->second.texts;
        return true;
    }

private:
    struct Entry
    {
        std::string type, label;
        unsigned linkOrder;
        MeasuredTexts texts;
    };
    std::map<const Node*, Entry> m_known;
};

TEST(NodeSizesTest, RememberedTextsSizeWithoutMeasuringAndOthersLeaveTheSize)
{
    Node node("Action");
    NodeSizeProbe::Set(node, wxPoint(300, 200));
    RememberingMeasurer measurer;
    NodeSizes sizes(measurer);
    MeasuredTexts texts;
    EXPECT_FALSE(sizes.SizeIfRemembered(node, 0, texts));
    EXPECT_EQ(node.HalfExtent(), wxPoint(300, 200)) << "nothing known, nothing measured";
    EXPECT_EQ(measurer.measured, 0);

    sizes.Size(node, 0); // "Action [0]": 70 px
    NodeSizeProbe::Set(node, wxPoint(300, 200));
    ASSERT_TRUE(sizes.SizeIfRemembered(node, 0, texts));
    EXPECT_EQ(node.HalfExtent(), wxPoint(105, 53));
    EXPECT_EQ(measurer.measured, 1);

    node.SetNodeText("a fairly long label here");
    NodeSizeProbe::Set(node, wxPoint(300, 200));
    EXPECT_FALSE(sizes.SizeIfRemembered(node, 0, texts)) << "a changed label is not known";
    EXPECT_FALSE(sizes.SizeIfRemembered(node, 1, texts)) << "nor another link order";
    EXPECT_EQ(node.HalfExtent(), wxPoint(300, 200));
}
} // namespace
