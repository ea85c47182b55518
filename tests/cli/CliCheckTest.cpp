// kestrel-cli check: a line for each problem of each project that fails, naming the file and
// the place; with --verbose a line for every project that passes.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include "model/Node.h"
#include "files/ProjectReader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace
{
std::string Project(const std::string& relative) { return TestDataPath(relative); }

/// The reader's reason for a file that does not load.
std::string LoadError(const std::string& path)
{
    NodeGraph graph;
    return LoadProjectFile(path, graph).error;
}

struct CheckCase
{
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines; ///< standard error, line by line
};

std::vector<CheckCase> CheckCases()
{
    const std::string good = Project("projects/export_example.json");
    const std::string labels = Project("projects/export_labels.json");
    const std::string cycle = Project("projects/three_cycle.json");
    const std::string comma = Project("malformed/trailing_comma.json");
    const std::string missing = Project("projects/no_such_project.json");
    // Worked out from the files: three_cycle.json has no head; the link of its last node (line
    // 6) to tag 1 would close the loop 1 -> 2 -> 3 -> 1, so it is not made; and its first
    // node, a Selector (line 2), is nobody's parent.
    const std::vector<std::string> cycleLines{
        cycle + ":1:1: error: no node is the root; make the top node of the tree the root with "
                "Set Root",
        cycle + ":2:3: error: node 0 (Selector) has no children, but only an Action may be a leaf",
        cycle + ":6:3: error: node 3 (Selector) has no parent and is not the root; its ParentTag "
                "1 names node 1 (Selector), which is linked below it"};
    std::vector<std::string> cycleTwice = cycleLines;
    cycleTwice.insert(cycleTwice.end(), cycleLines.begin(), cycleLines.end());
    return {
        {"AllGoodSaysNothing", {"check", good, labels}, 0, {}},
        {"VerboseNamesEveryProject",
         {"--verbose", "check", good, labels},
         0,
         {good + ": loads and would export", labels + ": loads and would export"}},
        {"FailuresInTheGivenOrder",
         {"check", cycle, good, comma, missing},
         1,
         {cycleLines[0], cycleLines[1], cycleLines[2],
          comma + ":4:1: error: not valid JSON: a comma before the closing ']' (a trailing comma), "
                  "which JSON does not allow",
          missing + ": error: the file cannot be opened: No such file or directory"}},
        {"VerboseMixesBoth",
         {"check", "-v", good, cycle},
         1,
         {good + ": loads and would export", cycleLines[0], cycleLines[1], cycleLines[2]}},
        {"TheSameFileTwice", {"check", cycle, cycle}, 1, cycleTwice},
    };
}

void PrintTo(const CheckCase& check, std::ostream* out) { *out << check.name; }

class CliCheck : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(CliCheck, ReportsEachProject)
{
    const ProcessResult result = RunCli(GetParam().args);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.out, "") << "check writes nothing to standard output";
    std::string expected;
    for (const std::string& line : GetParam().lines)
        expected += line + "\n";
    EXPECT_EQ(result.err, expected);
}

INSTANTIATE_TEST_SUITE_P(Check, CliCheck, ::testing::ValuesIn(CheckCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// A project that loads in the editor is never reported as not loading, and one the editor
// exports is never reported as refused.
TEST(CliCheckAll, EveryProjectFixtureLoads)
{
    std::vector<std::string> args{"check"};
    for (const std::string& name : FolderEntries(TestDataPath("projects")))
        args.push_back(Project("projects/" + name));
    const ProcessResult result = RunCli(args);
    EXPECT_EQ(result.err.find("not valid JSON"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("not a valid project"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(": error: the file"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(Project("projects/export_example.json")), std::string::npos);
}

// An empty operand is a path that names no file, not standard input, and messages name it as
// it was given.
TEST(CliCheckAll, AnEmptyOperandIsAPathThatNamesNoFile)
{
    ProcessOptions input;
    input.stdinText = ReadFileBytes(Project("projects/export_example.json"));
    for (const std::string format : {"gnu", "json"})
    {
        const ProcessResult result = RunCli({"--diagnostics-format=" + format, "check", ""}, input);
        EXPECT_EQ(result.status, 1);
        const std::string reason = "the file cannot be opened: No such file or directory";
        EXPECT_EQ(result.err, format == "gnu" ? ": error: " + reason + "\n"
                                              : "{\"file\": \"\", \"severity\": \"error\", "
                                                "\"message\": \"" +
                                                    reason + "\"}\n");
    }
}

// Files that are not regular files are refused at once, without blocking on a FIFO that
// nobody writes or reading a device that never ends.
TEST(CliCheckAll, WhatIsNoRegularFileIsRefusedAtOnce)
{
    TempDir dir;
    const std::string fifo = dir.File("fifo.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder.json");
    std::filesystem::create_directory(folder);
    for (const std::string& path : {fifo, folder, std::string("/dev/zero")})
    {
        SCOPED_TRACE(path);
        for (const char* command : {"check", "export"})
        {
            std::vector<std::string> args{command, path};
            if (std::string(command) == "export")
                args.push_back(dir.File("tree.xml"));
            const ProcessResult result = RunCli(args);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, path + ": error: " + LoadError(path) + "\n");
        }
    }
    EXPECT_FALSE(FileExists(dir.File("tree.xml")));
}

TEST(CliCheckAll, NoMalformedFileLoads)
{
    const std::vector<std::string> names = FolderEntries(TestDataPath("malformed"));
    std::vector<std::string> args{"check"};
    for (const std::string& name : names)
        args.push_back(Project("malformed/" + name));
    const ProcessResult result = RunCli(args);
    EXPECT_EQ(result.status, 1);
    std::size_t lines = 0;
    for (const char c : result.err)
        lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, names.size());
    // Each line starts with its file's name and a place in it (the places themselves are in
    // CliDiagnosticsTest).
    const std::string lineStarts = "\n" + result.err;
    for (const std::string& name : names)
        EXPECT_NE(lineStarts.find("\n" + Project("malformed/" + name) + ":"), std::string::npos)
            << name;
}
} // namespace
