// The quick parse of texts in the writer's layout must read exactly what the general parse
// reads, and give every text it does not take to the general parse untouched. Each case is
// loaded twice: as written, and with a member after "Nodes" that the general parse ignores and
// the quick one does not take; offsets before that member are the same in both texts.
#include "ProjectTestSupport.h"
#include "files/ProjectLoad.h"
#include "files/ProjectReader.h"
#include "files/ProjectText.h"
#include "files/ProjectWriter.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// A sound node in the writer's layout, put before each case's node. It has tag 0, so a case with
// "ParentTag" 0 hangs under it, and a parse that gives up at the second node has already read this
// one.
const char* const kFirstNode = "\t\t{\n\t\t\t\"NodeType\" : \"Selector\",\n\t\t\t\"NodeText\" : "
                               "\"\",\n\t\t\t\"Position\" : [0, 0],\n\t\t\t\"HalfExtent\" : [200, "
                               "100],\n\t\t\t\"IsHead\" : true,\n\t\t\t\"Tag\" : 0,\n\t\t\t"
                               "\"ParentTag\" : -1,\n\t\t\t\"Index\" : 0\n\t\t}\n";

// Only the second node's members vary. `afterNodes` is pasted right behind the array's closing
// bracket, so it must bring its own comma.
std::string Text(const std::string& node, const std::string& afterNodes)
{
    return "{\n\t\"TagCount\" : 2,\n\t\"Nodes\" :\n\t[\n" + std::string(kFirstNode) +
           "\t\t,\n\t\t{" + node + "}\n\t]" + afterNodes + "\n}\n";
}

// Nothing is escaped here: `text` goes between the quotes as it stands, so the caller writes JSON
// escapes itself and can also put broken escapes or control bytes there.
std::string Members(const std::string& type, const std::string& text, const std::string& numbers)
{
    return "\"NodeType\" : \"" + type + "\", \"NodeText\" : \"" + text + "\", " + numbers;
}

// Both ends of the int range in "Position", then Tag 1 and ParentTag 0, which make the node a
// child of kFirstNode. kCases copies from this string during static initialization, so the
// definition must stay above it.
const std::string kNumbers = "\"Position\" : [-2147483648, 2147483647], \"HalfExtent\" : [1, "
                             "2], \"IsHead\" : false, \"Tag\" : 1, \"ParentTag\" : 0, "
                             "\"Index\" : 0";

// Takes the values as text rather than numbers, so that a case can put null, 1.0 or 4294967296
// where the type or range does not allow it.
std::string Numbers(const std::string& position, const std::string& isHead, const std::string& tag,
                    const std::string& parentTag, const std::string& index)
{
    return "\"Position\" : " + position + ", \"HalfExtent\" : [1, 2], \"IsHead\" : " + isHead +
           ", \"Tag\" : " + tag + ", \"ParentTag\" : " + parentTag + ", \"Index\" : " + index;
}

// The third column is what ParseWrittenLayout must answer, not whether the project loads: a
// surrogate pair or a missing "Index" is "general" and still loads. The ends of the "Index" range
// come in pairs: 4294967295 is quick, 4294967296 is general. In the ControlByte text the z ends
// the hex escape; a letter from a to f would be read as part of it.
const std::string kCases[][3] = {
    // name, node members, "quick" or "general"
    {"Plain", Members("Action", "node 1", kNumbers), "quick"},
    {"NoSpaces",
     "\"NodeType\":\"Action\",\"NodeText\":\"x\",\"Position\":[0,0],\"HalfExtent\":[1,1],"
     "\"IsHead\":false,\"Tag\":1,\"ParentTag\":0,\"Index\":0",
     "quick"},
    {"CrLf",
     Members("Action", "x",
             "\r\n\"Position\"\r\n:\r\n[1,\r\n2],\"HalfExtent\":[1,1],"
             "\"IsHead\":false,\"Tag\":1,\"ParentTag\":0,\"Index\":0"),
     "quick"},
    {"ShortEscapes",
     Members("Act\\u0069on", "a\\u0000b \\/ \\\"q\\\" \\\\ \\b\\f\\n\\r\\t", kNumbers), "quick"},
    {"UnicodeEscapes", Members("Action", "\\u00e9 \\u20AC \\u007f \\u0800 \\uFFFF", kNumbers),
     "quick"},
    {"SurrogatePair", Members("Action", "\\ud83d\\ude00", kNumbers), "general"},
    {"LoneLowSurrogate", Members("Action", "\\udc00", kNumbers), "general"},
    {"BadEscape", Members("Action", "\\x", kNumbers), "general"},
    {"BadHex", Members("Action", "\\u00g0", kNumbers), "general"},
    {"ControlByte", Members("Action", "a\x01z", kNumbers), "general"},
    {"RawUtf8", Members("Action", "\xc3\xa9\xff", kNumbers), "quick"},
    {"MinusZeroes", Members("Action", "", Numbers("[-0, 0]", "true", "-0", "-0", "-0")), "quick"},
    {"IndexWraps", Members("Action", "", Numbers("[0, 0]", "false", "1", "0", "-2147483648")),
     "quick"},
    {"IndexTooNegative", Members("Action", "", Numbers("[0, 0]", "false", "1", "0", "-2147483649")),
     "general"},
    {"LargestIndex", Members("Action", "", Numbers("[0, 0]", "false", "1", "0", "4294967295")),
     "quick"},
    {"IndexTooLarge", Members("Action", "", Numbers("[0, 0]", "false", "1", "0", "4294967296")),
     "general"},
    {"LargestTag", Members("Action", "", Numbers("[0, 0]", "false", "4294967295", "0", "0")),
     "quick"},
    {"TagTooLarge", Members("Action", "", Numbers("[0, 0]", "false", "4294967296", "0", "0")),
     "general"},
    {"NegativeTag", Members("Action", "", Numbers("[0, 0]", "false", "-1", "0", "0")), "general"},
    {"ParentTagTooLarge", Members("Action", "", Numbers("[0, 0]", "false", "1", "2147483648", "0")),
     "general"},
    {"PositionTooSmall", Members("Action", "", Numbers("[-2147483649, 0]", "false", "1", "0", "0")),
     "general"},
    {"ManyDigits", Members("Action", "", Numbers("[12345678901, 0]", "false", "1", "0", "0")),
     "general"},
    {"LeadingZero", Members("Action", "", Numbers("[01, 0]", "false", "1", "0", "0")), "general"},
    {"Fraction", Members("Action", "", Numbers("[1.0, 0]", "false", "1", "0", "0")), "general"},
    {"Exponent", Members("Action", "", Numbers("[1e2, 0]", "false", "1", "0", "0")), "general"},
    {"ThreeElements", Members("Action", "", Numbers("[1, 2, 3]", "false", "1", "0", "0")),
     "general"},
    {"HeadIsNull", Members("Action", "", Numbers("[0, 0]", "null", "1", "0", "0")), "general"},
    {"HeadIsNumber", Members("Action", "", Numbers("[0, 0]", "1", "1", "0", "0")), "general"},
    {"NoIndex",
     "\"NodeType\" : \"Action\", \"NodeText\" : \"\", \"Position\" : [0, 0], \"HalfExtent\" : "
     "[1, 1], \"IsHead\" : false, \"Tag\" : 1, \"ParentTag\" : 0",
     "general"},
    {"OtherOrder",
     "\"NodeText\" : \"\", \"NodeType\" : \"Action\", \"Position\" : [0, 0], \"HalfExtent\" : "
     "[1, 1], \"IsHead\" : false, \"Tag\" : 1, \"ParentTag\" : 0, \"Index\" : 0",
     "general"},
    {"EscapedKey", "\"Node\\u0054ype\" : \"Action\", \"NodeText\" : \"\", " + kNumbers, "general"},
    {"TypeIsNumber", "\"NodeType\" : 7, \"NodeText\" : \"\", " + kNumbers, "general"},
    {"MissingComma", Members("Action", "", kNumbers) + " \"Extra\" : 0", "general"},
};

/// Every loaded field of every node, and the links with the stored Index.
std::string Describe(const NodeGraph& graph)
{
    std::ostringstream saved;
    SaveProjectJson(saved, graph);
    return saved.str() + DescribeLinks(graph);
}

class ProjectLayoutParse : public ::testing::TestWithParam<int>
{
};

TEST_P(ProjectLayoutParse, ReadsWhatTheGeneralParseReads)
{
    const std::string* c = kCases[GetParam()];
    const std::string written = Text(c[1], "");
    const bool quick = c[2] == "quick";

    // Taken or not as expected; a text not taken is left as it was.
    {
        // The parse gets a pointer into this copy and could write to it, so `written` stays apart
        // as the text to compare with.
        std::string text = written;
        ProjectLoading::ProjectText projectText(&text[0], text.size(), -1);
        ProjectLoading::Project project;
        EXPECT_EQ(ProjectLoading::ParseWrittenLayout(projectText, text.size(), project), quick);
        if (!quick)
        {
            EXPECT_EQ(text, written);
            // kFirstNode is well formed and is read before the parse gives up at the second node;
            // a refusal must not leave it behind.
            EXPECT_TRUE(project.nodes.empty());
        }
    }

    std::string text = written;
    NodeGraph graph;
    ProjectSourceMap map;
    const ProjectLoadResult result = LoadProjectText(text, graph, &map);
    // The added member holds a "Nodes" of its own one level down, which must not be taken for the
    // document's.
    std::string general = Text(c[1], ",\n\t\"Extra\" : [1, {\"Nodes\" : []}]");
    NodeGraph generalGraph;
    ProjectSourceMap generalMap;
    const ProjectLoadResult generalResult = LoadProjectText(general, generalGraph, &generalMap);
    // Refused cases are compared as well: both loads must then fail with the same message and
    // leave equal graphs.
    EXPECT_EQ(result.ok, generalResult.ok);
    EXPECT_EQ(result.error, generalResult.error);
    EXPECT_EQ(Describe(graph), Describe(generalGraph));
    ASSERT_EQ(map.nodes.size(), generalMap.nodes.size());
    for (std::size_t i = 0; i < map.nodes.size(); ++i)
        EXPECT_EQ(map.nodes[i].offset, generalMap.nodes[i].offset) << "node " << i;
    // No such demand on the other cases, since some load and some are refused; the comparisons
    // above already tie them to the general parse.
    if (quick)
    {
        EXPECT_TRUE(result.ok) << result.error;
    }
}

// The parameter is the row number, so a row added to kCases runs without a change here. Its first
// column becomes the test name and must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectLayoutParse,
                         ::testing::Range(0, static_cast<int>(std::size(kCases))),
                         [](const ::testing::TestParamInfo<int>& test)
                         { return kCases[test.param][0]; });

TEST(ProjectLayoutParseDecoding, EscapesDecodeToTheBytesTheyName)
{
    std::string text = Text(Members("Act\\u0069on",
                                    "a\\u0000b \\/ \\u00e9\\u20AC\\uFFFF \\\"q\\\" "
                                    "\\\\ \\b\\f\\n\\r\\t",
                                    kNumbers),
                            "");
    // A node's offset is that of its opening brace, here behind two tabs. Both offsets are looked
    // up before the load, which is handed this very string and may decode in it.
    const std::size_t first = text.find("\t\t{") + 2;
    // Matches the second node alone, as the first has a line break between its brace and
    // "NodeType".
    const std::size_t second = text.find("{\"NodeType\" : \"Act");
    NodeGraph graph;
    ProjectSourceMap map;
    ASSERT_TRUE(LoadProjectText(text, graph, &map).ok);
    ASSERT_EQ(map.nodes.size(), 2u);
    EXPECT_EQ(map.nodes[0].offset, first);
    EXPECT_EQ(map.nodes[1].offset, second);
    EXPECT_EQ(map.nodes[1].parentTag, 0);
    EXPECT_EQ(graph.Nodes[1]->NodeType(), "Action");
    EXPECT_EQ(graph.Nodes[1]->NodeText(),
              std::string("a\0b / \xc3\xa9\xe2\x82\xac\xef\xbf\xbf \"q\" \\ \b\f\n\r\t", 26));
    // 2147483648 does not fit an int, so the smallest int is written as a difference.
    EXPECT_EQ(graph.Nodes[1]->Position(), wxPoint(-2147483647 - 1, 2147483647));
}

TEST(ProjectLayoutParseDecoding, TextsAfterTheRootOrWithZeroBytesAreLeftToTheGeneralParse)
{
    const std::string written = Text(Members("Action", "", kNumbers), "");
    // The unchanged text is one the quick parse takes, so each refusal comes from the change
    // alone. Offset 20 is the quote that opens "Nodes", which puts the zero byte between two
    // tokens, and dropping the last three bytes removes the root's closing brace.
    for (const std::string& variant :
         {written + "x", written + " {}", std::string(written).insert(20, 1, '\0'),
          written.substr(0, written.size() - 3)})
    {
        std::string text = variant;
        ProjectLoading::ProjectText projectText(&text[0], text.size(), -1);
        ProjectLoading::Project project;
        EXPECT_FALSE(ProjectLoading::ParseWrittenLayout(projectText, text.size(), project));
        EXPECT_EQ(text, variant);
        NodeGraph graph;
        std::string loaded = variant;
        EXPECT_FALSE(LoadProjectText(loaded, graph).ok);
    }
}
} // namespace
