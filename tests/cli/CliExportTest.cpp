// kestrel-cli export, run as its own process with no display: the bytes it writes and the
// reasons it gives are those of the editor's File > Open and File > Export As.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include "files/FileCommands.h"
#include "model/Node.h"
#include "files/XmlExport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
const char kPreviousContents[] = "the previous export, which a failed export must keep\n";

/// What the editor does with the project: Open into the process-wide graph, then Export As
/// to `output`.
struct EditorOutcome
{
    ProjectLoadResult load;
    ExportResult exported;
};

EditorOutcome ExportLikeTheEditor(const std::string& project, const std::string& output)
{
    NodeGraph graph;
    EditorOutcome outcome;
    outcome.load = OpenProjectFile(project, graph);
    if (outcome.load.ok)
        outcome.exported = ExportTreeXml(output, graph);
    return outcome;
}

std::string OpenFailedLine(const std::string& project, const std::string& reason)
{
    std::string message = OpenFailedMessage(BaseName(project), reason);
    std::replace(message.begin(), message.end(), '\n', ' ');
    return project + ": " + message + "\n";
}

const char kTryHelp[] = "Try 'kestrel-cli --help' for more information.\n";

class CliExportOfProject : public ::testing::TestWithParam<std::string>
{
protected:
    TempDir m_dir;
};

TEST_P(CliExportOfProject, WritesWhatTheEditorWritesOrRefusesAsItDoes)
{
    const std::string project = TestDataPath("projects/" + GetParam());
    const std::string editorFile = m_dir.File("editor.xml");
    const EditorOutcome editor = ExportLikeTheEditor(project, editorFile);
    ASSERT_TRUE(editor.load.ok) << "every project fixture loads: " << editor.load.error;

    const std::string output = m_dir.File("cli.xml");
    WriteFileBytes(output, kPreviousContents);
    const ProcessResult toFile = RunCli({"export", project, output});
    const ProcessResult toStdout = RunCli({"export", project, "-"});
    EXPECT_EQ(toFile.out, "");

    if (editor.exported.ok)
    {
        const std::string expected = ReadFileBytes(editorFile);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(toFile.status, 0);
        EXPECT_EQ(toFile.err, "");
        EXPECT_EQ(ReadFileBytes(output), expected);
        EXPECT_EQ(toStdout.status, 0);
        EXPECT_EQ(toStdout.err, "");
        EXPECT_EQ(toStdout.out, expected);
        const std::string ownGolden =
            TestDataPath("expected/" + GetParam().substr(0, GetParam().rfind('.')) + ".xml");
        if (FileExists(ownGolden))
        {
            EXPECT_EQ(toStdout.out, ReadFileBytes(ownGolden));
        }
    }
    else
    {
        ASSERT_TRUE(editor.exported.refused) << editor.exported.error;
        const std::string line = project + ": " + editor.exported.error + "\n";
        EXPECT_EQ(toFile.status, 1);
        EXPECT_EQ(toFile.err, line);
        EXPECT_EQ(ReadFileBytes(output), kPreviousContents);
        EXPECT_EQ(toStdout.status, 1);
        EXPECT_EQ(toStdout.err, line);
        EXPECT_EQ(toStdout.out, "") << "a refused export writes nothing to standard output";
    }
    // No temporary file is left behind, whatever happened.
    const std::vector<std::string> expectedEntries =
        editor.exported.ok ? std::vector<std::string>{"cli.xml", "editor.xml"}
                           : std::vector<std::string>{"cli.xml"};
    EXPECT_EQ(FolderEntries(m_dir.Path()), expectedEntries);
}

INSTANTIATE_TEST_SUITE_P(Projects, CliExportOfProject,
                         ::testing::ValuesIn(FolderEntries(TestDataPath("projects"))),
                         [](const auto& test) { return FixtureTestName(test.param); });

class CliExportOfMalformedFile : public ::testing::TestWithParam<std::string>
{
protected:
    TempDir m_dir;
};

TEST_P(CliExportOfMalformedFile, IsRefusedWithTheReadersReasonAndWritesNothing)
{
    const std::string project = TestDataPath("malformed/" + GetParam());
    const EditorOutcome editor = ExportLikeTheEditor(project, m_dir.File("editor.xml"));
    ASSERT_FALSE(editor.load.ok);
    // Worked out apart from the reader: every one of these files is either not JSON or not
    // a project.
    const bool saysWhy = editor.load.error.rfind("not valid JSON: ", 0) == 0 ||
                         editor.load.error.rfind("not a valid project: ", 0) == 0;
    EXPECT_TRUE(saysWhy) << editor.load.error;

    const std::string output = m_dir.File("cli.xml");
    WriteFileBytes(output, kPreviousContents);
    for (const std::string& target : {output, std::string("-")})
    {
        SCOPED_TRACE(target);
        const ProcessResult result = RunCli({"export", project, target});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, OpenFailedLine(project, editor.load.error));
    }
    EXPECT_EQ(ReadFileBytes(output), kPreviousContents);
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"cli.xml"});
}

INSTANTIATE_TEST_SUITE_P(Malformed, CliExportOfMalformedFile,
                         ::testing::ValuesIn(FolderEntries(TestDataPath("malformed"))),
                         [](const auto& test) { return FixtureTestName(test.param); });

// The golden files were written out by hand from the projects' trees.
TEST(CliExport, WritesTheGoldenExports)
{
    for (const char* name : {"export_example", "export_labels"})
    {
        SCOPED_TRACE(name);
        const ProcessResult result =
            RunCli({"export", TestDataPath(std::string("projects/") + name + ".json"), "-"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out,
                  ReadFileBytes(TestDataPath(std::string("expected/") + name + ".xml")));
    }
}

TEST(CliExport, RunsWithNoDisplayAndSaysNothingOnSuccess)
{
    TempDir dir;
    const std::string output = dir.File("tree.xml");
    // RunCli takes DISPLAY and WAYLAND_DISPLAY out of the child's environment.
    const ProcessResult result =
        RunCli({"export", TestDataPath("projects/export_example.json"), output});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "") << "no toolkit warning, no message";
    EXPECT_EQ(ReadFileBytes(output), ReadFileBytes(TestDataPath("expected/export_example.xml")));
}

TEST(CliExport, VerboseSaysWhatWasWritten)
{
    TempDir dir;
    const std::string project = TestDataPath("projects/export_example.json");
    const std::string output = dir.File("tree.xml");
    const ProcessResult result = RunCli({"export", project, output, "--verbose"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, project + ": exported to " + output + "\n");

    const ProcessResult toStdout = RunCli({"-v", "export", project, "-"});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.out, ReadFileBytes(output));
    EXPECT_EQ(toStdout.err, project + ": exported to standard output\n");
}

TEST(CliExport, AnOutputThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    TempDir dir;
    const std::string project = TestDataPath("projects/export_example.json");
    std::filesystem::create_directory(dir.File("folder"));
    for (const std::string& output : {dir.File("missing/tree.xml"), dir.File("folder")})
    {
        SCOPED_TRACE(output);
        const ProcessResult result = RunCli({"export", project, output});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const std::string start = output + ": Cannot export the tree to '" + output + "': ";
        EXPECT_EQ(result.err.rfind(start, 0), 0u) << result.err;
        EXPECT_GT(result.err.size(), start.size() + 1) << "a reason follows";
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line";
    }
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"folder"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder")));
}

TEST(CliExport, AStandardOutputThatCannotBeWrittenIsReported)
{
    ProcessOptions full;
    full.stdoutFile = "/dev/full";
    const ProcessResult result =
        RunCli({"export", TestDataPath("projects/export_example.json"), "-"}, full);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "-: Cannot export the tree to 'standard output': No space left on device\n");
}

// ---- Hostile projects ------------------------------------------------------------------------

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string NodeJson(const std::string& type, const std::string& text, bool head, unsigned tag,
                     int parent)
{
    return "{\"NodeType\": \"" + type + "\", \"NodeText\": \"" + text +
           "\", \"Position\": [0, 0], \"HalfExtent\": [100, 50], \"IsHead\": " +
           (head ? "true" : "false") + ", \"Tag\": " + std::to_string(tag) +
           ", \"ParentTag\": " + std::to_string(parent) + "}";
}

/// A chain of `depth` Selectors under the head, ending in one Action, and its export.
std::pair<std::string, std::string> DeepChain(unsigned depth)
{
    std::string project = "{\"TagCount\": " + std::to_string(depth + 1) + ", \"Nodes\": [";
    std::string opening;
    std::string closing;
    for (unsigned i = 0; i < depth; ++i)
    {
        project += NodeJson("Selector", "", i == 0, i, static_cast<int>(i) - 1) + ",";
        opening += std::string(i + 1, '\t') + "<Selector>\n";
        closing = std::string(i + 1, '\t') + "</Selector>\n" + closing;
    }
    project += NodeJson("Action", "leaf", false, depth, static_cast<int>(depth) - 1) + "]}";
    const std::string leaf = std::string(depth + 1, '\t') + "<Action>leaf</Action>\n";
    return {project, "<Root>\n" + opening + leaf + closing + "</Root>\n"};
}

struct HostileCase
{
    const char* name;
    std::string project;
    /// The start of the reason on standard error, after "FILE: ".
    std::string reasonStart;
};

std::vector<HostileCase> HostileCases()
{
    const std::string emptyProject = "{\"TagCount\": 0, \"Nodes\": []";
    return {
        {"NestedArrays", Repeat("[", 1000000),
         "Cannot open the project 'project.json': not "
         "valid JSON: "},
        {"NestedMemberInAnEmptyProject",
         emptyProject + ", \"Deep\": " + Repeat("[", 200000) + Repeat("]", 200000) + "}",
         kExportNotLinkedMessage},
        {"ManySpacesThenGarbage", Repeat(" ", 16 << 20) + "x",
         "Cannot open the project 'project.json': not valid JSON: "},
        {"LabelNotUtf8",
         "{\"TagCount\": 1, \"Nodes\": [" + NodeJson("Action", "\xFF\xFE", true, 0, -1) + "]}",
         "The tree cannot be exported: the label \"\\xFF\\xFE\" of an \"Action\" node is not "
         "valid UTF-8 text (the byte 0xFF cannot stand there)."},
        {"TypeNotUtf8",
         "{\"TagCount\": 2, \"Nodes\": [" + NodeJson("Sel\xC3(", "", true, 0, -1) + "," +
             NodeJson("Action", "", false, 1, 0) + "]}",
         "The tree cannot be exported: the node type \"Sel\\xC3(\" is not a valid XML element "
         "name."},
        {"HeadInsideItsOwnLoop",
         "{\"TagCount\": 3, \"Nodes\": [" + NodeJson("Selector", "", true, 0, 2) + "," +
             NodeJson("Selector", "", false, 1, 0) + "," + NodeJson("Selector", "", false, 2, 1) +
             "]}",
         kExportNotLinkedMessage},
    };
}

void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

class CliHostileProject : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(CliHostileProject, IsRefusedWithAReasonAndWritesNothing)
{
    TempDir dir;
    const std::string project = dir.File("project.json");
    WriteFileBytes(project, GetParam().project);
    const std::string output = dir.File("tree.xml");
    WriteFileBytes(output, kPreviousContents);

    const ProcessResult exported = RunCli({"export", project, output});
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.out, "");
    const std::string start = project + ": " + GetParam().reasonStart;
    EXPECT_EQ(exported.err.substr(0, start.size()), start);
    EXPECT_EQ(exported.err.find('\n'), exported.err.size() - 1) << "one line";
    EXPECT_EQ(ReadFileBytes(output), kPreviousContents);

    const EditorOutcome editor = ExportLikeTheEditor(project, dir.File("editor.xml"));
    const std::string& reason = editor.load.ok ? editor.exported.error : editor.load.error;
    EXPECT_NE(exported.err.find(reason), std::string::npos) << "the editor's reason, whole";
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"project.json", "tree.xml"}));
}

INSTANTIATE_TEST_SUITE_P(Hostile, CliHostileProject, ::testing::ValuesIn(HostileCases()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CliExport, ADeepTreeIsExportedWhole)
{
    const auto [project, expected] = DeepChain(3000);
    TempDir dir;
    WriteFileBytes(dir.File("deep.json"), project);
    const ProcessResult result = RunCli({"export", dir.File("deep.json"), "-"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out == expected) << "the output differs (" << result.out.size()
                                        << " bytes, expected " << expected.size() << ")";
}

// ---- Usage --------------------------------------------------------------------------------

struct UsageCase
{
    const char* name;
    std::vector<std::string> args;
    const char* problem;
};

void PrintTo(const UsageCase& usage, std::ostream* out) { *out << usage.name; }

class CliUsageError : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(CliUsageError, ExitsWithTwoAndWritesNothing)
{
    TempDir dir;
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "OUT")
            arg = dir.File("out.xml");
        else if (arg == "PROJECT")
            arg = TestDataPath("projects/export_example.json");
    const ProcessResult result = RunCli(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("kestrel-cli: ") + GetParam().problem + "\n" + kTryHelp);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    Usage, CliUsageError,
    ::testing::Values(
        UsageCase{"Nothing", {}, "no command given"},
        UsageCase{"UnknownCommand", {"frob", "PROJECT"}, "unknown command 'frob'"},
        UsageCase{"ExportAlone", {"export"}, "export takes a project and an output file"},
        UsageCase{"ExportWithoutOutput",
                  {"export", "PROJECT"},
                  "export takes a project and an output file"},
        UsageCase{"ExportWithTwoOutputs",
                  {"export", "PROJECT", "OUT", "OUT"},
                  "export takes a project and an output file"},
        UsageCase{"CheckAlone", {"check"}, "check takes one or more projects"},
        UsageCase{
            "UnknownLongOption", {"--frob", "export", "PROJECT", "OUT"}, "unknown option '--frob'"},
        UsageCase{
            "UnknownShortOptionLast", {"export", "PROJECT", "OUT", "-x"}, "unknown option '-x'"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CliUsage, HelpAndVersionGoToStandardOutput)
{
    for (const char* option : {"--help", "-h"})
    {
        const ProcessResult help = RunCli({option});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_NE(help.out.find("kestrel-cli [--verbose] export PROJECT.json OUT.xml\n"),
                  std::string::npos);
        EXPECT_NE(help.out.find("kestrel-cli [--verbose] check PROJECT.json...\n"),
                  std::string::npos);
        EXPECT_NE(help.out.find("Exit status: 0 on success, 1 when"), std::string::npos);
    }
    for (const char* option : {"--version", "-V"})
    {
        const ProcessResult version = RunCli({option});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out, "kestrel-cli " KESTREL_VERSION "\n");
    }
}

TEST(CliUsage, DoubleDashMakesTheRestFiles)
{
    const ProcessResult result = RunCli({"check", "--", "--verbose"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("--verbose: Cannot open the project '--verbose': ", 0), 0u)
        << result.err;
}
} // namespace
