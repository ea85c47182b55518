// kestrel-cli export, run as its own process with no display: the bytes it writes are those of
// the editor's File > Export As, and it refuses what the editor's File > Open and Export As
// refuse, for the reader's reasons.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include "files/FileCommands.h"
#include "model/Node.h"
#include "files/XmlExport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/resource.h>

namespace
{
// Written to the output path before an export that may fail. Finding these exact bytes afterwards
// shows that the file was neither emptied nor partly overwritten.
const char kPreviousContents[] = "the previous export, which a failed export must keep\n";

/// What the editor does with the project: Open into the process-wide graph, then Export As
/// to `output`.
struct EditorOutcome
{
    ProjectLoadResult load;
    // Filled in only when the load succeeded, so look at load.ok before reading it.
    ExportResult exported;
};

EditorOutcome ExportLikeTheEditor(const std::string& project, const std::string& output)
{
    // A new graph for each call, so nothing from a project loaded earlier can get into the export
    // it is compared with.
    NodeGraph graph;
    EditorOutcome outcome;
    outcome.load = OpenProjectFile(project, graph);
    // When the load fails nothing is exported and no output file appears. The folder listings at
    // the end of the tests count on that.
    if (outcome.load.ok)
        outcome.exported = ExportTreeXml(output, graph);
    return outcome;
}

/// Whether `err` is a list of the problems of `project`, each at a place in it, after the
/// warnings about what the export would leave out.
void ExpectProblemLines(const std::string& err, const std::string& project)
{
    const std::vector<Diagnostic> lines = ParseDiagnostics(err, project);
    EXPECT_FALSE(lines.empty());
    // Set once an error has been seen, and from then on each further line has to be an error too.
    // The order warning, error, error passes; warning, error, warning fails at the third line.
    bool error = false;
    for (const Diagnostic& line : lines)
    {
        EXPECT_GT(line.line, 0) << line.message;
        // Before the first error the kind is compared with itself, which always holds, so the
        // order is checked only after it.
        EXPECT_EQ(line.kind, error ? "error" : line.kind)
            << "warnings come first: " << line.message;
        EXPECT_TRUE(line.kind == "error" || line.kind == "warning") << line.message;
        // Updated after the checks, so the first error is not itself measured against the rule for
        // the lines that follow it.
        error |= line.kind == "error";
    }
    // A list of warnings alone is not enough, since a refusal needs at least one error to explain
    // it.
    EXPECT_TRUE(error) << err;
}

/// Whether `err` holds nothing but warnings about `project`, each at a place in it.
void ExpectOnlyWarnings(const std::string& err, const std::string& project)
{
    // An empty `err` passes, as an export without warnings should.
    for (const Diagnostic& line : ParseDiagnostics(err, project))
    {
        EXPECT_GT(line.line, 0) << line.message;
        EXPECT_EQ(line.kind, "warning") << line.message;
    }
}

// The second line of a usage error, the same for each of them.
const char kTryHelp[] = "kestrel-cli: note: try 'kestrel-cli --help' for more information\n";

// The parameter is a file name in the projects folder, extension included.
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
    // Stops the test here, because without a loaded project there is no editor result to compare
    // with.
    ASSERT_TRUE(editor.load.ok) << "every project fixture loads: " << editor.load.error;

    const std::string output = m_dir.File("cli.xml");
    // The file exists before the export, so one run covers both outcomes: a success must replace
    // it and a refusal must leave it as it was.
    WriteFileBytes(output, kPreviousContents);
    const ProcessResult toFile = RunCli({"export", project, output});
    const ProcessResult toStdout = RunCli({"export", project, "-"});
    EXPECT_EQ(toFile.out, "");

    if (editor.exported.ok)
    {
        const std::string expected = ReadFileBytes(editorFile);
        // Without this, two empty results would compare equal and the test would pass with nothing
        // exported.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(toFile.status, 0);
        ExpectOnlyWarnings(toFile.err, project);
        EXPECT_EQ(ReadFileBytes(output), expected);
        EXPECT_EQ(toStdout.status, 0);
        // Warnings have to be the same for both targets, and they go to standard error, so they
        // never mix with the XML on standard output.
        EXPECT_EQ(toStdout.err, toFile.err);
        EXPECT_EQ(toStdout.out, expected);
        // Swaps the extension: "export_example.json" is looked up as
        // "expected/export_example.xml". Most checks here need only the editor's file, so a
        // project without a golden file is still tested.
        const std::string ownGolden =
            TestDataPath("expected/" + GetParam().substr(0, GetParam().rfind('.')) + ".xml");
        if (FileExists(ownGolden))
        {
            EXPECT_EQ(toStdout.out, ReadFileBytes(ownGolden));
        }
    }
    else
    {
        // A failure to write would also leave `ok` false. Only a refusal because of the project
        // itself is the case tested in this branch.
        ASSERT_TRUE(editor.exported.refused) << editor.exported.error;
        EXPECT_EQ(toFile.status, 1);
        ExpectProblemLines(toFile.err, project);
        EXPECT_EQ(ReadFileBytes(output), kPreviousContents);
        EXPECT_EQ(toStdout.status, 1);
        EXPECT_EQ(toStdout.err, toFile.err);
        EXPECT_EQ(toStdout.out, "") << "a refused export writes nothing to standard output";
    }
    // No temporary file is left behind, whatever happened.
    const std::vector<std::string> expectedEntries =
        editor.exported.ok ? std::vector<std::string>{"cli.xml", "editor.xml"}
                           : std::vector<std::string>{"cli.xml"};
    // For a refused project this also shows that the editor's code left no editor.xml, not even an
    // empty one.
    EXPECT_EQ(FolderEntries(m_dir.Path()), expectedEntries);
}

// The cases are read from the folder, so a file added there is tested without any change here. It
// has to load, because the test asserts that, but it may be one whose export is refused.
INSTANTIATE_TEST_SUITE_P(Projects, CliExportOfProject,
                         ::testing::ValuesIn(FolderEntries(TestDataPath("projects"))),
                         [](const auto& test) { return FixtureTestName(test.param); });

// The parameter is a file name in the malformed folder. Each file there must fail to load, unlike
// those in the projects folder.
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
    // Both targets are tried because a refusal must look the same for a file and for standard
    // output, down to the status.
    for (const std::string& target : {output, std::string("-")})
    {
        SCOPED_TRACE(target);
        const ProcessResult result = RunCli({"export", project, target});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        // One line, at a place (the places are checked in CliDiagnosticsTest).
        const std::vector<Diagnostic> lines = ParseDiagnostics(result.err, project);
        // An assertion and not an expectation, since lines[0] is read next and must exist.
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_GT(lines[0].line, 0) << result.err;
        // The reader's reason, or for the usual mistakes of hand-written JSON one that names
        // the mistake (CliReasonsTest).
        const std::string_view reason = editor.load.ErrorWithoutOffset();
        // The wording may differ from the reader's only for JSON syntax errors, and then both must
        // keep the "not valid JSON: " prefix. A reason of the other kind, about the project, has
        // to match word for word.
        if (lines[0].message != reason)
        {
            EXPECT_EQ(reason.rfind("not valid JSON: ", 0), 0u) << reason;
            EXPECT_EQ(lines[0].message.rfind("not valid JSON: ", 0), 0u) << lines[0].message;
        }
    }
    EXPECT_EQ(ReadFileBytes(output), kPreviousContents);
    // No editor.xml either, as the editor's side stops after the failed load.
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"cli.xml"});
}

INSTANTIATE_TEST_SUITE_P(Malformed, CliExportOfMalformedFile,
                         ::testing::ValuesIn(FolderEntries(TestDataPath("malformed"))),
                         [](const auto& test) { return FixtureTestName(test.param); });

// The golden files were written out by hand from the projects' trees.
TEST(CliExport, WritesTheGoldenExports)
{
    // Needs no editor code for the comparison, so it also catches a mistake that the editor and
    // the command line have in common, which comparing one with the other would not show.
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
    // The option stands after the files here and before the command in the second run, so both
    // positions are covered along with both spellings.
    const ProcessResult result = RunCli({"export", project, output, "--verbose"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // The message goes to standard error. In the second run standard output carries the export,
    // and a message there would spoil the XML.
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
    // Gives two ways to fail: a path whose folder does not exist, and a path that is itself a
    // folder.
    std::filesystem::create_directory(dir.File("folder"));
    for (const std::string& output : {dir.File("missing/tree.xml"), dir.File("folder")})
    {
        SCOPED_TRACE(output);
        const ProcessResult result = RunCli({"export", project, output});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const std::string start = output + ": error: cannot write the export: ";
        EXPECT_EQ(result.err.rfind(start, 0), 0u) << result.err;
        // The size is that of the start, the reason and a newline, so being larger than start + 1
        // means at least one character of reason.
        EXPECT_GT(result.err.size(), start.size() + 1) << "a reason follows";
        // The first newline is also the last character, so there is exactly one line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line";
    }
    // The missing folder must not have been created, and no temporary file may remain beside the
    // target or, by the next check, inside the folder.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"folder"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder")));
}

TEST(CliExport, AStandardOutputThatCannotBeWrittenIsReported)
{
    ProcessOptions full;
    // On Linux each write to /dev/full fails with "No space left on device", so the error path for
    // standard output can be tested without filling a disk.
    full.stdoutFile = "/dev/full";
    const ProcessResult result =
        RunCli({"export", TestDataPath("projects/export_example.json"), "-"}, full);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "kestrel-cli: error: cannot write to standard output: No space left on device\n");
}

// Under a file size limit (ulimit -f) the write past it fails with the system's reason, to a
// file (named temporary or not) and to standard output alike, instead of SIGXFSZ ending the
// program without a word and leaving a part of the export.
TEST(CliExport, AWritePastTheFileSizeLimitIsReported)
{
    // One root and 4999 leaves. The labels alone come to 4999 * 34 = 169966 bytes, well past the
    // limit of 65536 set below, so the export cannot fit whatever the tags around them add.
    std::string project = "{\"TagCount\": 5000, \"Nodes\": [" +
                          NodeJson("Selector", "", true, 0, -1);
    for (unsigned tag = 1; tag < 5000; ++tag)
        project += ",\n" + NodeJson("Action", "a leaf with a label of some length", false, tag, 0);
    project += "]}";
    TempDir dir;
    const std::string output = dir.File("tree.xml");
    WriteFileBytes(output, kPreviousContents);
    ProcessOptions toFile;
    // The project comes in on standard input, so the folder holds only outputs and the listing at
    // the end stays simple.
    toFile.stdinText = project;
    ProcessOptions toStdout = toFile;
    // Standard output has to be a regular file here, because the size limit does not apply to
    // pipes.
    toStdout.stdoutFile = dir.File("stdout.xml");

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Lowers only the soft limit to 64 KiB. The hard limit stays, since an ordinary process that
    // lowers it cannot raise it again, and the old value must be restored after the two runs.
    const rlimit small{64 << 10, old.rlim_max};
    // Child processes inherit the limit, which is how it reaches the program. It holds for the
    // test process as well, so only the two runs stand between here and the restoring call, with
    // no assertion that could return early.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ProcessResult file = RunCli({"export", "-", output}, toFile);
    const ProcessResult stream = RunCli({"export", "-", "-"}, toStdout);
    ::setrlimit(RLIMIT_FSIZE, &old);

    const std::string tooLarge = std::strerror(EFBIG);
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, output + ": error: cannot write the export: " + tooLarge + "\n");
    // The write broke off part of the way through, yet the earlier export is still whole.
    EXPECT_EQ(ReadFileBytes(output), kPreviousContents);
    EXPECT_EQ(stream.status, 1);
    EXPECT_EQ(stream.err, "kestrel-cli: error: cannot write to standard output: " + tooLarge + "\n");
    // stdout.xml is the redirected output of the second run. Anything else beside tree.xml would
    // be a leftover temporary file.
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"stdout.xml", "tree.xml"}));
}

// ---- Hostile projects ------------------------------------------------------------------------

/// A chain of `depth` Selectors under the head, ending in one Action, and its export.
std::pair<std::string, std::string> DeepChain(unsigned depth)
{
    // The Selectors have tags 0 to depth - 1 and the leaf has tag depth, hence depth + 1 tags. The
    // depth must be at least 1, or no node would be the head.
    std::string project = "{\"TagCount\": " + std::to_string(depth + 1) + ", \"Nodes\": [";
    std::string opening;
    std::string closing;
    for (unsigned i = 0; i < depth; ++i)
    {
        // Cast before subtracting, so that the first node gets parent -1. In unsigned arithmetic 0
        // - 1 would wrap to a huge number.
        project += NodeJson("Selector", "", i == 0, i, static_cast<int>(i) - 1) + ",";
        opening += std::string(i + 1, '\t') + "<Selector>\n";
        // Put in front, so the closing tags come out innermost first. For depth 2 the tabs before
        // the lines within Root run 1, 2, then 3 for the leaf, then 2, 1.
        closing = std::string(i + 1, '\t') + "</Selector>\n" + closing;
    }
    project += NodeJson("Action", "leaf", false, depth, static_cast<int>(depth) - 1) + "]}";
    const std::string leaf = std::string(depth + 1, '\t') + "<Action>leaf</Action>\n";
    return {project, "<Root>\n" + opening + leaf + closing + "</Root>\n"};
}

struct HostileCase
{
    const char* name;
    // The file's bytes exactly as written to disk, which need be neither valid JSON nor valid
    // UTF-8.
    std::string project;
    /// Standard error, line by line, after "FILE" (the places worked out from the texts).
    std::vector<std::string> lines;
};

std::vector<HostileCase> HostileCases()
{
    // Left without its closing "}" so that a case can add another member before ending the object.
    const std::string emptyProject = "{\"TagCount\": 0, \"Nodes\": []";
    // There is no node to point at, so the error stands at the start of the file.
    const std::string noRoot =
        ":1:1: error: no node is the root; make the top node of the tree the root with Set Root";
    // Columns count from 1: after 16 << 20 = 16777216 spaces the "x" is in column 16777217. The
    // text up to "[" of the node list is 26 characters long, so the first node starts in column
    // 27. In the loop case the next ones follow at 155 and 284, the second gap being one longer
    // because "false" has a letter more than "true".
    return {
        {"NestedArrays", Repeat("[", 1000000), {":1:1000001: error: not valid JSON: Invalid value"}},
        {"NestedMemberInAnEmptyProject",
         emptyProject + ", \"Deep\": " + Repeat("[", 200000) + Repeat("]", 200000) + "}",
         {noRoot}},
        {"ManySpacesThenGarbage",
         Repeat(" ", 16 << 20) + "x",
         {":1:16777217: error: not valid JSON: Invalid value"}},
        {"LabelNotUtf8",
         "{\"TagCount\": 1, \"Nodes\": [" + NodeJson("Action", "\xFF\xFE", true, 0, -1) + "]}",
         {":1:27: error: node 0 (Action \"\\xFF\\xFE\") has a label that is not valid UTF-8 text "
          "(the byte 0xFF cannot stand there)"}},
        {"TypeNotUtf8",
         "{\"TagCount\": 2, \"Nodes\": [" + NodeJson("Sel\xC3(", "", true, 0, -1) + "," +
             NodeJson("Action", "", false, 1, 0) + "]}",
         {":1:27: error: node 0 (\"Sel\\xC3(\") has a type that is not a valid XML element name: "
          "an element name starts with a letter or \"_\" and holds only letters, digits, \"-\", "
          "\"_\" and \".\", without spaces"}},
        // The link that would close the loop, the last one, is not made; the head's tree is
        // below the node left without a parent, and that is no second place in it.
        {"HeadInsideItsOwnLoop",
         "{\"TagCount\": 3, \"Nodes\": [" + NodeJson("Selector", "", true, 0, 2) + "," +
             NodeJson("Selector", "", false, 1, 0) + "," + NodeJson("Selector", "", false, 2, 1) +
             "]}",
         {":1:155: error: node 1 (Selector) has no children, but only an Action may be a leaf",
          ":1:284: error: node 2 (Selector) has no parent and is not the root; its ParentTag 1 "
          "names node 1 (Selector), which is linked below it"}},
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
    std::string expected;
    // Each expected line starts at the ":" of its place, and the path is put before it here,
    // because the folder is known only when the test runs.
    for (const std::string& line : GetParam().lines)
        expected += project + line + "\n";
    EXPECT_EQ(exported.err, expected);
    EXPECT_EQ(ReadFileBytes(output), kPreviousContents);

    // The editor refuses it too, for the reader's reason when it does not load.
    const EditorOutcome editor = ExportLikeTheEditor(project, dir.File("editor.xml"));
    // Either way of refusing will do: the file does not load, or it loads and its tree cannot be
    // exported, as with a label that is not UTF-8.
    EXPECT_TRUE(!editor.load.ok || editor.exported.refused);
    if (!editor.load.ok)
    {
        // Looks for the reader's reason anywhere in the output, since the program puts the path
        // and the place before it.
        EXPECT_NE(exported.err.find(std::string(editor.load.ErrorWithoutOffset())),
                  std::string::npos);
    }
    // Also shows that the editor's attempt wrote no editor.xml.
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"project.json", "tree.xml"}));
}

INSTANTIATE_TEST_SUITE_P(Hostile, CliHostileProject, ::testing::ValuesIn(HostileCases()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CliExport, ADeepTreeIsExportedWhole)
{
    // Each level adds a tab to two lines, so the indentation alone is over 9 million characters
    // for 3000 levels. The chain also goes deep enough to strain code that calls itself once per
    // level.
    const auto [project, expected] = DeepChain(3000);
    TempDir dir;
    WriteFileBytes(dir.File("deep.json"), project);
    const ProcessResult result = RunCli({"export", dir.File("deep.json"), "-"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both texts of several
    // megabytes on a failure. The sizes are shown instead.
    EXPECT_TRUE(result.out == expected) << "the output differs (" << result.out.size()
                                        << " bytes, expected " << expected.size() << ")";
}

// ---- Usage --------------------------------------------------------------------------------

struct UsageCase
{
    const char* name;
    // "PROJECT" and "OUT" stand for a valid project and a path in the test's folder, and are
    // replaced when the test runs. Other words are passed on unchanged.
    std::vector<std::string> args;
    // Only the middle of the first line: the test adds the program's name before it and the hint
    // about --help after it.
    const char* problem;
};

void PrintTo(const UsageCase& usage, std::ostream* out) { *out << usage.name; }

class CliUsageError : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(CliUsageError, ExitsWithTwoAndWritesNothing)
{
    TempDir dir;
    // A copy, since the parameter is const and the placeholders are replaced in place.
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "OUT")
            arg = dir.File("out.xml");
        else if (arg == "PROJECT")
            arg = TestDataPath("projects/export_example.json");
    const ProcessResult result = RunCli(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              std::string("kestrel-cli: error: ") + GetParam().problem + "\n" + kTryHelp);
    // Several cases name a usable output path, so an empty folder shows that the arguments were
    // turned down before any export began.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// In the two cases with an unknown option the rest of the command is complete and correct, so the
// option alone must cause the error, whether it comes first or last.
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
        // Only a few lines of the help are looked for, so text can be added to it without touching
        // this test. The two usage lines have to stay exactly as they are here.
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
        // The version is joined to the text by the compiler, so KESTREL_VERSION must be a string
        // literal, and the same one the program was built with.
        EXPECT_EQ(version.out, "kestrel-cli " KESTREL_VERSION "\n");
    }
}

TEST(CliUsage, DoubleDashMakesTheRestFiles)
{
    // The second "--verbose" comes after "--", so it is taken as the name of a project. The test
    // relies on no such file being in the working directory: the failure to open it shows how the
    // word was read. For check that is status 1, where diff gives 2.
    const ProcessResult result = RunCli({"check", "--", "--verbose"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("--verbose: error: the file cannot be opened: ", 0), 0u)
        << result.err;
}
} // namespace
