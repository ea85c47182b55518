/*
 * Loads projects from fixture files and from texts built in memory, and checks the graph that a
 * good one gives and the message with which a bad one is refused. The shared fixture describes its
 * graph before each test; tests of refused loads compare with that description afterwards, while
 * tests of good loads look at the new nodes, links and counter. Two tables pair the fixture files
 * with their outcomes, and one test holds the tables against the folders. The rules for TagCount
 * and for the length of texts have tables of their own and start on empty graphs.
 */
#include "files/ProjectReader.h"

#include "model/Node.h"
#include "ProjectTestSupport.h"
#include "files/ProjectWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// Every load starts on a graph that already holds work, so that a refused file can be seen
/// to leave it exactly as it was.
class ProjectReaderTest : public ::testing::Test
{
protected:
    NodeGraph graph;
    std::string before;

    // Also called by a test between two loads; it then adds to the graph that is there and renews
    // `before`.
    void SetUp() override
    {
        Node* root = graph.CreateNode("Sequence");
        root->SetHead(true);
        root->SetNodeText("keep me");
        root->SetPosition(wxPoint(5, 6));
        Node* leaf = graph.CreateNode("Action");
        root->AddChild(leaf);
        leaf->Index = 3;
        // One Selector is selected and deleted and a second one left selected, so the graph has
        // been through an edit and still has a selection when a load begins.
        graph.CreateNode("Selector")->SetSelected(true);
        graph.DeleteSelected();
        graph.CreateNode("Selector")->SetSelected(true);
        graph.TagCount = 42;
        // Must stay the last step, or a change made after it would be blamed on the load under
        // test.
        before = DescribeGraphFully(graph);
    }

    ProjectLoadResult LoadFile(const std::string& relative)
    {
        return LoadProjectFile(TestDataPath(relative), graph);
    }

    void ExpectUnchanged() const { EXPECT_EQ(DescribeGraphFully(graph), before); }
};

// Builds the reader's whole message, so a test names only the position and the fault: NodeFault(1,
// "has no \"Tag\"") is the text for the second node.
std::string NodeFault(int position, const std::string& fault)
{
    return "not a valid project: the node at position " + std::to_string(position) +
           " of \"Nodes\" (counting from 0) " + fault;
}

// The fault texts state the range each number may have. kBadFiles copies them during static
// initialization, so they must stay above it.
const std::string kPositionFault = "has a \"Position\" that is not an array of two integers "
                                   "from -2147483648 to 2147483647";
const std::string kHalfExtentFault = "has a \"HalfExtent\" that is not an array of two "
                                     "integers from -2147483648 to 2147483647";
const std::string kTagFault = "has a \"Tag\" that is not an integer from 0 to 4294967295";
const std::string kParentTagFault =
    "has a \"ParentTag\" that is not an integer from -2147483648 to 2147483647";
const std::string kIndexFault =
    "has an \"Index\" that is not an integer from -2147483648 to 4294967295";
const std::string kTagCountFault =
    "not a valid project: its \"TagCount\" is not an integer from 0 to 4294967295";

struct GoodFile
{
    const char* file;
    // The graph's count after the load, not the number in the file: one is added for each node, as
    // long as the sum fits and passes every tag.
    std::uint32_t tagCount;
    // Nodes stand in array order, each as its tag, H for a head, its children in brackets and its
    // parent after ^. Brackets and ^ give positions, not tags. In "0[1,2] 1^0[3] 1^0 2^1" the node
    // at position 1 has tag 1, its parent at position 0 and a child at position 3, whose tag is 2.
    // An i precedes the stored Index.
    const char* links; ///< as DescribeLinks writes them
};

// clang-format off
const GoodFile kGoodFiles[] = {
    {"example.json", 4, "0H[1] 1^0"},
    {"empty.json", 7, ""},
    // Children in the order of their Index, whatever the array order.
    {"index_order.json", 8, "0H[3,1,2] 1^0i1 2^0i2 3^0"},
    // -1 is 4294967295 and sorts last.
    {"index_minus_one.json", 6, "0H[2,1] 1^0i4294967295 2^0i5"},
    // Equal Index values keep array order; -2147483648 reads as 2147483648.
    {"index_extremes.json", 10, "0[3,4,2,1] 1^0i4294967295 2^0i2147483648 3^0i7 4^0i7"},
    {"no_index.json", 6, "0H[1,2] 2^0 1^0"},
    // Children naming a duplicated tag hang under the first node with it.
    {"duplicate_tags.json", 7, "0[1,2] 1^0[3] 1^0 2^1"},
    {"duplicate_members.json", 4, "0H[1] 1^0"},
    // Only the literal true makes a head; several heads are kept.
    {"is_head_values.json", 14, "0H 1 2 3 4 5H 6"},
    {"extra_members.json", 4, "0H[1] 1^0"},
    {"dangling_parent.json", 4, "0H 1"},
    {"self_parent.json", 4, "0[1] 1^0"},
    // The link that would close the cycle, the later one in file order, is cut.
    {"two_cycle.json", 4, "0^1 1[0]"},
    {"three_cycle.json", 10, "0^2 2^4[2] 1^1[0] 4^4 3[1,3]"},
    // TagCount too small for the tags in the file: raised past the largest tag.
    {"tag_count_small.json", 10, "5[1] 9^0"},
    {"large_tags.json", 3000000004u, "3000000000H[1] 3000000001^0"},
    // No room above the largest tag: the lowest tag that no node holds.
    {"tag_at_limit.json", 1, "0H[1] 4294967295^0"},
    // TagCount plus the nodes passes the largest tag: one past the largest loaded tag.
    {"tag_count_overflow.json", 2, "0H[1] 1^0"},
    {"int_extremes.json", 4, "0[1] 1^0"},
    {"escapes.json", 2, "0"},
    // The trees of the golden exports, in an array order that differs from the link order.
    {"export_example.json", 10, "0H[2,1] 4^0i1 1^0[3,4] 2^2 3^2i1"},
    {"export_labels.json", 15, "7^2i1 5H[3,2] 6^1[4,0]i1 8^1 9^2"},
    // A member the reader does not know, such as "$schema", is passed over.
    {"schema_member.json", 4, "0H[1] 1^0"},
    // Label bytes are kept as they are, UTF-8 or not.
    {"label_not_utf8.json", 4, "0H[1] 1^0"},
};

struct BadFile
{
    const char* file;
    std::string error;
};

// JSON faults come first, then sound JSON that is no project. Offsets count the fixture's bytes,
// so editing a fixture can move them. The faulty nodes are at position 1, behind one that passes,
// which shows that the position is counted and not fixed.
const BadFile kBadFiles[] = {
    {"comment.json", "not valid JSON: Missing a name for object member (at offset 16)"},
    {"trailing_comma.json", "not valid JSON: Invalid value (at offset 324)"},
    {"text_after_root.json",
     "not valid JSON: The document root must not be followed by other values (at offset 326)"},
    {"second_root.json",
     "not valid JSON: The document root must not be followed by other values (at offset 326)"},
    {"empty.json", "not valid JSON: The document is empty (at offset 0)"},
    {"whitespace_only.json", "not valid JSON: The document is empty (at offset 5)"},
    {"zero_byte_after_root.json", "not valid JSON: the file holds a zero byte (at offset 326)"},
    {"single_quotes.json", "not valid JSON: Invalid value (at offset 210)"},
    {"bad_escape.json", "not valid JSON: Invalid escape character in string (at offset 214)"},
    {"lone_surrogate.json",
     "not valid JSON: The surrogate pair in string is invalid (at offset 211)"},
    {"raw_control_char.json",
     "not valid JSON: Invalid escape character in string (at offset 214)"},
    {"nan.json", "not valid JSON: Invalid value (at offset 233)"},
    {"unterminated.json",
     "not valid JSON: Missing a comma or '}' after an object member (at offset 324)"},
    {"bom.json", "not valid JSON: Invalid value (at offset 0)"},

    {"root_array.json", "not a valid project: the document is not a JSON object"},
    {"root_string.json", "not a valid project: the document is not a JSON object"},
    {"no_tag_count.json", "not a valid project: it has no \"TagCount\""},
    {"tag_count_string.json", kTagCountFault},
    {"tag_count_negative.json", kTagCountFault},
    {"tag_count_too_big.json", kTagCountFault},
    {"tag_count_fraction.json", kTagCountFault},
    {"no_nodes.json", "not a valid project: it has no \"Nodes\""},
    {"nodes_object.json", "not a valid project: its \"Nodes\" is not an array"},
    {"node_not_object.json", NodeFault(1, "is not an object")},
    {"node_null.json", NodeFault(1, "is not an object")},
    {"node_no_node_type.json", NodeFault(1, "has no \"NodeType\"")},
    {"node_no_node_text.json", NodeFault(1, "has no \"NodeText\"")},
    {"node_no_position.json", NodeFault(1, "has no \"Position\"")},
    {"node_no_half_extent.json", NodeFault(1, "has no \"HalfExtent\"")},
    {"node_no_is_head.json", NodeFault(1, "has no \"IsHead\"")},
    {"node_no_tag.json", NodeFault(1, "has no \"Tag\"")},
    {"node_no_parent_tag.json", NodeFault(1, "has no \"ParentTag\"")},
    {"node_type_number.json", NodeFault(1, "has a \"NodeType\" that is not a string")},
    {"node_text_null.json", NodeFault(1, "has a \"NodeText\" that is not a string")},
    {"position_one_element.json", NodeFault(1, kPositionFault)},
    {"position_object.json", NodeFault(1, kPositionFault)},
    {"position_fraction.json", NodeFault(1, kPositionFault)},
    {"position_too_big.json", NodeFault(1, kPositionFault)},
    {"position_too_small.json", NodeFault(1, kPositionFault)},
    {"half_extent_string_element.json", NodeFault(1, kHalfExtentFault)},
    {"half_extent_empty.json", NodeFault(1, kHalfExtentFault)},
    {"tag_negative.json", NodeFault(1, kTagFault)},
    {"tag_too_big.json", NodeFault(1, kTagFault)},
    {"tag_string.json", NodeFault(1, kTagFault)},
    {"parent_tag_too_big.json", NodeFault(1, kParentTagFault)},
    {"parent_tag_null.json", NodeFault(1, kParentTagFault)},
    {"index_too_small.json", NodeFault(1, kIndexFault)},
    {"index_too_big.json", NodeFault(1, kIndexFault)},
    {"index_string.json", NodeFault(1, kIndexFault)},
    {"index_exponent.json", NodeFault(1, kIndexFault)},

};
// clang-format on

std::ostream& operator<<(std::ostream& out, const GoodFile& good) { return out << good.file; }
std::ostream& operator<<(std::ostream& out, const BadFile& bad) { return out << bad.file; }

// WithParamInterface instead of TestWithParam: the fixture already derives from ::testing::Test,
// and a second Test base would make its members ambiguous.
class GoodFileTest : public ProjectReaderTest, public ::testing::WithParamInterface<GoodFile>
{
};

TEST_P(GoodFileTest, GivesItsGraph)
{
    const GoodFile& good = GetParam();
    const ProjectLoadResult result = LoadFile(std::string("projects/") + good.file);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(graph.TagCount, good.tagCount);
    EXPECT_EQ(DescribeLinks(graph), good.links);
    EXPECT_EQ(CheckLoadedGraph(graph), "");
}

INSTANTIATE_TEST_SUITE_P(ProjectReader, GoodFileTest, ::testing::ValuesIn(kGoodFiles),
                         [](const auto& test) { return FixtureTestName(test.param.file); });

class BadFileTest : public ProjectReaderTest, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(BadFileTest, IsRefusedAndChangesNothing)
{
    const BadFile& bad = GetParam();
    const ProjectLoadResult result = LoadFile(std::string("malformed/") + bad.file);
    EXPECT_FALSE(result.ok);
    // `unreadable` is for files that could not be loaded as bytes, as in
    // UnreadableFilesSayWhyAndChangeNothing; these were read and refused for their content.
    EXPECT_FALSE(result.unreadable);
    EXPECT_EQ(result.error, bad.error);
    ExpectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(ProjectReader, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& test) { return FixtureTestName(test.param.file); });

// Works for both tables because each row type has a `file`. The names are sorted for the
// comparison with the folder's entries, so the rows themselves may stand in any order.
template <typename Table> std::vector<std::string> ListedFiles(const Table& table)
{
    std::vector<std::string> names;
    for (const auto& row : table)
        names.push_back(row.file);
    std::sort(names.begin(), names.end());
    return names;
}

// Guards against a fixture that no row loads, which would otherwise go unnoticed, and against a
// row whose file is gone or listed twice.
TEST(ProjectReaderFixtures, EveryFixtureFileHasItsExpectedOutcome)
{
    EXPECT_EQ(ListedFiles(kGoodFiles), FolderEntries(TestDataPath("projects")));
    EXPECT_EQ(ListedFiles(kBadFiles), FolderEntries(TestDataPath("malformed")));
}

TEST_F(ProjectReaderTest, ExampleNodesGetEveryField)
{
    ASSERT_TRUE(LoadFile("projects/example.json").ok);
    ASSERT_EQ(graph.Nodes.size(), 2u);
    const Node& head = *graph.Nodes[0];
    const Node& leaf = *graph.Nodes[1];
    EXPECT_EQ(head.NodeType(), "Selector");
    EXPECT_EQ(head.NodeText(), "");
    EXPECT_EQ(head.Position(), wxPoint(40, 60));
    EXPECT_EQ(head.HalfExtent(), wxPoint(100, 50));
    EXPECT_TRUE(head.IsHead());
    EXPECT_EQ(head.Tag, 0u);
    EXPECT_EQ(head.ParentTag, -1);
    EXPECT_EQ(head.Parent(), nullptr);
    EXPECT_EQ(leaf.NodeType(), "Action");
    EXPECT_EQ(leaf.NodeText(), "Patrol");
    EXPECT_EQ(leaf.Position(), wxPoint(40, 200));
    EXPECT_FALSE(leaf.IsHead());
    EXPECT_EQ(leaf.Tag, 1u);
    EXPECT_EQ(leaf.ParentTag, 0);
    EXPECT_EQ(leaf.Parent(), &head);
    // Deletion, selection and DragOrigin belong to the editing session and have no member in the
    // project text; a fresh load starts them all cleared.
    for (const auto& node : graph.Nodes)
    {
        EXPECT_FALSE(node->IsDeleted());
        EXPECT_FALSE(node->IsSelected());
        EXPECT_EQ(node->DragOrigin, wxPoint(0, 0));
    }
}

// The expected values are those of the first occurrence; a reader that stored each member as it
// came would end with the last.
TEST_F(ProjectReaderTest, FirstOfDuplicatedMembersCounts)
{
    ASSERT_TRUE(LoadFile("projects/duplicate_members.json").ok);
    const Node& node = *graph.Nodes[0];
    EXPECT_EQ(node.NodeType(), "Sequence");
    EXPECT_EQ(node.NodeText(), "first");
    EXPECT_EQ(node.Position(), wxPoint(1, 2));
    EXPECT_EQ(node.HalfExtent(), wxPoint(3, 4));
    EXPECT_TRUE(node.IsHead());
    EXPECT_EQ(node.Tag, 0u);
}

TEST_F(ProjectReaderTest, MembersInAnyOrderAndExtraElementsIgnored)
{
    ASSERT_TRUE(LoadFile("projects/extra_members.json").ok);
    const Node& node = *graph.Nodes[0];
    EXPECT_EQ(node.NodeText(), "root");
    EXPECT_EQ(node.Position(), wxPoint(10, 20));
    EXPECT_EQ(node.HalfExtent(), wxPoint(120, 60));
}

// ParentTag has to agree with Parent(), so each cut resets it to -1: for a parent that does not
// exist, for a node naming itself, and for the link that closes a cycle. The three loads follow
// each other on one graph, each replacing the last.
TEST_F(ProjectReaderTest, CutLinksLeaveNoParentTag)
{
    ASSERT_TRUE(LoadFile("projects/dangling_parent.json").ok);
    EXPECT_EQ(graph.Nodes[1]->ParentTag, -1);
    ASSERT_TRUE(LoadFile("projects/self_parent.json").ok);
    EXPECT_EQ(graph.Nodes[0]->ParentTag, -1);
    ASSERT_TRUE(LoadFile("projects/two_cycle.json").ok);
    EXPECT_EQ(graph.Nodes[0]->ParentTag, 1);
    EXPECT_EQ(graph.Nodes[1]->ParentTag, -1);
}

TEST_F(ProjectReaderTest, ExtremeNumbersAreKept)
{
    ASSERT_TRUE(LoadFile("projects/int_extremes.json").ok);
    EXPECT_EQ(graph.Nodes[0]->Position(), wxPoint(-2147483647 - 1, 2147483647));
    EXPECT_EQ(graph.Nodes[0]->HalfExtent(), wxPoint(2147483647, -2147483647 - 1));
    EXPECT_EQ(graph.Nodes[1]->Position(), wxPoint(0, 0));

    ASSERT_TRUE(LoadFile("projects/large_tags.json").ok);
    EXPECT_EQ(graph.Nodes[0]->Tag, 3000000000u);
    // ParentTag is signed, so the tag 3000000000 is held as 3000000000 - 4294967296 = -1294967296.
    // The link still holds: kGoodFiles expects the second node under the first.
    EXPECT_EQ(graph.Nodes[1]->ParentTag, -1294967296);
}

TEST_F(ProjectReaderTest, EscapesDecodeToTheirBytes)
{
    ASSERT_TRUE(LoadFile("projects/escapes.json").ok);
    EXPECT_EQ(graph.Nodes[0]->NodeType(), "Selector");
    // The length 22 is given because the zero byte at index 1 would end a C string. F0 9F 98 80 is
    // the UTF-8 form of U+1F600, a character that takes a surrogate pair to escape in JSON.
    const std::string expected("a\0b / \xc3\xa9 \xf0\x9f\x98\x80 \xc3\xa9 \"q\" \\", 22);
    EXPECT_EQ(graph.Nodes[0]->NodeText(), expected);
}

TEST_F(ProjectReaderTest, CrLfLinesReadLikeLf)
{
    std::string text = ReadFileBytes(TestDataPath("projects/example.json"));
    std::string crlf;
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_TRUE(LoadProjectText(crlf, graph).ok);
    EXPECT_EQ(graph.TagCount, 4u);
    EXPECT_EQ(DescribeLinks(graph), "0H[1] 1^0");
    EXPECT_EQ(graph.Nodes[1]->NodeText(), "Patrol");
}

// A million nested arrays would overflow the stack of a parser that calls itself for each level,
// so a reader that recursed would crash here rather than fail an assertion.
TEST_F(ProjectReaderTest, DeepNestingIsRefusedWithoutRecursion)
{
    std::string open(1000000, '[');
    const ProjectLoadResult result = LoadProjectText(open, graph);
    EXPECT_FALSE(result.ok);
    // rfind with start 0 can match only at the beginning, so this asks for the prefix and leaves
    // the wording and offset open.
    EXPECT_EQ(result.error.rfind("not valid JSON: ", 0), 0u) << result.error;
    ExpectUnchanged();

    // Well formed this time. The outermost bracket is "Nodes" itself, so its first element is an
    // array where a node belongs.
    std::string nodes = "{\"TagCount\": 0, \"Nodes\": " + std::string(1000000, '[') +
                        std::string(1000000, ']') + "}";
    EXPECT_EQ(LoadProjectText(nodes, graph).error, NodeFault(0, "is not an object"));
    ExpectUnchanged();
}

// Passing over an unknown member has to manage without recursion as well. With no nodes to add,
// the count stays at the file's 3.
TEST_F(ProjectReaderTest, DeepNestingInAnIgnoredMemberLoads)
{
    std::string text = "{\"TagCount\": 3, \"Nodes\": [], \"Deep\": " + std::string(1000000, '[') +
                       std::string(1000000, ']') + "}";
    const ProjectLoadResult result = LoadProjectText(text, graph);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(graph.Nodes.empty());
    EXPECT_EQ(graph.TagCount, 3u);
}

/// Values of unexpected shapes where the reader looks for a member, and members that only look
/// like the ones it reads because they stand at another place in the document.
struct ShapeCase
{
    const char* what;
    std::string text;
    std::string error; ///< empty: loads
};

std::string Project(const std::string& nodes, const std::string& rootExtra = "")
{
    return "{\"TagCount\": 1, \"Nodes\": [" + nodes + "]" + rootExtra + "}";
}

// Leaves out "Position", "HalfExtent" and "IsHead" so that a case can give them in any shape;
// kPoints has sound ones.
std::string NodeWith(const std::string& members)
{
    return "{\"NodeType\": \"Action\", \"NodeText\": \"a\", \"Tag\": 0, \"ParentTag\": -1, " +
           members + "}";
}

const std::string kPoints = "\"Position\": [1, 2], \"HalfExtent\": [3, 4], \"IsHead\": false";

TEST_F(ProjectReaderTest, ValuesOfEveryShapeAreCheckedWhereTheyStand)
{
    // The cases turn on where a value stands. In the one with several nodes a sound node is at 0,
    // the number 7 at 1 and a node with a bad "Position" at 2, and the message must name 1. A case
    // that loads must give one node with the points (1, 2) and (3, 4) and no head, since the loop
    // checks each against the same values.
    const ShapeCase cases[] = {
        {"a container where a string belongs",
         Project(
             "{\"NodeType\": {\"a\": [1]}, \"NodeText\": \"\", \"Tag\": 0, \"ParentTag\": -1, " +
             kPoints + "}"),
         NodeFault(0, "has a \"NodeType\" that is not a string")},
        {"an array as the first element of a point",
         Project(NodeWith("\"Position\": [[1], 2], \"HalfExtent\": [3, 4], \"IsHead\": false")),
         NodeFault(0, kPositionFault)},
        {"an object where a point belongs",
         Project(NodeWith("\"Position\": {\"x\": 1, \"y\": 2}, \"HalfExtent\": [3, 4], "
                          "\"IsHead\": false")),
         NodeFault(0, kPositionFault)},
        {"nested extra elements after a point's two",
         Project(NodeWith("\"Position\": [1, 2, {\"x\": [3]}], \"HalfExtent\": [3, 4, [5]], "
                          "\"IsHead\": false")),
         ""},
        {"the first of two Nodes members is not an array",
         "{\"TagCount\": 1, \"Nodes\": {}, \"Nodes\": []}",
         "not a valid project: its \"Nodes\" is not an array"},
        {"a TagCount inside a node is not the document's",
         "{\"Nodes\": [" + NodeWith(kPoints + ", \"TagCount\": 5") + "]}",
         "not a valid project: it has no \"TagCount\""},
        {"members of a nested object are not the node's",
         Project("{\"Extra\": {\"NodeType\": \"Action\", \"NodeText\": \"a\", \"Tag\": 0, "
                 "\"ParentTag\": -1, " +
                 kPoints + "}}"),
         NodeFault(0, "has no \"NodeType\"")},
        {"the first faulty node is named, not a later one",
         Project(NodeWith(kPoints) + ", 7, " + NodeWith("\"Position\": 1")),
         NodeFault(1, "is not an object")},
        {"a container as TagCount", "{\"TagCount\": [1], \"Nodes\": []}", kTagCountFault},
        {"an array as IsHead reads as not head",
         Project(NodeWith("\"Position\": [1, 2], \"HalfExtent\": [3, "
                          "4], \"IsHead\": [true]")),
         ""},
    };
    for (const ShapeCase& shape : cases)
    {
        SCOPED_TRACE(shape.what);
        std::string text = shape.text;
        const ProjectLoadResult result = LoadProjectText(text, graph);
        EXPECT_EQ(result.error, shape.error);
        if (!shape.error.empty())
        {
            ExpectUnchanged();
            continue;
        }
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(graph.Nodes.size(), 1u);
        EXPECT_EQ(graph.Nodes[0]->Position(), wxPoint(1, 2));
        EXPECT_EQ(graph.Nodes[0]->HalfExtent(), wxPoint(3, 4));
        EXPECT_FALSE(graph.Nodes[0]->IsHead());
        // The 1 that Project writes plus one for the loaded node.
        EXPECT_EQ(graph.TagCount, 2u);
        // The load has replaced the graph, so `before` no longer describes it. SetUp adds its
        // nodes to the loaded one and takes a new description; without that the next refused case
        // would be compared with the old one and fail.
        SetUp();
    }
}

// The 7 is a faulty node and the x a fault in the JSON behind it. The message names the JSON fault
// though it comes later, so a node's fault can be reported only once the rest of the text has
// parsed.
TEST_F(ProjectReaderTest, AFaultyNodeGivesWayToAFaultInTheJsonAfterIt)
{
    std::string text = Project("7") + " x";
    const ProjectLoadResult result = LoadProjectText(text, graph);
    EXPECT_EQ(result.error.rfind("not valid JSON: ", 0), 0u) << result.error;
    ExpectUnchanged();
}

// Both messages end in the system's own error text. On Linux a folder can be opened and only
// reading it fails, hence "cannot be read" there and "cannot be opened" for the missing file.
TEST_F(ProjectReaderTest, UnreadableFilesSayWhyAndChangeNothing)
{
    TempDir dir;
    ProjectLoadResult result = LoadProjectFile(dir.File("missing.json"), graph);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.unreadable);
    EXPECT_EQ(result.error, "the file cannot be opened: No such file or directory");
    ExpectUnchanged();

    result = LoadProjectFile(dir.Path(), graph);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.unreadable);
    EXPECT_EQ(result.error, "the file cannot be read: Is a directory");
    ExpectUnchanged();
}

TEST_F(ProjectReaderTest, LoadReplacesTheGraphAndResetsTheCanvasState)
{
    struct Listener : NodeGraphListener
    {
        int calls = 0;
        void OnNodeGraphCleared() override { ++calls; }
    } listener;
    graph.SetOnlyListener(&listener);
    // An object without "TagCount" is refused; the listener must not hear of a clearing that did
    // not happen.
    std::string refused = "{}";
    EXPECT_FALSE(LoadProjectText(refused, graph).ok);
    EXPECT_EQ(listener.calls, 0);
    ASSERT_TRUE(LoadFile("projects/example.json").ok);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(graph.Nodes.size(), 2u);
    // The graph belongs to the fixture and outlives the local listener, so the pointer is taken
    // back before it dangles.
    graph.SetOnlyListener(nullptr);
}

TEST_F(ProjectReaderTest, CycleCutsFollowFileOrderInALongRing)
{
    // A ring of 1000 nodes, each naming the next as its parent, the last naming the first:
    // only the last link closes the ring.
    std::string text = "{\"TagCount\": 1000, \"Nodes\": [";
    for (int i = 0; i < 1000; ++i)
    {
        text += i > 0 ? "," : "";
        // Node i has tag i and names tag i + 1; the remainder makes node 999 name tag 0.
        text += "{\"NodeType\": \"Selector\", \"NodeText\": \"\", \"Position\": [0, 0], "
                "\"HalfExtent\": [100, 50], \"IsHead\": false, \"Tag\": " +
                std::to_string(i) + ", \"ParentTag\": " + std::to_string((i + 1) % 1000) + "}";
    }
    text += "]}";
    ASSERT_TRUE(LoadProjectText(text, graph).ok);
    EXPECT_EQ(CheckLoadedGraph(graph), "");
    for (size_t i = 0; i < 999; ++i)
        EXPECT_EQ(graph.Nodes[i]->Parent(), graph.Nodes[i + 1].get());
    EXPECT_EQ(graph.Nodes[999]->Parent(), nullptr);
}

/// A project of `tags.size()` unlinked nodes with these tags and this TagCount.
std::string ProjectWithTags(std::uint32_t tagCount, const std::vector<std::uint32_t>& tags)
{
    std::string text = "{\"TagCount\": " + std::to_string(tagCount) + ", \"Nodes\": [";
    for (std::size_t i = 0; i < tags.size(); ++i)
        text += std::string(i > 0 ? "," : "") +
                "{\"NodeType\": \"Selector\", \"NodeText\": \"\", \"Position\": [0, 0], "
                "\"HalfExtent\": [100, 50], \"IsHead\": false, \"Tag\": " +
                std::to_string(tags[i]) + ", \"ParentTag\": -1}";
    return text + "]}";
}

struct TagRuleCase
{
    const char* name;
    std::uint32_t fileTagCount;
    std::vector<std::uint32_t> tags;
    // With a file count of 4294967290 and five nodes the sum is 4294967295 and still fits. With
    // 4294967291 it would be 4294967296, so the count falls back to one past the largest tag, 4 +
    // 1 = 5.
    std::uint32_t tagCount;                 ///< after the load
    // The count itself is not always the next tag: at 4294967295 the next node takes the lowest
    // tag not in use, which is 5 where 0 to 4 are held.
    std::vector<std::uint32_t> createdTags; ///< of the next nodes created (never 4294967295)
};

// clang-format off
const TagRuleCase kTagRules[] = {
    // The file's count plus one per node, when that passes every tag.
    {"counted", 10, {0, 1}, 12, {12, 13}},
    {"no_nodes", 4294967295u, {}, 4294967295u, {0, 1}},
    {"counted_to_the_top", 4294967290u, {0, 1, 2, 3, 4}, 4294967295u, {5, 6}},
    // Otherwise one past the largest tag.
    {"count_below_tags", 0, {5, 9}, 10, {10, 11}},
    {"counted_past_the_range", 4294967291u, {0, 1, 2, 3, 4}, 5, {5, 6}},
    {"largest_tag_below_the_top", 0, {4294967294u}, 4294967295u, {0, 1}},
    // Otherwise the lowest tag that no node holds; later tags skip those in use.
    {"top_tag_held", 5, {0, 4294967295u}, 1, {1, 2}},
    {"gap_between_held_tags", 0, {4294967295u, 0, 1, 2, 4}, 3, {3, 5, 6}},
    {"top_tag_alone", 0, {4294967295u}, 0, {0, 1}},
};
// clang-format on

class ProjectTagRule : public ::testing::TestWithParam<TagRuleCase>
{
};

// Nodes created after the load stay in the graph, so each new tag must also differ from those
// created before it. With 0, 1, 2, 4 and 4294967295 held, the next are 3, 5 and 6.
TEST_P(ProjectTagRule, CounterAfterLoadCollidesWithNoTag)
{
    const TagRuleCase& c = GetParam();
    NodeGraph graph;
    std::string text = ProjectWithTags(c.fileTagCount, c.tags);
    const ProjectLoadResult result = LoadProjectText(text, graph);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(graph.TagCount, c.tagCount);
    std::vector<std::uint32_t> created;
    for (std::size_t i = 0; i < c.createdTags.size(); ++i)
        created.push_back(graph.CreateNode("Action")->Tag);
    EXPECT_EQ(created, c.createdTags);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectTagRule, ::testing::ValuesIn(kTagRules),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ProjectTags, FileSavedAtTheTopOfTheRangeReopensUnchanged)
{
    // A node with the second largest tag, saved and reopened twice: every reopened file loads,
    // and the second save repeats the first byte for byte.
    NodeGraph graph;
    std::string text = ProjectWithTags(0, {4294967294u});
    ASSERT_TRUE(LoadProjectText(text, graph).ok);
    std::vector<std::string> saves;
    for (int round = 0; round < 3; ++round)
    {
        std::ostringstream out;
        SaveProjectJson(out, graph);
        saves.push_back(out.str());
        // A copy, because the load is handed a string it may change, and the saves are compared
        // later.
        std::string again = saves.back();
        const ProjectLoadResult result = LoadProjectText(again, graph);
        ASSERT_TRUE(result.ok) << "round " << round << ": " << result.error;
        // A saved file says 4294967295, and adding its one node would pass the range, so the load
        // falls back to one past the largest tag, 4294967294 + 1, and arrives at the same count
        // each time.
        EXPECT_EQ(graph.TagCount, 4294967295u);
    }
    // Pins the value itself, so that three equal but wrong saves cannot pass the comparisons
    // below.
    EXPECT_NE(saves[0].find("\t\"TagCount\" : 4294967295,\n"), std::string::npos) << saves[0];
    EXPECT_EQ(saves[1], saves[0]);
    EXPECT_EQ(saves[2], saves[0]);
}

struct TextLimitCase
{
    const char* member;
    // Counted in bytes after decoding; the test writes the last of them as an escape.
    std::size_t length;
    const char* error; ///< empty when the file loads
};

const TextLimitCase kTextLimits[] = {
    {"NodeText", 65536, ""},
    {"NodeType", 4096, ""},
    {"NodeText", 65537, "has a \"NodeText\" longer than 65536 bytes"},
    {"NodeType", 4097, "has a \"NodeType\" longer than 4096 bytes"},
    {"NodeText", 10u << 20, "has a \"NodeText\" longer than 65536 bytes"},
};

class ProjectTextLimit : public ::testing::TestWithParam<TextLimitCase>
{
};

TEST_P(ProjectTextLimit, LongerTextsRefuseTheWholeFile)
{
    const TextLimitCase& c = GetParam();
    // Escapes count as the bytes they stand for: "\t" is one byte of the label.
    const std::string value = std::string(c.length - 1, 'x');
    const std::string other = std::string(c.member) == "NodeText" ? "NodeType" : "NodeText";
    // The long text sits in the second node behind a sound one, so the position in the message is
    // 1. For a length of 65536 the file holds 65535 times x and then \t, which is 65537 bytes as
    // written but 65536 decoded, and must load.
    std::string text = "{\"TagCount\": 0, \"Nodes\": [{\"NodeType\": \"Selector\", "
                       "\"NodeText\": \"\", \"Position\": [0, 0], \"HalfExtent\": [1, 1], "
                       "\"IsHead\": false, \"Tag\": 0, \"ParentTag\": -1}, {\"" +
                       std::string(c.member) + "\": \"" + value + "\\t\", \"" + other +
                       "\": \"Selector\", \"Position\": [0, 0], \"HalfExtent\": [1, 1], "
                       "\"IsHead\": false, \"Tag\": 1, \"ParentTag\": -1}]}";
    NodeGraph graph;
    const ProjectLoadResult result = LoadProjectText(text, graph);
    if (*c.error == '\0')
    {
        ASSERT_TRUE(result.ok) << result.error;
        const Node& node = *graph.Nodes[1];
        EXPECT_EQ((std::string(c.member) == "NodeText" ? node.NodeText() : node.NodeType()).size(),
                  c.length);
        return;
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, NodeFault(1, c.error));
    // The graph was empty at the start, so this shows that the sound first node was not left in
    // it.
    EXPECT_TRUE(graph.Nodes.empty());
}

// No name function is given, so the cases are numbered from 0; the member names repeat and could
// not tell the rows apart.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectTextLimit, ::testing::ValuesIn(kTextLimits));
} // namespace
