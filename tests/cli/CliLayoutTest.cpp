// kestrel-cli layout, run as its own process: what it changes in a project's text (the numbers
// of Position and HalfExtent, nothing else), that it changes nothing the second time, and where
// it puts the trees. The tidy rules themselves are checked in the unit tests.
#include "CliTestSupport.h"
#include "NodeSizeProbe.h"
#include "TestFiles.h"

#include "files/ProjectReader.h"
#include "files/ProjectWriter.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>

namespace
{
/// `text` with the numbers of every Position and HalfExtent array put out of sight.
std::string WithoutPlaces(const std::string& text)
{
    static const std::regex kPlace(
        R"re(("(Position|HalfExtent)"\s*:\s*\[)\s*-?[0-9]+\s*,\s*-?[0-9]+)re");
    return std::regex_replace(text, kPlace, "$1#");
}

TEST(CliLayout, ChangesOnlyThePlacesInTheFileItselfAndAgainNothing)
{
    TempDir dir;
    const std::string crooked = ReadFileBytes(TestDataPath("layout/crooked.json"));
    WriteFileBytes(dir.File("p.json"), crooked);
    const ProcessResult first = RunCli({"layout", dir.File("p.json")});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const std::string laid = ReadFileBytes(dir.File("p.json"));
    EXPECT_EQ(laid, ReadFileBytes(TestDataPath("layout/crooked.laid.json")));
    EXPECT_NE(laid, crooked);
    // TagCount, the order of the members, the one-line layout, the unknown member and the
    // third element of an array all stay.
    EXPECT_EQ(WithoutPlaces(laid), WithoutPlaces(crooked));

    const ProcessResult second = RunCli({"layout", dir.File("p.json"), "-o", dir.File("q.json")});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ReadFileBytes(dir.File("q.json")), laid);
    EXPECT_EQ(ReadFileBytes(dir.File("p.json")), laid);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"p.json", "q.json"}));
}

TEST(CliLayout, StandardInputToStandardOutput)
{
    const std::string laid = ReadFileBytes(TestDataPath("layout/crooked.laid.json"));
    ProcessOptions options;
    options.stdinFile = TestDataPath("layout/crooked.json");
    const ProcessResult result = RunCli({"layout", "-", "--output=-"}, options);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, laid);
    options.stdinFile.clear();
    options.stdinText = laid;
    const ProcessResult again = RunCli({"layout", "-"}, options);
    EXPECT_EQ(again.out, laid);
}

TEST(CliLayout, RefusesWhatDoesNotLoadAndLeavesItAlone)
{
    TempDir dir;
    const std::string broken = "{\"TagCount\": 1, \"Nodes\": [{}]}";
    WriteFileBytes(dir.File("p.json"), broken);
    const ProcessResult result = RunCli({"layout", dir.File("p.json")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind(dir.File("p.json") + ":1:", 0), 0u) << result.err;
    EXPECT_EQ(ReadFileBytes(dir.File("p.json")), broken);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"p.json"});

    EXPECT_EQ(RunCli({"layout"}).status, 2);
    EXPECT_EQ(RunCli({"layout", dir.File("p.json"), dir.File("q.json")}).status, 2);
    EXPECT_EQ(RunCli({"layout", dir.File("p.json"), "-o"}).status, 2);
    EXPECT_EQ(RunCli({"export", dir.File("p.json"), "-o", dir.File("q.json")}).status, 2);
}

TEST(CliLayout, RefusesADrawingBeyondTheCoordinatesAProjectHolds)
{
    // Two nodes without a parent, both at x = 2147483600: the second goes 100 + 20 further
    // right, past 2147483647.
    TempDir dir;
    const std::string project = "{\"TagCount\": 2, \"Nodes\": [" +
                                NodeJson("Action", "", false, 0, -1) + "," +
                                NodeJson("Action", "", false, 1, -1) + "]}";
    const std::string far = std::regex_replace(
        project, std::regex(R"re("Position"\s*:\s*\[[^\]]*\])re"), "\"Position\": [2147483600, 0]");
    ASSERT_NE(far, project);
    WriteFileBytes(dir.File("p.json"), far);
    const ProcessResult result = RunCli({"layout", dir.File("p.json")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(dir.File("p.json") + ": error: the tidy drawing would place"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFileBytes(dir.File("p.json")), far);
}

/// A project in the writer's layout: a random tree under the head, odd nodes without a parent,
/// scattered over the canvas, with stale sizes and a TagCount that is not the count.
std::string GeneratedProject(unsigned seed)
{
    std::mt19937 random(seed);
    NodeGraph graph;
    const char* const types[] = {"Selector", "Sequence", "RandomSelector", "Action"};
    std::uniform_int_distribution<int> place(-5000, 5000);
    std::uniform_int_distribution<std::size_t> count(5, 60);
    const std::size_t nodes = count(random);
    for (std::size_t i = 0; i < nodes; ++i)
    {
        Node* node = graph.CreateNode(types[random() % 4]);
        node->SetNodeText(std::string(random() % 12, static_cast<char>('a' + random() % 26)));
        node->SetPosition(wxPoint(place(random), place(random)));
        NodeSizeProbe::Set(*node, wxPoint(static_cast<int>(random() % 300), 50));
        if (i > 0 && random() % 8 != 0)
        {
            Node* parent = graph.Nodes[random() % i].get();
            if (!parent->IsFunction())
                parent->AddChild(node);
        }
    }
    graph.Nodes[0]->SetHead(!graph.Nodes[0]->IsFunction());
    graph.TagCount = 1000 + seed;
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}

TEST(CliLayout, IsIdempotentOnGeneratedProjects)
{
    TempDir dir;
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WriteFileBytes(dir.File("p.json"), GeneratedProject(seed));
        ASSERT_EQ(RunCli({"layout", dir.File("p.json"), "-o", dir.File("q.json")}).status, 0);
        ASSERT_EQ(RunCli({"layout", dir.File("q.json"), "-o", dir.File("r.json")}).status, 0);
        const std::string once = ReadFileBytes(dir.File("q.json"));
        EXPECT_EQ(ReadFileBytes(dir.File("r.json")), once);
        EXPECT_EQ(WithoutPlaces(once), WithoutPlaces(ReadFileBytes(dir.File("p.json"))));
    }
}
} // namespace
