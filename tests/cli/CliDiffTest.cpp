// kestrel-cli diff and outline: the exact lines for each kind of change, the exit statuses of
// diff(1), empty inputs, git's external-diff arguments, and projects whose tags repeat.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace
{
/// One node object on one line, as a hand-written project has it.
struct Line
{
    // No default here, so each brace list has to start with a tag. The members after "text" may be
    // left out, which gives a node with no parent, at place 0, at (0, 0).
    unsigned tag;
    std::string type;
    std::string text;
    // -1 is written out as ParentTag -1 and stands for a node without a parent.
    int parent = -1;
    unsigned index = 0;
    bool head = false;
    int x = 0;
    int y = 0;
    int width = 100;
};

/// A project with the first node on line 2 and every node's "{" in column 3.
std::string ProjectText(const std::vector<Line>& nodes, unsigned tagCount = 20)
{
    std::string text = "{\"TagCount\": " + std::to_string(tagCount) + ", \"Nodes\": [\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const Line& node = nodes[i];
        // Type and text go in without escaping, so a caller who wants a quote in a label has to
        // pass it already escaped for JSON, as the outline test does. The two leading spaces are
        // what put the "{" in column 3.
        text += "  {\"NodeType\": \"" + node.type + "\", \"NodeText\": \"" + node.text +
                "\", \"Position\": [" + std::to_string(node.x) + ", " + std::to_string(node.y) +
                "], \"HalfExtent\": [" + std::to_string(node.width) +
                ", 50], \"IsHead\": " + (node.head ? "true" : "false") +
                ", \"Tag\": " + std::to_string(node.tag) +
                ", \"ParentTag\": " + std::to_string(node.parent) +
                ", \"Index\": " + std::to_string(node.index) + "}" +
                (i + 1 < nodes.size() ? "," : "") + "\n";
    }
    return text + "]}\n";
}

/// Guard over Engage (over Attack and Aim), Patrol and Combat (over Hide); Wait alone.
std::vector<Line> Old()
{
    return {
        {0, "Selector", "Guard", -1, 0, true, 400, 40},
        {1, "Sequence", "Engage", 0, 0},
        {2, "Action", "Attack", 1, 0},
        {3, "Action", "Aim", 1, 1},
        {4, "Action", "Patrol", 0, 1},
        {5, "Selector", "Combat", 0, 2},
        {6, "Action", "Hide", 5, 0},
        {7, "Action", "Wait", -1, 0, false, 10, 10},
    };
}

// One edit of a project with the exact output and exit status expected for it. The text of both
// files is made from the node lists when the test runs.
struct DiffCase
{
    // Also becomes the end of the test's name, so it must be unique among the cases and hold only
    // letters and digits.
    const char* name;
    // Placed before the word "diff" on the command line.
    std::vector<std::string> options;
    std::vector<Line> before;
    std::vector<Line> after;
    int status;
    /// Standard output; "OLD" and "NEW" stand for the two files' paths.
    std::vector<std::string> lines;
};

// GoogleTest finds this by its signature and prints the case's name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const DiffCase& diffCase, std::ostream* out) { *out << diffCase.name; }

// Applies a change to a fresh copy of Old(), so no case sees another's edits and each can be read
// as the difference from that one tree.
template <class Edit> std::vector<Line> Edited(Edit edit)
{
    std::vector<Line> nodes = Old();
    edit(nodes);
    return nodes;
}

// Each case changes as little as it can, so that an extra or missing line of output points to one
// kind of change. LinesInFileOrder is the exception and mixes them to fix the order of the lines.
std::vector<DiffCase> DiffCases()
{
    const std::string guard = "node 0 (Selector \"Guard\")";
    const std::string combat = "node 5 (Selector \"Combat\")";
    // Node 7 goes from (10, 10) to (30, 10) and node 4 widens from 100 to 180. Two cases share
    // this: without --positions the status is 0 and only a count is printed, with it the move is a
    // difference and the status is 1. Node 4 is mentioned in neither.
    const auto moved = Edited([](std::vector<Line>& n) { n[7].x = 30, n[4].width = 180; });
    return {
        {"NothingDiffers", {}, Old(), Old(), 0, {}},
        // Sizes never count; a move counts in the closing line alone.
        {"OnlyAMoveAndASize",
         {},
         Old(),
         moved,
         0,
         {"NEW: note: 1 node moved (--positions lists them)"}},
        {"MovesListed",
         {"--positions"},
         Old(),
         moved,
         1,
         {"NEW:9:3: note: node 7 (Action \"Wait\") moved from (10, 10) to (30, 10)"}},
        {"Added",
         {},
         Old(),
         Edited(
             [](std::vector<Line>& n) {
                 n.insert(n.begin() + 6, {12, "Action", "Flee", 5, 1});
             }),
         1,
         {"NEW:8:3: note: added node 12 (Action \"Flee\") under " + combat + " as its child 1"}},
        {"AddedAlone",
         {},
         Old(),
         Edited(
             [](std::vector<Line>& n) {
                 n.push_back({9, "Selector", "", -1, 0});
             }),
         1,
         {"NEW:10:3: note: added node 9 (Selector)"}},
        {"RemovedPointsIntoOld",
         {},
         Old(),
         Edited([](std::vector<Line>& n) { n.erase(n.begin() + 6); }),
         1,
         {"OLD:8:3: note: removed node 6 (Action \"Hide\"), which was under " + combat +
          " as its child 0"}},
        {"TypeAndLabel",
         {},
         Old(),
         Edited([](std::vector<Line>& n) { n[5].type = "RandomSelector", n[2].text = "Strike"; }),
         1,
         {"NEW:4:3: note: node 2 (Action \"Strike\") label changed from \"Attack\" to \"Strike\"",
          "NEW:7:3: note: node 5 (RandomSelector \"Combat\") type changed from \"Selector\" to "
          "\"RandomSelector\""}},
        {"AnotherParent",
         {},
         Old(),
         Edited([](std::vector<Line>& n) { n[4].parent = 5, n[4].index = 1, n[5].index = 1; }),
         1,
         {"NEW:6:3: note: node 4 (Action \"Patrol\") now under " + combat +
          " as its child 1, was under " + guard}},
        {"NoLongerUnderOne",
         {},
         Old(),
         Edited([](std::vector<Line>& n) { n[6].parent = -1; }),
         1,
         {"NEW:8:3: note: node 6 (Action \"Hide\") no longer under " + combat}},
        {"UnderOneAtLast",
         {},
         Old(),
         Edited([](std::vector<Line>& n) { n[7].parent = 0, n[7].index = 3; }),
         1,
         {"NEW:9:3: note: node 7 (Action \"Wait\") now under " + guard +
          " as its child 3, had no parent"}},
        // Only the order of the children kept counts, not places shifted by a new one.
        {"ChildrenReordered",
         {},
         Old(),
         Edited([](std::vector<Line>& n) { n[2].index = 1, n[3].index = 0; }),
         1,
         {"NEW:3:3: note: node 1 (Sequence \"Engage\") children reordered: now 3, 2, were 2, 3"}},
        {"PlacesShiftedByAnAddition",
         {},
         Old(),
         Edited(
             [](std::vector<Line>& n) {
                 // Attack goes from place 0 to 1 and Aim from 1 to 2, making room for Dodge at 0.
                 // The two that were there before still come in the order 2, 3, so only the
                 // addition is expected, with no line about reordering.
                 n[2].index = 1, n[3].index = 2, n.push_back({9, "Action", "Dodge", 1, 0});
             }),
         1,
         {"NEW:10:3: note: added node 9 (Action \"Dodge\") under node 1 (Sequence \"Engage\") as "
          "its child 0"}},
        {"Root",
         {},
         Old(),
         Edited([](std::vector<Line>& n) { n[0].head = false, n[5].head = true; }),
         1,
         {"NEW:2:3: note: " + guard + " stopped being the root",
          "NEW:7:3: note: " + combat + " became the root"}},
        // In the new file's order, the removed nodes last in the old one's order; a node's
        // changes in a fixed order.
        {"LinesInFileOrder",
         {},
         Old(),
         Edited(
             [](std::vector<Line>& n)
             {
                 // Done first, while position 7 still is node 7. It collects a new label, a new
                 // parent and a move, which must come out as a label line, a parent line and one
                 // count at the end.
                 n[7].text = "Rest", n[7].x = 0, n[7].parent = 5, n[7].index = 0;
                 // The erasures go from the back to the front, so that the positions still to be
                 // used stay valid.
                 n.erase(n.begin() + 6);
                 n.erase(n.begin() + 1, n.begin() + 3);
                 // Nodes 1, 2 and 6 are gone, leaving 0, 3, 4, 5, 7, so n[1] is now Aim. It keeps
                 // Index 1, the same as Patrol, yet is expected as child 0: the place reported is
                 // the one among the ordered children, not the Index as written.
                 n[1].parent = 0;
                 n.insert(n.begin(), {8, "Action", "First", 0, 3});
             }),
         1,
         {"NEW:2:3: note: added node 8 (Action \"First\") under " + guard + " as its child 3",
          "NEW:4:3: note: node 3 (Action \"Aim\") now under " + guard +
              " as its child 0, was under node 1 (Sequence \"Engage\")",
          "NEW:7:3: note: node 7 (Action \"Rest\") label changed from \"Wait\" to \"Rest\"",
          "NEW:7:3: note: node 7 (Action \"Rest\") now under " + combat +
              " as its child 0, had no parent",
          "OLD:3:3: note: removed node 1 (Sequence \"Engage\"), which was under " + guard +
              " as its child 0",
          "OLD:4:3: note: removed node 2 (Action \"Attack\"), which was under node 1 (Sequence "
          "\"Engage\") as its child 0",
          "OLD:8:3: note: removed node 6 (Action \"Hide\"), which was under " + combat +
              " as its child 0",
          "NEW: note: 1 node moved (--positions lists them)"}},
    };
}

// Ends every line with a newline, the last one too. An empty list gives an empty string, which is
// how a case expects no output at all.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Replaces only at the very start of the line, where the path stands, so the same letters later in
// a message, in a label for instance, are left alone.
std::string Replaced(std::string line, const std::string& from, const std::string& to)
{
    if (line.rfind(from, 0) == 0)
        line.replace(0, from.size(), to);
    return line;
}

class CliDiff : public ::testing::TestWithParam<DiffCase>
{
protected:
    TempDir m_dir;
};

TEST_P(CliDiff, WritesOneLineAChange)
{
    const DiffCase& diffCase = GetParam();
    const std::string before = m_dir.File("old.json");
    const std::string after = m_dir.File("new.json");
    WriteFileBytes(before, ProjectText(diffCase.before));
    WriteFileBytes(after, ProjectText(diffCase.after));
    std::vector<std::string> args = diffCase.options;
    // Options first, then the command and its files: MovesListed runs "--positions diff OLD NEW".
    args.insert(args.end(), {"diff", before, after});
    const ProcessResult result = RunCli(args);
    std::vector<std::string> expected;
    for (const std::string& line : diffCase.lines)
        expected.push_back(Replaced(Replaced(line, "OLD", before), "NEW", after));
    // Compares the whole output, so an extra line fails the case as surely as a missing one.
    EXPECT_EQ(result.out, Lines(expected));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, diffCase.status);
}

INSTANTIATE_TEST_SUITE_P(Changes, CliDiff, ::testing::ValuesIn(DiffCases()),
                         [](const auto& test) { return std::string(test.param.name); });

class CliDiffInputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteFileBytes(m_project, ProjectText({{0, "Selector", "Guard", -1, 0, true},
                                               {1, "Action", "Patrol", 0, 0}}));
        WriteFileBytes(m_empty, "");
    }

    TempDir m_dir;
    // Both paths are made from m_dir, so they must stay declared after it: members are initialised
    // in the order of their declaration.
    const std::string m_project = m_dir.File("guard.json");
    const std::string m_empty = m_dir.File("empty.json");
};

TEST_F(CliDiffInputs, DevNullOrAnEmptyFileIsAProjectWithoutNodes)
{
    // The root is described as "the root" and not by a parent. The lines for the removal below
    // have no such wording for it.
    const std::string added = m_project +
                              ":2:3: note: added node 0 (Selector \"Guard\") as the "
                              "root\n" +
                              m_project +
                              ":3:3: note: added node 1 (Action \"Patrol\") under node 0 "
                              "(Selector \"Guard\") as its child 0\n";
    for (const std::string& nothing : {std::string("/dev/null"), m_empty})
    {
        const ProcessResult fromNothing = RunCli({"diff", nothing, m_project});
        EXPECT_EQ(fromNothing.out, added) << nothing;
        EXPECT_EQ(fromNothing.status, 1);
        // With the arguments swapped, the removed nodes are still reported at their places in the
        // project, since that is now the old file.
        const ProcessResult toNothing = RunCli({"diff", m_project, nothing});
        EXPECT_EQ(toNothing.out, m_project + ":2:3: note: removed node 0 (Selector \"Guard\")\n" +
                                     m_project +
                                     ":3:3: note: removed node 1 (Action \"Patrol\"), which was "
                                     "under node 0 (Selector \"Guard\") as its child 0\n");
        EXPECT_EQ(toNothing.status, 1);
    }
    // Two different ways to have no nodes count as equal, so the status is 0.
    const ProcessResult nothingAtAll = RunCli({"diff", "/dev/null", m_empty});
    EXPECT_EQ(nothingAtAll.out, "");
    EXPECT_EQ(nothingAtAll.status, 0);
}

// git runs "command PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE", and stops at
// an exit status other than 0.
TEST_F(CliDiffInputs, TakesGitsSevenArguments)
{
    // The old file is /dev/null with "." for its hash and mode, as git passes a file that is new.
    // The messages must name the path in the repository with "b/" before it, not the temporary
    // file that was read.
    const ProcessResult result = RunCli({"diff", "ai/guard.json", "/dev/null", ".", ".", m_project,
                                         "0123456789abcdef0123456789abcdef01234567", "100644"});
    EXPECT_EQ(result.out,
              "diff --kestrel a/ai/guard.json b/ai/guard.json\n"
              "b/ai/guard.json:2:3: note: added node 0 (Selector \"Guard\") as the root\n"
              "b/ai/guard.json:3:3: note: added node 1 (Action \"Patrol\") under node 0 "
              "(Selector \"Guard\") as its child 0\n");
    EXPECT_EQ(result.err, "");
    // Two nodes were added, which gives 1 in the form with two files.
    EXPECT_EQ(result.status, 0);
}

TEST_F(CliDiffInputs, TroubleIsStatusTwo)
{
    const std::string repeated = m_dir.File("repeated.json");
    WriteFileBytes(repeated, ProjectText({{0, "Selector", "Guard", -1, 0, true},
                                          {1, "Action", "Patrol", 0, 0},
                                          {1, "Action", "Flee", 0, 1}}));
    const std::string missing = m_dir.File("missing.json");
    struct Trouble
    {
        std::vector<std::string> args;
        std::string err;
    };
    const Trouble troubles[] = {
        {{"diff", m_project, repeated},
         repeated + ":4:3: error: tag 1 repeats: node 1 (Action \"Flee\") has the tag of the node "
                    "at line 3; nodes are matched by tag, so each must have its own\n"},
        {{"diff", missing, m_project},
         missing + ": error: the file cannot be opened: No such file or directory\n"},
        {{"diff", m_project}, ""}, // git's form for an unmerged path: it says so on standard output
        {{"diff", m_project, m_project, m_project},
         "kestrel-cli: error: diff takes two projects (or the seven arguments of git's diff)\n"
         "kestrel-cli: note: try 'kestrel-cli --help' for more information\n"},
    };
    for (const Trouble& trouble : troubles)
    {
        const ProcessResult result = RunCli(trouble.args);
        EXPECT_EQ(result.err, trouble.err);
        // Only the call with "diff" and a single path has two arguments, and it must succeed. The
        // others have three or four and must end with 2, which keeps trouble apart from the 1 that
        // means a difference.
        EXPECT_EQ(result.status, trouble.args.size() == 2 ? 0 : 2) << result.err;
    }
}

TEST(CliOutline, ShowsEachTreeThenTheNodesInNone)
{
    TempDir dir;
    const std::string project = dir.File("outline.json");
    // Written out of order: children come by Index, trees by their top node's place.
    WriteFileBytes(project, ProjectText({
                                {7, "Action", "Wait", -1},
                                {1, "Sequence", "Engage", 0, 1},
                                {0, "Selector", "Guard", -1, 0, true},
                                {3, "Action", "Aim", 1, 0},
                                {2, "Action", "Say \\\"hi\\\"", 1, 1},
                                {4, "Action", "Patrol", 0, 0},
                                {9, "Random Selector", "", -1},
                                {8, "Action", "Hide", 9, 0},
                                {5, "Selector", "", -1},
                            }));
    const ProcessResult result = RunCli({"outline", project});
    // Guard comes before node 9 because it stands earlier in the file, and Patrol before Engage by
    // Index. The type with a space is quoted, and the quotes inside a label are printed as they
    // are. Nodes 7 and 5 have neither parent nor children, so they are listed last, while node 9
    // counts as a tree because it has a child.
    EXPECT_EQ(result.out, "Selector \"Guard\" #0 (root)\n"
                          "  Action \"Patrol\" #4\n"
                          "  Sequence \"Engage\" #1\n"
                          "    Action \"Aim\" #3\n"
                          "    Action \"Say \"hi\"\" #2\n"
                          "\"Random Selector\" #9\n"
                          "  Action \"Hide\" #8\n"
                          "not in a tree:\n"
                          "  Action \"Wait\" #7\n"
                          "  Selector #5\n");
    EXPECT_EQ(result.status, 0);
    // Without nodes even the "not in a tree:" heading is left out.
    EXPECT_EQ(RunCli({"outline", "/dev/null"}).out, "");
}
} // namespace
