// kestrel-cli's warnings: every linked node that the export leaves out, and every node that
// repeats a tag, at the node's "{", from check and export alike; --strict fails them.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/// A project whose nodes stand one a line from line 2, each after a tab, so that the node of
/// line N has its "{" at N:2.
std::string ProjectOf(const std::vector<std::string>& nodes, unsigned tagCount)
{
    std::string text = "{\"TagCount\": " + std::to_string(tagCount) + ", \"Nodes\": [\n";
    // Node i lands on line i + 2. JSON allows no comma after the last element, so that one gets
    // only the line break.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        text += "\t" + nodes[i] + (i + 1 < nodes.size() ? ",\n" : "\n");
    return text + "]}\n";
}

// Both tests of CliWarnings take their input and expected output from the same case, which holds
// check and export to the same words.
struct WarningCase
{
    const char* name;
    std::vector<std::string> nodes;
    std::vector<std::string> lines; ///< standard error without --strict, line by line
    int status = 0;                 ///< without --strict
};

// GoogleTest finds this function by its name and prints the case's name with it, instead of the
// bytes of the struct.
void PrintTo(const WarningCase& warning, std::ostream* out) { *out << warning.name; }

const char kOnlyTheLast[] = "only the tree of the last root in the file, ";

std::vector<WarningCase> WarningCases()
{
    const std::string lastRoot = kOnlyTheLast;
    return {
        {"ACleanTreeHasNone",
         {NodeJson("Selector", "", true, 0, -1), NodeJson("Action", "a", false, 1, 0)},
         {}},
        {"TheTreeOfAnEarlierRoot",
         {NodeJson("Selector", "", true, 0, -1), NodeJson("Action", "a", false, 1, 0),
          NodeJson("Sequence", "", true, 2, -1), NodeJson("Action", "b", false, 3, 2)},
         {"<stdin>:2:2: warning: node 0 (Selector) is a root, but " + lastRoot +
              "node 2 (Sequence), is exported; its tree is left out (make one node the only "
              "root with Set Root)",
          "<stdin>:3:2: warning: node 1 (Action \"a\") is not exported: it is in the tree of the "
          "root node 0 (Selector), and " +
              lastRoot + "node 2 (Sequence), is exported"}},
        // The last root hangs below the first: only the first itself is left out.
        {"ALastRootLinkedBelowAnEarlierOne",
         {NodeJson("Selector", "", true, 0, -1), NodeJson("Sequence", "", true, 1, 0),
          NodeJson("Action", "a", false, 2, 1)},
         {"<stdin>:2:2: warning: node 0 (Selector) is a root, but " + lastRoot +
          "node 1 (Sequence), is exported; its tree is left out (make one node the only root "
          "with Set Root)"}},
        {"WhatHangsBelowAnAction",
         {NodeJson("Selector", "", true, 0, -1), NodeJson("Action", "act", false, 1, 0),
          NodeJson("Sequence", "", false, 2, 1), NodeJson("Action", "deep", false, 3, 2)},
         {"<stdin>:4:2: warning: node 2 (Sequence) is not exported: it hangs below node 1 "
          "(Action \"act\"), and nothing below an Action is exported",
          "<stdin>:5:2: warning: node 3 (Action \"deep\") is not exported: it hangs below node "
          "1 (Action \"act\"), and nothing below an Action is exported"}},
        {"ARepeatedTag",
         {NodeJson("Selector", "", true, 0, -1), NodeJson("Action", "x", false, 1, 0),
          NodeJson("Action", "y", false, 1, 0)},
         {"<stdin>:4:2: warning: node 1 (Action \"y\") repeats the tag of an earlier node "
          "(Action \"x\"), so a ParentTag of 1 links only to that earlier node (give each node "
          "a tag of its own)"}},
        // A refused project gets its warnings too, before its errors.
        {"WarningsBeforeErrors",
         {NodeJson("Selector", "", true, 0, -1), NodeJson("Action", "a", false, 1, 0),
          NodeJson("Action", "lost", false, 2, -1), NodeJson("Sequence", "", true, 3, -1),
          NodeJson("Action", "b", false, 4, 3)},
         {"<stdin>:2:2: warning: node 0 (Selector) is a root, but " + lastRoot +
              "node 3 (Sequence), is exported; its tree is left out (make one node the only "
              "root with Set Root)",
          "<stdin>:3:2: warning: node 1 (Action \"a\") is not exported: it is in the tree of the "
          "root node 0 (Selector), and " +
              lastRoot + "node 3 (Sequence), is exported",
          "<stdin>:4:2: error: node 2 (Action \"lost\") has no parent and is not the root"},
         1},
    };
}

class CliWarnings : public ::testing::TestWithParam<WarningCase>
{
protected:
    // Ends each line with a line break. An empty list gives an empty text, so a clean project must
    // leave standard error empty.
    std::string Expected(const std::vector<std::string>& lines) const
    {
        std::string expected;
        for (const std::string& line : lines)
            expected += line + "\n";
        return expected;
    }
    ProcessOptions Input() const
    {
        ProcessOptions options;
        // A TagCount of 10 lies above every tag in the cases, the largest of which is 4.
        options.stdinText = ProjectOf(GetParam().nodes, 10);
        return options;
    }
};

// Runs check on the case twice, without and with --strict. The warnings must read the same both
// times; where there are any, the strict run must end with status 1.
TEST_P(CliWarnings, CheckWarnsAndStrictFails)
{
    const WarningCase& warning = GetParam();
    const ProcessResult check = RunCli({"check", "-"}, Input());
    EXPECT_EQ(check.status, warning.status);
    EXPECT_EQ(check.err, Expected(warning.lines));

    const ProcessResult strict = RunCli({"--strict", "check", "-"}, Input());
    std::vector<std::string> strictLines = warning.lines;
    // The first line is enough to look at, as warnings come before errors in the expected output.
    const bool warns =
        !warning.lines.empty() && warning.lines[0].find(": warning: ") != std::string::npos;
    // The note is expected only where warnings alone cause the failure: WarningsBeforeErrors
    // already fails by its error, so its output stays the same under --strict.
    if (warns && warning.status == 0)
        strictLines.push_back(
            "<stdin>: note: fails the check: warnings are treated as errors (--strict)");
    EXPECT_EQ(strict.status, warns ? 1 : warning.status);
    EXPECT_EQ(strict.err, Expected(strictLines));
}

// Export warns as check does and writes exactly what it writes without warnings; --strict
// writes nothing.
TEST_P(CliWarnings, ExportWarnsAndStrictWritesNothing)
{
    const WarningCase& warning = GetParam();
    // A project that fails even without --strict is left to the check test, since the steps below
    // count on an export that succeeds.
    if (warning.status != 0)
        return;
    TempDir dir;
    const ProcessResult plain = RunCli({"export", "-", dir.File("plain.xml")}, Input());
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, Expected(warning.lines));
    // Standard output must carry the XML byte for byte as the file got it, with the warnings kept
    // apart on standard error.
    const ProcessResult toStdout = RunCli({"export", "-", "-"}, Input());
    EXPECT_EQ(toStdout.err, plain.err);
    EXPECT_EQ(toStdout.out, ReadFileBytes(dir.File("plain.xml")));

    const ProcessResult strict =
        RunCli({"export", "--strict", "-", dir.File("strict.xml")}, Input());
    // With nothing to warn of, --strict must not change the outcome: the same status and the same
    // bytes.
    if (warning.lines.empty())
    {
        EXPECT_EQ(strict.status, 0);
        EXPECT_EQ(ReadFileBytes(dir.File("strict.xml")), toStdout.out);
        return;
    }
    EXPECT_EQ(strict.status, 1);
    std::vector<std::string> strictLines = warning.lines;
    strictLines.push_back("<stdin>: note: not exported: warnings are treated as errors (--strict)");
    EXPECT_EQ(strict.err, Expected(strictLines));
    // The whole folder is compared, so neither strict.xml nor a leftover under another name may
    // remain.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"plain.xml"});
}

// The case names become part of the test names, so each must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Projects, CliWarnings, ::testing::ValuesIn(WarningCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Holds the list of warnings to its limit: 106 nodes are left out, so 100 warnings and one note
// for the other 6 make 101 lines.
TEST(CliWarningsList, AfterAHundredOneLineCountsTheRest)
{
    std::vector<std::string> nodes{NodeJson("Selector", "", true, 0, -1),
                                   NodeJson("Action", "kept", false, 1, 0),
                                   NodeJson("Selector", "", true, 2, -1)};
    // Tags 3 to 105 are 103 children of the second root, which make 106 together with nodes 0, 1
    // and 2.
    for (unsigned tag = 3; tag < 3 + 103; ++tag)
        nodes.push_back(NodeJson("Action", "", false, tag, 2));
    // The trees of the first two roots, 106 nodes, are left out.
    nodes.push_back(NodeJson("Sequence", "", true, 200, -1));
    nodes.push_back(NodeJson("Action", "", false, 201, 200));
    ProcessOptions input;
    input.stdinText = ProjectOf(nodes, 300);
    const ProcessResult check = RunCli({"check", "-"}, input);
    EXPECT_EQ(check.status, 0);
    const std::vector<Diagnostic> lines = ParseDiagnostics(check.err, "<stdin>");
    ASSERT_EQ(lines.size(), 101u) << check.err;
    EXPECT_EQ(lines[0].line, 2);
    EXPECT_EQ(lines[99].line, 101);
    // A warning has its line number right after "<stdin>:", so the search with a space finds the
    // note, and taking the rest of the text shows that nothing follows it.
    EXPECT_EQ(check.err.substr(check.err.rfind("<stdin>: ")),
              "<stdin>: note: 6 more warnings not shown\n");
}
} // namespace
