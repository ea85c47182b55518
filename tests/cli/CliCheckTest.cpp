// kestrel-cli check: one line per project that fails, naming the file and the editor's
// reason; with --verbose a line for every project.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include "files/FileCommands.h"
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

const char kNotLinked[] = "Hi. Your nodes are not linked properly or no Head node is set...";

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
    return {
        {"AllGoodSaysNothing", {"check", good, labels}, 0, {}},
        {"VerboseNamesEveryProject",
         {"--verbose", "check", good, labels},
         0,
         {good + ": loads and would export", labels + ": loads and would export"}},
        {"FailuresInTheGivenOrder",
         {"check", cycle, good, comma, missing},
         1,
         {cycle + ": loads, but would not export: " + kNotLinked,
          comma + ": Cannot open the project 'trailing_comma.json': " + LoadError(comma),
          missing + ": Cannot open the project 'no_such_project.json': " + LoadError(missing)}},
        {"VerboseMixesBoth",
         {"check", "-v", good, cycle},
         1,
         {good + ": loads and would export",
          cycle + ": loads, but would not export: " + kNotLinked}},
        {"TheSameFileTwice",
         {"check", cycle, cycle},
         1,
         {cycle + ": loads, but would not export: " + kNotLinked,
          cycle + ": loads, but would not export: " + kNotLinked}},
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
    EXPECT_EQ(result.err.find("Cannot open"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(Project("projects/export_example.json")), std::string::npos);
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
            EXPECT_EQ(result.err, path + ": Cannot open the project '" + BaseName(path) +
                                      "': " + LoadError(path) + "\n");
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
    for (const std::string& name : names)
        EXPECT_NE(result.err.find(Project("malformed/" + name) + ": Cannot open the project '" +
                                  name + "': "),
                  std::string::npos)
            << name;
}
} // namespace
