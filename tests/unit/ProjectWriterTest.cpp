/*
 * Checks the exact text that saving a graph produces, byte for byte against fixture files or by
 * searching for single lines. Graphs are built through the editing calls, saved to a string, and
 * in the label tests loaded again to prove that escaping loses nothing. Tags come from TagCount at
 * the moment a node is created, so several tests set that counter between creations to control the
 * tags written.
 */
#include "files/ProjectWriter.h"

#include "NodeSizeProbe.h"
#include "TestFiles.h"
#include "files/ProjectReader.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::string Save(const NodeGraph& graph)
{
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}

/// The graph of the example: a head selector with an action "Patrol" linked under it.
void BuildExample(NodeGraph& graph)
{
    Node* head = graph.CreateNode("Selector");
    head->SetPosition(wxPoint(40, 60));
    head->SetHead(true);
    Node* patrol = graph.CreateNode("Action");
    patrol->SetNodeText("Patrol");
    patrol->SetPosition(wxPoint(40, 200));
    head->AddChild(patrol);
}

TEST(ProjectWriterTest, WritesTheExampleByteForByte)
{
    NodeGraph graph;
    BuildExample(graph);
    EXPECT_EQ(Save(graph), ReadFileBytes(TestDataPath("projects/example.json")));
}

TEST(ProjectWriterTest, DeletedNodesLeaveNoTrace)
{
    // Deleted nodes before, between and after the live ones, with tags of their own.
    NodeGraph graph;
    // The two nodes deleted first take tags from 100 up, which do not occur in the example, so any
    // trace of them would show.
    graph.TagCount = 100;
    graph.CreateNode("Selector")->SetSelected(true);
    graph.CreateNode("Action")->SetSelected(true);
    graph.DeleteSelected();
    // Puts the counter back so that the head gets tag 0, as it does in BuildExample.
    graph.TagCount = 0;
    Node* head = graph.CreateNode("Selector");
    head->SetPosition(wxPoint(40, 60));
    head->SetHead(true);
    Node* between = graph.CreateNode("Sequence");
    between->SetSelected(true);
    // Linked before it is deleted, so the head's child list is affected too: the patrol node added
    // later must still be written as the first child.
    head->AddChild(between);
    graph.DeleteSelected();
    // The deleted middle node used up tag 1; stepping back gives that tag to the patrol node.
    graph.TagCount = 1;
    Node* patrol = graph.CreateNode("Action");
    patrol->SetNodeText("Patrol");
    patrol->SetPosition(wxPoint(40, 200));
    head->AddChild(patrol);
    graph.CreateNode("Selector")->SetSelected(true);
    graph.DeleteSelected();
    // The last deleted node moved the counter on, while the example file holds the count after two
    // creations.
    graph.TagCount = 2;
    EXPECT_EQ(Save(graph), ReadFileBytes(TestDataPath("projects/example.json")));
}

TEST(ProjectWriterTest, GraphWithoutLiveNodesIsSixLines)
{
    const std::string expected = "{\n\t\"TagCount\" : 7,\n\t\"Nodes\" :\n\t[\n\t]\n}\n";
    NodeGraph graph;
    graph.TagCount = 7;
    EXPECT_EQ(Save(graph), expected);
    EXPECT_EQ(expected, ReadFileBytes(TestDataPath("projects/empty.json")));

    // Same expected text, but now nodes were created and all of them deleted, so no separator or
    // blank line may remain between the brackets.
    graph.TagCount = 0;
    graph.CreateNode("Selector")->SetSelected(true);
    graph.CreateNode("Action")->SetSelected(true);
    graph.DeleteSelected();
    graph.TagCount = 7;
    EXPECT_EQ(Save(graph), expected);
}

TEST(ProjectWriterTest, SaveNodeJsonOpensLaterNodesWithTheCommaLine)
{
    NodeGraph graph;
    Node* node = graph.CreateNode("Action");
    std::ostringstream first, later;
    SaveNodeJson(first, *node, true);
    SaveNodeJson(later, *node, false);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(first.str().rfind("\t\t{\n\t\t\t\"NodeType\" : \"Action\",\n", 0), 0u);
    // The comma stands on its own line before a later node, so the flag changes nothing else in
    // the node's text.
    EXPECT_EQ(later.str(), "\t\t,\n" + first.str());
}

// Values at the edges of 32 bits. The parent takes tag 4294967294, which the child's signed
// ParentTag shows as 4294967294 - 4294967296 = -2.
TEST(ProjectWriterTest, ExtremeNumbersAndLargeTags)
{
    NodeGraph graph;
    graph.TagCount = 4294967294u;
    Node* parent = graph.CreateNode("Selector");
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would not be
    // an int expression.
    parent->SetPosition(wxPoint(-2147483647 - 1, 2147483647));
    NodeSizeProbe::Set(*parent, wxPoint(0, -1));
    Node* child = graph.CreateNode("Action");
    parent->AddChild(child);
    // Set again after both creations, so the counter written does not depend on how creating the
    // child moved it.
    graph.TagCount = 4294967295u;
    const std::string text = Save(graph);
    EXPECT_NE(text.find("\t\"TagCount\" : 4294967295,\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t\"Position\" : [-2147483648, 2147483647],\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t\"HalfExtent\" : [0, -1],\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t\"Tag\" : 4294967294,\n"), std::string::npos);
    // The signed form of tag 4294967294.
    EXPECT_NE(text.find("\t\t\t\"ParentTag\" : -2,\n"), std::string::npos);
}

// The name becomes the suffix of the test name, so it must be unique and made of letters and
// digits only.
struct LabelCase
{
    const char* name;
    // A std::string rather than a char pointer, since a label may contain a zero byte.
    std::string label;
    std::string escaped;
};

// GoogleTest prints parameters through this operator, so a failure shows the case name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const LabelCase& c) { return out << c.name; }

class LabelEscapeTest : public ::testing::TestWithParam<LabelCase>
{
};

// The label serves as both type and text, so each case covers the escaping of both fields.
TEST_P(LabelEscapeTest, LabelsAreEscapedAndReadBackUnchanged)
{
    const LabelCase& c = GetParam();
    NodeGraph graph;
    Node* node = graph.CreateNode(c.label);
    node->SetNodeText(c.label);
    std::string text = Save(graph);
    EXPECT_NE(text.find("\t\t\t\"NodeType\" : \"" + c.escaped + "\",\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t\"NodeText\" : \"" + c.escaped + "\",\n"), std::string::npos);

    NodeGraph loaded;
    const ProjectLoadResult result = LoadProjectText(text, loaded);
    ASSERT_TRUE(result.ok) << result.error;
    // Stops the test before Nodes[0] is read if the load gave no node.
    ASSERT_EQ(loaded.Nodes.size(), 1u);
    EXPECT_EQ(loaded.Nodes[0]->NodeType(), c.label);
    EXPECT_EQ(loaded.Nodes[0]->NodeText(), c.label);
}

const LabelCase kLabelCases[] = {
    {"Plain", "plain", "plain"},
    {"Quotes", "say \"hi\"", "say \\\"hi\\\""},
    {"Backslash", "back\\slash", "back\\\\slash"},
    {"Tab", "tab\there", "tab\\there"},
    {"LineFeed", "two\nlines", "two\\nlines"},
    {"CarriageReturn", "cr\rlf\n", "cr\\rlf\\n"},
    {"BackspaceAndFormFeed", "\b\f", "\\b\\f"},
    {"Nul", std::string("nul\0end", 7), "nul\\u0000end"},
    {"OtherControlsAndDel", "\x01\x1f\x7f", "\\u0001\\u001F\x7f"},
    {"VerticalTabAndEscape", "\x0b\x1b", "\\u000B\\u001B"},
    {"Utf8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb3",
     "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb3"},
    {"NotUtf8", "\xff\x80 not UTF-8", "\xff\x80 not UTF-8"},
    {"SlashAndApostrophe", "/ and '", "/ and '"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(ProjectWriter, LabelEscapeTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto& test) { return std::string(test.param.name); });

/// The Index values written, in the order of the file.
std::vector<unsigned> WrittenIndexes(const std::string& text)
{
    std::vector<unsigned> indexes;
    // A label cannot produce a false match, because its quotes are written with a backslash before
    // them. stoul then reads the digits and stops at the first other character.
    const std::string key = "\"Index\" : ";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        indexes.push_back(static_cast<unsigned>(std::stoul(text.substr(at + key.size()))));
    return indexes;
}

TEST(ProjectWriterTest, WrittenIndexIsTheLinkOrderForShortAndLongChildLists)
{
    NodeGraph graph;
    Node* small = graph.CreateNode("Selector");
    Node* wide = graph.CreateNode("Selector");
    for (int i = 0; i < 3; ++i)
        small->AddChild(graph.CreateNode("Action"));
    for (int i = 0; i < 300; ++i)
    {
        Node* child = graph.CreateNode("Action");
        wide->AddChild(child);
        // Deletes i = 3, 10, ..., 297, which is 43 of the 300 children. The 257 left have link
        // orders that no longer follow from their creation order.
        child->SetSelected(i % 7 == 3);
    }
    graph.DeleteSelected();
    // Listed twice: the first listing counts. Claims a parent that does not list it: 0.
    Node* twice = graph.CreateNode("Action");
    wide->AddChild(twice);
    wide->AddChild(twice);
    Node* stray = graph.CreateNode("Action");
    stray->PointAtParent(wide);
    stray->ParentTag = static_cast<std::int32_t>(wide->Tag);

    // Gathered in Nodes order without the deleted nodes, which is the order in which the file
    // lists them.
    std::vector<unsigned> expected;
    for (const auto& node : graph.Nodes)
        if (!node->IsDeleted())
            expected.push_back(node->LinkOrder());
    // The stray node was created last, so its order is at the back. This confirms that the
    // unlisted case really yields 0 before the texts are compared.
    ASSERT_EQ(expected.back(), 0u);
    EXPECT_EQ(WrittenIndexes(Save(graph)), expected);
}
// Where a message may point at a written node: the "{" of each, found in the written text,
// with texts that need escapes (line breaks among them) and a node deleted before the first.
TEST(ProjectWriter, WrittenNodePositionIsWhereEachNodeOpens)
{
    // The deleted node holds slot 0 in Nodes, so position 0 must mean the first node written, not
    // the first slot.
    NodeGraph graph;
    graph.CreateNode("Selector")->SetSelected(true);
    graph.DeleteSelected();
    for (const char* text : {"plain", "two\nlines", "tab\tand \"quote\"", ""})
        graph.CreateNode("Action")->SetNodeText(text);
    const std::string written = Save(graph);
    std::vector<std::pair<std::size_t, std::size_t>> opens; // line, column of each "\t\t{"
    std::size_t line = 1;
    for (std::size_t at = 0; at < written.size(); ++at)
    {
        // The check for a preceding line break keeps a brace with deeper indentation from counting
        // as a node.
        if (written.compare(at, 4, "\t\t{\n") == 0 && (at == 0 || written[at - 1] == '\n'))
            opens.emplace_back(line, 3);
        if (written[at] == '\n')
            ++line;
    }
    // A line break in a text is written as an escape and adds no line; a raw one would shift the
    // nodes after it.
    ASSERT_EQ(opens.size(), 4u);
    for (std::size_t i = 0; i < opens.size(); ++i)
    {
        const TextPosition position = WrittenNodePosition(i);
        EXPECT_EQ(std::make_pair(position.line, position.column), opens[i]) << i;
    }
}
} // namespace
