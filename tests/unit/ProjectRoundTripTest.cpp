#include "GraphInvariants.h"
#include "model/Node.h"
#include "files/ProjectReader.h"
#include "ProjectTestSupport.h"
#include "files/ProjectWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace
{
std::string Save(const NodeGraph& graph)
{
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}

/// The saved text with the TagCount line taken out.
std::string WithoutTagCount(const std::string& text)
{
    const auto start = text.find("\n\t\"TagCount\"");
    const auto end = text.find('\n', start + 1);
    return text.substr(0, start) + text.substr(end);
}

/// Loads `text`, saves, loads and saves again; the two saves must agree but for TagCount,
/// which follows the rule for the counter after a load (it grows by the node count while
/// that passes every tag).
void ExpectStableRoundTrip(const std::string& text)
{
    NodeGraph first;
    std::string input = text;
    ProjectLoadResult result = LoadProjectText(input, first);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(CheckLoadedGraph(first), "");
    const std::string saved = Save(first);

    NodeGraph second;
    std::string again = saved;
    result = LoadProjectText(again, second);
    ASSERT_TRUE(result.ok) << result.error;
    const std::string resaved = Save(second);
    EXPECT_EQ(WithoutTagCount(resaved), WithoutTagCount(saved));
    EXPECT_EQ(CheckSaveAndReload(first), "");
}

/// Every file of tests/data/projects, saved again after a load, must give the file of the same
/// name in tests/data/resaved byte for byte: the layout, the links as the reader rebuilds
/// them (cut cycles, children in Index order), the written Index and the new TagCount.
class GoodFixtureTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(GoodFixtureTest, SavesAsItsResavedFile)
{
    std::string text = ReadFileBytes(TestDataPath("projects/" + GetParam()));
    NodeGraph graph;
    const ProjectLoadResult result = LoadProjectText(text, graph);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Save(graph), ReadFileBytes(TestDataPath("resaved/" + GetParam())));
}

TEST_P(GoodFixtureTest, IsStable)
{
    ExpectStableRoundTrip(ReadFileBytes(TestDataPath("projects/" + GetParam())));
}

INSTANTIATE_TEST_SUITE_P(ProjectRoundTrip, GoodFixtureTest,
                         ::testing::ValuesIn(FolderEntries(TestDataPath("projects"))),
                         [](const auto& test) { return FixtureTestName(test.param); });

TEST(ProjectRoundTripTest, EveryGoodFixtureHasAResavedFile)
{
    EXPECT_EQ(FolderEntries(TestDataPath("resaved")), FolderEntries(TestDataPath("projects")));
}

TEST(ProjectRoundTripTest, SavedExampleDiffersOnlyInTagCount)
{
    std::string text = ReadFileBytes(TestDataPath("projects/example.json"));
    const std::string original = text;
    NodeGraph graph;
    ASSERT_TRUE(LoadProjectText(text, graph).ok);
    const std::string saved = Save(graph);
    EXPECT_EQ(WithoutTagCount(saved), WithoutTagCount(original));
    EXPECT_NE(saved.find("\t\"TagCount\" : 4,\n"), std::string::npos);
}

TEST(ProjectRoundTripTest, EditedGraphSurvivesSaveAndLoad)
{
    // A graph as editing leaves it: deletions, relinked children, tags past 2^31, labels
    // with every kind of byte.
    std::mt19937 random(20240611);
    NodeGraph graph;
    graph.TagCount = 2147483000u;
    std::vector<Node*> nodes;
    for (int i = 0; i < 2000; ++i)
    {
        Node* node = graph.CreateNode(i % 3 == 0 ? "Action" : "Sequence");
        std::string label;
        for (auto length = random() % 6; length > 0; --length)
            label += static_cast<char>(random() % 256);
        node->SetNodeText(label);
        node->SetPosition(wxPoint(static_cast<int>(random()), -static_cast<int>(random() % 5000)));
        node->SetHead(i == 0);
        if (!nodes.empty() && random() % 5 != 0)
            nodes[random() % nodes.size()]->AddChild(node);
        node->SetSelected(random() % 10 == 0);
        nodes.push_back(node);
    }
    graph.DeleteSelected();
    const std::string saved = Save(graph);

    NodeGraph loaded;
    std::string text = saved;
    ASSERT_TRUE(LoadProjectText(text, loaded).ok);
    EXPECT_EQ(CheckLoadedGraph(loaded), "");
    EXPECT_EQ(WithoutTagCount(Save(loaded)), WithoutTagCount(saved));
    ExpectStableRoundTrip(saved);
}
} // namespace
