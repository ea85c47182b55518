// kestrel-cli render, run as its own process with no display: what it refuses, what it draws
// from standard input to standard output, and the SVG's texts. Its pixels are held up against
// the real canvas in the GUI tests.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace
{
std::string Project(const std::string& nodes, int count)
{
    return "{\"TagCount\": " + std::to_string(count) + ", \"Nodes\": [" + nodes + "]}";
}

std::string NodeJson(int tag, int parent, int x, int y, const std::string& text,
                     const std::string& type = "Selector", bool head = false)
{
    return "{\"NodeType\": \"" + type + "\", \"NodeText\": \"" + text + "\", \"Position\": [" +
           std::to_string(x) + ", " + std::to_string(y) +
           "], \"HalfExtent\": [100, 50], \"IsHead\": " + (head ? "true" : "false") +
           ", \"Tag\": " + std::to_string(tag) + ", \"ParentTag\": " + std::to_string(parent) +
           ", \"Index\": 0}";
}

TEST(CliRender, SvgHoldsEveryTextEscapedAndTheFrameFitsTheDrawing)
{
    TempDir dir;
    // Unlinked nodes too: a picture is for looking, not for export.
    WriteFileBytes(dir.File("p.json"),
                   Project(NodeJson(0, -1, 100, 200, "Fish & <Chips> \\\"quoted\\\"") + "," +
                               NodeJson(1, -1, 400, 200, "second", "Action"),
                           2));
    const ProcessResult result = RunCli({"render", dir.File("p.json"), dir.File("p.svg")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string svg = ReadFileBytes(dir.File("p.svg"));
    EXPECT_NE(svg.find(">Fish &amp; &lt;Chips&gt; &quot;quoted&quot;</tspan>"), std::string::npos)
        << svg;
    EXPECT_NE(svg.find(">Selector [0]</tspan>"), std::string::npos);
    EXPECT_NE(svg.find(">second</tspan>"), std::string::npos);
    // From 10 px left of the first body to 10 px right of the second (an "Action" 100 wide);
    // from 10 px above the top connectors to 10 px below the first's bottom connector (its
    // body 17 + 40 + 2 * 17 high).
    EXPECT_NE(svg.find("width=\"420\" height=\"151\""), std::string::npos) << svg.substr(0, 300);
    EXPECT_EQ(std::system(("xmllint --noout " + dir.File("p.svg")).c_str()), 0);
}

TEST(CliRender, StandardInputToStandardOutputNeedsAFormat)
{
    TempDir dir;
    WriteFileBytes(dir.File("p.json"), Project(NodeJson(0, -1, 0, 0, "in"), 1));
    const std::string cli = KESTREL_CLI_PATH;
    const ProcessResult png = RunProcess(
        {"/bin/sh", "-c", cli + " render --format png - - < " + dir.File("p.json")});
    ASSERT_EQ(png.status, 0) << png.err;
    ASSERT_GT(png.out.size(), 8u);
    EXPECT_EQ(png.out.substr(1, 3), "PNG");
    const ProcessResult svg = RunProcess(
        {"/bin/sh", "-c", cli + " render --format=svg - - < " + dir.File("p.json")});
    ASSERT_EQ(svg.status, 0) << svg.err;
    EXPECT_NE(svg.out.find(">in</tspan>"), std::string::npos);

    const ProcessResult none = RunCli({"render", dir.File("p.json"), "-"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("--format"), std::string::npos) << none.err;
    const ProcessResult bad = RunCli({"render", "--format", "gif", dir.File("p.json"), "-"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("'gif'"), std::string::npos) << bad.err;
}

TEST(CliRender, AProjectThatDoesNotLoadIsAnError)
{
    TempDir dir;
    WriteFileBytes(dir.File("bad.json"), "{\"TagCount\": 1, \"Nodes\": [");
    const ProcessResult result = RunCli({"render", dir.File("bad.json"), dir.File("out.png")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind(dir.File("bad.json") + ":", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(" error: "), std::string::npos) << result.err;
    EXPECT_FALSE(FileExists(dir.File("out.png")));
}

TEST(CliRender, APngLargerThanCairoAllowsIsRefusedWithItsSize)
{
    TempDir dir;
    // Bodies from x 0 to 40000 + 112: 40132 px wide with the margins; 10 + 20 + 57 + 20 + 10
    // high.
    WriteFileBytes(dir.File("wide.json"),
                   Project(NodeJson(0, -1, 0, 0, "") + "," + NodeJson(1, -1, 40000, 0, ""), 2));
    const ProcessResult png = RunCli({"render", dir.File("wide.json"), dir.File("wide.png")});
    EXPECT_EQ(png.status, 1);
    EXPECT_NE(png.err.find("40132 x 117"), std::string::npos) << png.err;
    EXPECT_NE(png.err.find("SVG"), std::string::npos) << png.err;
    EXPECT_FALSE(FileExists(dir.File("wide.png")));
    EXPECT_EQ(RunCli({"render", dir.File("wide.json"), dir.File("wide.svg")}).status, 0);
}
} // namespace

namespace
{
// Labels as the canvas draws them (the GUI tests hold the PNG up against it), and the SVG
// showing the same: bytes that are no UTF-8 and a sequence beyond U+10FFFF draw nothing (the
// toolkit cannot convert them) and make no toolkit message; a NUL ends the text; a tab stops
// where pango's tab stops are; a CR breaks the line and stays in the text as a reference.
TEST(CliRender, OddLabelsAreDrawnAsTheCanvasDrawsThemInBothFormats)
{
    ::setenv("LC_ALL", "C.UTF-8", 1);
    TempDir dir;
    const std::string project = TestDataPath("render/odd_labels.json");
    for (const char* format : {"png", "svg"})
    {
        SCOPED_TRACE(format);
        const ProcessResult result =
            RunCli({"render", project, dir.File(std::string("odd.") + format)});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
    }
    const std::string svg = ReadFileBytes(dir.File("odd.svg"));
    EXPECT_EQ(svg.find("byte"), std::string::npos);
    EXPECT_EQ(svg.find("beyond"), std::string::npos);
    EXPECT_NE(svg.find("<tspan x=\"380\" y=\"260\">nul </tspan></text>"), std::string::npos);
    // The label of the node at x 560 starts there, and "here" after the tab one stop further.
    const std::string tab = "<tspan x=\"560\" y=\"260\">tab</tspan><tspan x=\"";
    const std::size_t at = svg.find(tab);
    ASSERT_NE(at, std::string::npos) << svg;
    const double stop = std::stod(svg.substr(at + tab.size()));
    EXPECT_GT(stop, 560 + 20); // past "tab"
    EXPECT_NE(svg.find("y=\"260\">here</tspan>", at), std::string::npos);
    // Lines 17 pixels apart.
    EXPECT_NE(svg.find("<tspan x=\"740\" y=\"260\">cr&#13;</tspan><tspan x=\"740\" "
                       "y=\"277\">here</tspan>"),
              std::string::npos);
    // Where there is no Tahoma, the face that measured the texts is DejaVu Sans.
    EXPECT_NE(svg.find("font-family=\"'DejaVu Sans', Tahoma, sans-serif\""), std::string::npos);
    EXPECT_EQ(std::system(("xmllint --noout " + dir.File("odd.svg")).c_str()), 0);
}

// The PNG of a label with a NUL is that of the label cut short there.
TEST(CliRender, APngLabelEndsAtANul)
{
    TempDir dir;
    for (const auto& [name, label] :
         {std::pair<const char*, const char*>{"nul", "nul \\u0000 here"}, {"cut", "nul "}})
    {
        WriteFileBytes(dir.File(std::string(name) + ".json"),
                       Project(NodeJson(0, -1, 0, 0, label, "Action", true), 1));
        const ProcessResult result = RunCli(
            {"render", dir.File(std::string(name) + ".json"), dir.File(std::string(name) + ".png")});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(ReadFileBytes(dir.File("nul.png")), ReadFileBytes(dir.File("cut.png")));
}
} // namespace
