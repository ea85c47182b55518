// kestrel-cli's messages: each problem at its line and column, every problem of a refused
// export, standard input, failed writes, and file names that are no text.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// ---- Places ----------------------------------------------------------------------------------

struct PlaceCase
{
    const char* name;
    std::string fixture; ///< a file under tests/data/malformed, or empty for `text`
    std::string text;
    std::string place; ///< LINE:COLUMN
    std::string messageStart;
};

void PrintTo(const PlaceCase& place, std::ostream* out) { *out << place.name; }

PlaceCase Fixture(const char* name, const char* place, const std::string& messageStart)
{
    return {name, std::string(name) + ".json", "", place, messageStart};
}

const char kNode1[] = "not a valid project: the node at position 1 of \"Nodes\" (counting from 0) ";

// Worked out by hand from the files: a syntax error where the parser stopped, a wrong value at
// its first character, a missing member at the "{" of its object, a document that is not an
// object at its first character. Columns count characters (a tab is one, so is a character of
// several bytes, so is a byte that is no UTF-8); lines end at line feeds only.
std::vector<PlaceCase> PlaceCases()
{
    const std::string node1 = kNode1;
    std::vector<PlaceCase> cases{
        Fixture("bad_escape", "3:42", "not valid JSON: Invalid escape character in string"),
        Fixture("bom", "1:1", "not valid JSON: the file starts with a byte-order mark"),
        Fixture("comment", "1:17", "not valid JSON: a comment, which JSON does not allow"),
        Fixture("empty", "1:1", "not valid JSON: The document is empty"),
        Fixture("whitespace_only", "3:1", "not valid JSON: The document is empty"),
        Fixture("lone_surrogate", "3:39",
                "not valid JSON: The surrogate pair in string is invalid"),
        Fixture("nan", "3:61", "not valid JSON: 'NaN' is no JSON number"),
        Fixture("raw_control_char", "3:42", "not valid JSON: Invalid escape character"),
        Fixture("second_root", "5:1", "not valid JSON: The document root must not be followed"),
        Fixture("single_quotes", "3:38", "not valid JSON: a text in single quotes"),
        Fixture("text_after_root", "5:1", "not valid JSON: The document root must not be followed"),
        Fixture("trailing_comma", "4:1", "not valid JSON: a comma before the closing ']'"),
        Fixture("unterminated", "4:2", "not valid JSON: Missing a comma or '}' after an object"),
        Fixture("zero_byte_after_root", "5:1", "not valid JSON: the file holds a zero byte"),
        Fixture("root_array", "1:1", "not a valid project: the document is not a JSON object"),
        Fixture("root_string", "1:1", "not a valid project: the document is not a JSON object"),
        Fixture("no_nodes", "1:1", "not a valid project: it has no \"Nodes\""),
        Fixture("no_tag_count", "1:1", "not a valid project: it has no \"TagCount\""),
        Fixture("nodes_object", "1:26", "not a valid project: its \"Nodes\" is not an array"),
        Fixture("tag_count_fraction", "1:14", "not a valid project: its \"TagCount\" is not"),
        Fixture("tag_count_negative", "1:14", "not a valid project: its \"TagCount\" is not"),
        Fixture("tag_count_string", "1:14", "not a valid project: its \"TagCount\" is not"),
        Fixture("tag_count_too_big", "1:14", "not a valid project: its \"TagCount\" is not"),
    };
    const std::vector<std::pair<const char*, const char*>> missing{
        {"node_no_half_extent", "HalfExtent"},
        {"node_no_is_head", "IsHead"},
        {"node_no_node_text", "NodeText"},
        {"node_no_node_type", "NodeType"},
        {"node_no_parent_tag", "ParentTag"},
        {"node_no_position", "Position"},
        {"node_no_tag", "Tag"}};
    const auto node = [&](const char* name, const char* place, const std::string& what)
    { cases.push_back(Fixture(name, place, node1 + what)); };
    for (const auto& [name, member] : missing)
        node(name, "3:3", std::string("has no \"") + member + "\"");
    node("node_not_object", "3:3", "is not an object");
    node("node_null", "3:3", "is not an object");
    node("node_type_number", "3:16", "has a \"NodeType\" that is not a string");
    node("node_text_null", "3:38", "has a \"NodeText\" that is not a string");
    for (const char* name : {"position_fraction", "position_object", "position_one_element",
                             "position_too_big", "position_too_small"})
        node(name, "3:60", "has a \"Position\" that is not an array");
    for (const char* name : {"half_extent_empty", "half_extent_string_element"})
        node(name, "3:85", "has a \"HalfExtent\" that is not an array");
    for (const char* name : {"tag_negative", "tag_string", "tag_too_big"})
        node(name, "3:120", "has a \"Tag\" that is not an integer");
    for (const char* name : {"parent_tag_null", "parent_tag_too_big"})
        node(name, "3:136", "has a \"ParentTag\" that is not an integer");
    for (const char* name : {"index_exponent", "index_string", "index_too_big", "index_too_small"})
        node(name, "3:148", "has an \"Index\" that is not an integer");

    // Small texts of their own: tabs, characters of several bytes, escapes, CR LF.
    const std::vector<PlaceCase> inline_{
        {"TabsBeforeAWrongValue", "", "{\t\"TagCount\":\t\"2\", \"Nodes\": []}", "1:15",
         "not a valid project: its \"TagCount\" is not an integer"},
        {"LabelOfSeveralByteCharactersBeforeAWrongTag", "",
         "{\"TagCount\": 1, \"Nodes\": [\n{\"NodeType\": \"Action\", \"NodeText\": \"Привет, 世界 "
         "🦅\", \"Position\": [0, 0], \"HalfExtent\": [1, 1], \"IsHead\": true, \"Tag\": -1, "
         "\"ParentTag\": -1}\n]}",
         "2:117",
         "not a valid project: the node at position 0 of \"Nodes\" (counting from 0) has a "
         "\"Tag\" that is not an integer"},
        {"TabsAndAnEmojiBeforeAWrongParentTag", "",
         "{\"TagCount\": 1, \"Nodes\": [\n\t\t{\"NodeType\":\t\"Action\", \"NodeText\": \"🦅\", "
         "\"Position\": [0, 0], \"HalfExtent\": [1, 1], \"IsHead\": true, \"Tag\": 0, "
         "\"ParentTag\": \"x\"}\n]}",
         "2:124",
         "not a valid project: the node at position 0 of \"Nodes\" (counting from 0) has a "
         "\"ParentTag\""},
        {"AnEscapedLineFeedIsNoLine", "",
         "{\"TagCount\": 0, \"Note\": \"a\\nb\\nc\", \"Nodes\": 7}", "1:45",
         "not a valid project: its \"Nodes\" is not an array"},
        {"ASyntaxErrorAfterAGreekKey", "", "{\"TagCount\": 0, \"Nodes\": [], \"Ω\": 1,}", "1:37",
         "not valid JSON: a comma before the closing '}' (a trailing comma)"},
        {"BytesThatAreNoUtf8CountOneEach", "",
         "{\"TagCount\": 0, \"X\": \"\xFF\xFE\", \"Nodes\": 7}", "1:37",
         "not a valid project: its \"Nodes\" is not an array"},
        {"CrLfLineEnds", "", "{\r\n\"TagCount\": 0,\r\n\"Nodes\": 5\r\n}", "3:10",
         "not a valid project: its \"Nodes\" is not an array"},
        {"TheSecondNodeOfALineIsNotLinked", "",
         "{\"TagCount\": 2, \"Nodes\": [{\"NodeType\":\t\"Action\", \"NodeText\": \"ö\", "
         "\"Position\": [0, 0], \"HalfExtent\": [1, 1], \"IsHead\": true, \"Tag\": 0, "
         "\"ParentTag\": -1},\t{\"NodeType\": \"Action\", \"NodeText\": \"\", \"Position\": [0, "
         "0], \"HalfExtent\": [1, 1], \"IsHead\": false, \"Tag\": 1, \"ParentTag\": -1}]}",
         "1:153", "node 1 (Action) has no parent and is not the root"},
    };
    cases.insert(cases.end(), inline_.begin(), inline_.end());
    return cases;
}

class CliPlace : public ::testing::TestWithParam<PlaceCase>
{
protected:
    TempDir m_dir;
};

TEST_P(CliPlace, IsTheLineAndColumnOfTheFault)
{
    std::string project;
    if (GetParam().fixture.empty())
    {
        project = m_dir.File("project.json");
        WriteFileBytes(project, GetParam().text);
    }
    else
        project = TestDataPath("malformed/" + GetParam().fixture);
    const std::string start =
        project + ":" + GetParam().place + ": error: " + GetParam().messageStart;
    for (const char* command : {"check", "export"})
    {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command, project};
        if (std::string(command) == "export")
            args.push_back("-");
        const ProcessResult result = RunCli(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.substr(0, start.size()), start);
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    }
    // The same text read from standard input is named "<stdin>" at the same place.
    ProcessOptions input;
    input.stdinText = GetParam().fixture.empty() ? GetParam().text : ReadFileBytes(project);
    const ProcessResult piped = RunCli({"check", "-"}, input);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err.substr(0, start.size() - project.size() + 7),
              "<stdin>" + start.substr(project.size()));
}

INSTANTIATE_TEST_SUITE_P(Faults, CliPlace, ::testing::ValuesIn(PlaceCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Every fixture of a load that fails is in the table.
TEST(CliPlaces, CoverEveryMalformedFixture)
{
    std::vector<std::string> covered;
    for (const PlaceCase& place : PlaceCases())
        if (!place.fixture.empty())
            covered.push_back(place.fixture);
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(covered, FolderEntries(TestDataPath("malformed")));
}

// ---- Every problem of a refused export --------------------------------------------------------

/// A project of one node a line (the first node on line 2), indented by `indent`.
std::string ProjectOf(const std::vector<std::string>& nodes, const std::string& indent = "")
{
    std::string text = "{\"TagCount\": " + std::to_string(nodes.size()) + ", \"Nodes\": [\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        text += indent + nodes[i] + (i + 1 < nodes.size() ? ",\n" : "\n");
    return text + "]}\n";
}

TEST(CliProblems, EveryProblemIsNamedAtItsNode)
{
    TempDir dir;
    const std::string project = dir.File("guard.json");
    // Tabs before each node: its "{" is in column 3.
    WriteFileBytes(project, ProjectOf({NodeJson("Selector", "Guard", false, 0, -1),
                                       NodeJson("Sequence", "", false, 1, 0),
                                       NodeJson("Action", "Flee", false, 12, 7),
                                       NodeJson("Random Selector", "", false, 3, 0),
                                       NodeJson("Action", "Ring \\u0007", false, 4, 0),
                                       NodeJson("Action", "Chase", false, 5, 3)},
                                      "\t\t"));
    const std::string noRoot = "no node is the root; make the top node of the tree the root "
                               "with Set Root";
    const std::string leafRule = "has no children, but only an Action may be a leaf";
    const std::vector<std::string> expected{
        project + ":1:1: error: " + noRoot,
        project + ":2:3: error: node 0 (Selector \"Guard\") has no parent and is not the root",
        project + ":3:3: error: node 1 (Sequence) " + leafRule,
        project + ":4:3: error: node 12 (Action \"Flee\") has no parent and is not the root; its "
                  "ParentTag 7 names no node",
        project + ":5:3: error: node 3 (\"Random Selector\") has a type that is not a valid XML "
                  "element name: an element name starts with a letter or \"_\" and holds only "
                  "letters, digits, \"-\", \"_\" and \".\", without spaces",
        project + ":6:3: error: node 4 (Action \"Ring \\x07\") has a label that holds the "
                  "control character 0x07, which an XML file cannot hold",
    };
    for (const char* command : {"check", "export"})
    {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command, project};
        if (std::string(command) == "export")
            args.push_back(dir.File("guard.xml"));
        const ProcessResult result = RunCli(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(Lines(result.err), expected);
    }
    EXPECT_FALSE(FileExists(dir.File("guard.xml")));
}

struct CapCase
{
    std::size_t unlinked; ///< nodes linked nowhere, besides the missing root
    std::size_t lines;
    const char* note; ///< the last line after "FILE: note: ", or nullptr
};

class CliProblemCap : public ::testing::TestWithParam<CapCase>
{
};

TEST_P(CliProblemCap, ListsAHundredAndCountsTheRest)
{
    std::vector<std::string> nodes;
    for (unsigned i = 0; i < GetParam().unlinked; ++i)
        nodes.push_back(NodeJson("Action", "", false, i, -1));
    TempDir dir;
    const std::string project = dir.File("many.json");
    WriteFileBytes(project, ProjectOf(nodes));
    const ProcessResult result = RunCli({"check", project});
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_EQ(lines.size(), GetParam().lines);
    // The root first, then the nodes in the file's order, one a line.
    EXPECT_EQ(lines[0].rfind(project + ":1:1: error: no node is the root", 0), 0u);
    const std::size_t errors = std::min<std::size_t>(GetParam().unlinked + 1, 100);
    for (std::size_t i = 1; i < errors; ++i)
        EXPECT_EQ(lines[i], project + ":" + std::to_string(i + 1) + ":1: error: node " +
                                std::to_string(i - 1) +
                                " (Action) has no parent and is not "
                                "the root");
    if (GetParam().note != nullptr)
    {
        EXPECT_EQ(lines.back(), project + ": note: " + GetParam().note);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, CliProblemCap,
                         ::testing::Values(CapCase{99, 100, nullptr},
                                           CapCase{100, 101, "1 more problem not shown"},
                                           CapCase{5000, 101, "4901 more problems not shown"}),
                         [](const auto& test) { return std::to_string(test.param.unlinked); });

// ---- Standard input -----------------------------------------------------------------------------

class CliStandardInput : public ::testing::Test
{
protected:
    std::string Golden() const
    {
        return ReadFileBytes(TestDataPath("expected/export_example.xml"));
    }
    std::string Good() const { return TestDataPath("projects/export_example.json"); }
    TempDir m_dir;
};

TEST_F(CliStandardInput, IsReadForCheckAndExportFromAPipeOrAFile)
{
    ProcessOptions piped;
    piped.stdinText = ReadFileBytes(Good());
    ProcessOptions redirected;
    redirected.stdinFile = Good();
    for (const ProcessOptions* input : {&piped, &redirected})
    {
        const ProcessResult check = RunCli({"-v", "check", "-"}, *input);
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.err, "<stdin>: loads and would export\n");

        const ProcessResult toStdout = RunCli({"export", "-", "-"}, *input);
        EXPECT_EQ(toStdout.status, 0);
        EXPECT_EQ(toStdout.err, "");
        EXPECT_TRUE(toStdout.out == Golden()) << toStdout.out;

        const std::string output = m_dir.File("tree.xml");
        const ProcessResult toFile = RunCli({"export", "-", output}, *input);
        EXPECT_EQ(toFile.status, 0);
        EXPECT_EQ(toFile.err, "");
        EXPECT_EQ(ReadFileBytes(output), Golden());
    }
}

TEST_F(CliStandardInput, IsNamedInEveryProblemAndCheckedBesideFiles)
{
    ProcessOptions input;
    input.stdinText = ReadFileBytes(TestDataPath("projects/dangling_parent.json"));
    const ProcessResult result = RunCli({"check", Good(), "-", Good()}, input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.err),
              (std::vector<std::string>{
                  "<stdin>:2:3: error: node 0 (Selector) has no children, but only an Action may "
                  "be a leaf",
                  "<stdin>:3:3: error: node 1 (Action) has no parent and is not the root; its "
                  "ParentTag 99 names no node"}));
}

TEST_F(CliStandardInput, IsReadOnlyOnce)
{
    const ProcessResult result = RunCli({"check", "-", Good(), "-"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "kestrel-cli: error: standard input (\"-\") can be checked only once\n"
                          "kestrel-cli: note: try 'kestrel-cli --help' for more information\n");
}

// As a path, /dev/stdin is read as the editor reads a path: a regular file behind it is read,
// a pipe is refused at once ("-" reads a pipe).
TEST_F(CliStandardInput, AsAPathIsReadOnlyWhenItIsARegularFile)
{
    ProcessOptions redirected;
    redirected.stdinFile = Good();
    const ProcessResult file = RunCli({"export", "/dev/stdin", "-"}, redirected);
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.out, Golden());

    ProcessOptions piped;
    piped.stdinText = ReadFileBytes(Good());
    const ProcessResult pipe = RunCli({"check", "/dev/stdin"}, piped);
    EXPECT_EQ(pipe.status, 1);
    EXPECT_EQ(pipe.err, "/dev/stdin: error: the file cannot be read: it is a named pipe (FIFO), "
                        "not a regular file\n");
}

TEST_F(CliStandardInput, LargerThanAProjectFileMayBeIsRefused)
{
    ProcessOptions input;
    input.stdinText = std::string(1 << 20, ' ');
    input.stdinRepeat = 1024 + 1; // 1 GiB and 1 MiB
    const ProcessResult result = RunCli({"check", "-"}, input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "<stdin>: error: standard input is too large to load (more than "
                          "1073741824 bytes; a project file may have at most 1073741824 bytes)\n");
}

// A file redirected to standard input is refused from its size, without reading it, as the
// same file named by its path would be.
TEST_F(CliStandardInput, ARedirectedFileLargerThanAProjectFileMayBeIsRefusedUnread)
{
    TempDir dir;
    const std::string sparse = dir.File("sparse.json");
    WriteFileBytes(sparse, "");
    ASSERT_EQ(::truncate(sparse.c_str(), (off_t{1} << 30) + 1), 0);
    ProcessOptions redirected;
    redirected.stdinFile = sparse;
    const ProcessResult result = RunCli({"check", "-"}, redirected);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "<stdin>: error: standard input is too large to load (more than "
                          "1073741824 bytes; a project file may have at most 1073741824 bytes)\n");
}

/// The largest resident size that a child of this process reached, in bytes.
std::uint64_t PeakOfChildren()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// Standard input is held once, in the loader's buffer: not copied for the parse, and not
// grown by doubling. So a refusal above 1 GiB costs next to nothing, and a large input little
// more than its size, beyond what a run on a small input takes. (Each test runs in a process
// of its own, so the peak is this test's; a child counts this process's memory until it starts
// the program, the same in every run.)
TEST_F(CliStandardInput, IsHeldOnceWhateverItsSize)
{
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    ProcessOptions small;
    small.stdinText = ReadFileBytes(Good());
    ASSERT_EQ(RunCli({"check", "-"}, small).status, 0);
    const std::uint64_t base = PeakOfChildren();
    // Room for what a run does besides holding the text (under sanitizers too).
    constexpr std::uint64_t kSlack = 64 * kMiB;

    ProcessOptions tooLarge;
    tooLarge.stdinText = std::string(kMiB, ' ');
    tooLarge.stdinRepeat = 1024 + 1;
    const ProcessResult refused = RunCli({"check", "-"}, tooLarge);
    EXPECT_EQ(refused.status, 1);
    EXPECT_LT(PeakOfChildren(), base + kSlack) << "the refusal of 1 GiB and 1 MiB";

    // 256 MiB of spaces before a project, all of which the parser reads, through a pipe. The
    // test holds none of it: a child shares this process's memory until it starts the program.
    TempDir dir;
    {
        std::ofstream file(dir.File("large.json"), std::ios::binary);
        const std::string spaces(kMiB, ' ');
        for (int i = 0; i < 256; ++i)
            file << spaces;
        file << ReadFileBytes(Good());
    }
    const ProcessResult loaded =
        RunProcess({"/bin/sh", "-c",
                    "cat '" + dir.File("large.json") + "' | '" + KESTREL_CLI_PATH + "' check -"});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_LT(PeakOfChildren(), base + 256 * kMiB + kSlack);
}

// ---- Writes that fail, and file names that are no text
// --------------------------------------------

struct WriteCase
{
    const char* name;
    std::vector<std::string> args;
    ProcessOptions options;
    const char* err;
};

void PrintTo(const WriteCase& write, std::ostream* out) { *out << write.name; }

ProcessOptions ToDevFull()
{
    ProcessOptions options;
    options.stdoutFile = "/dev/full";
    return options;
}

ProcessOptions StdoutClosed()
{
    ProcessOptions options;
    options.stdoutClosed = true;
    return options;
}

ProcessOptions StderrToDevFull()
{
    ProcessOptions options;
    options.stderrFile = "/dev/full";
    return options;
}

const char kFull[] =
    "kestrel-cli: error: cannot write to standard output: No space left on device\n";
const char kClosed[] = "kestrel-cli: error: cannot write to standard output: Bad file descriptor\n";

class CliFailedWrite : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(CliFailedWrite, ExitsWithOneAndSaysWhy)
{
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "PROJECT")
            arg = TestDataPath("projects/export_example.json");
    const ProcessResult result = RunCli(args, GetParam().options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, CliFailedWrite,
    ::testing::Values(
        WriteCase{"HelpToAFullDevice", {"--help"}, ToDevFull(), kFull},
        WriteCase{"VersionToAFullDevice", {"--version"}, ToDevFull(), kFull},
        WriteCase{"HelpToAClosedOutput", {"-h"}, StdoutClosed(), kClosed},
        WriteCase{"VersionToAClosedOutput", {"-V"}, StdoutClosed(), kClosed},
        WriteCase{"ExportToAClosedOutput", {"export", "PROJECT", "-"}, StdoutClosed(), kClosed},
        // Nobody can be told, but the exit status says it.
        WriteCase{"VerboseToAFullErrorStream", {"-v", "check", "PROJECT"}, StderrToDevFull(), ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Arguments are bytes: a name that is no UTF-8 is used as it is, with no warning about it.
TEST(CliFileName, ThatIsNoTextIsCheckedAndNamedAsItIs)
{
    TempDir dir;
    const std::string project = dir.File("\xFF\xFE garde.json");
    const std::string output = dir.File("\xE9t\xE9.xml");
    WriteFileBytes(project, ReadFileBytes(TestDataPath("projects/export_example.json")));

    const ProcessResult check = RunCli({"--verbose", "check", project});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, project + ": loads and would export\n");

    const ProcessResult exported = RunCli({"export", project, output});
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(ReadFileBytes(output), ReadFileBytes(TestDataPath("expected/export_example.xml")));

    WriteFileBytes(project, ReadFileBytes(TestDataPath("malformed/trailing_comma.json")));
    const ProcessResult refused = RunCli({"check", project});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, project + ":4:1: error: not valid JSON: a comma before the closing "
                                     "']' (a trailing comma), which JSON does not allow\n");
}
} // namespace
