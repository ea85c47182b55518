// kestrel-cli merge: the result written over ours in the writer's layout, conflicts as error
// lines pointing into it, inputs that do not load leaving ours alone; and the whole of it as
// git's diff, textconv and merge driver in a real repository.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace
{
// Gives the path, not the contents. Merge writes over its second file, so a fixture used as ours
// is copied into a temporary folder first and not passed by this path.
std::string Fixture(const std::string& name) { return TestDataPath("team/" + name); }

// googletest builds a new fixture object for each test, so each starts with a folder of its own.
class CliMerge : public ::testing::Test
{
protected:
    /// Ours, copied where the merge may write it.
    std::string Ours(const std::string& text)
    {
        // Writes the file anew on every call and returns its path, so the call can stand right in
        // an argument list: the file is in place before the cli starts.
        WriteFileBytes(m_ours, text);
        return m_ours;
    }

    // Must stay declared before m_ours, whose initializer calls it; members are initialized in the
    // order of their declaration.
    TempDir m_dir;
    const std::string m_ours = m_dir.File("ours.json");
};

// Ours relabels Attack and adds Flee; theirs relabels and moves Patrol and adds Hide over
// Crouch, whose tags (4 and 5) become 6 and 7, above both sides' tags.
TEST_F(CliMerge, WritesTheMergeOverOursAsTheEditorSaves)
{
    const ProcessResult result =
        RunCli({"merge", Fixture("base.json"), Ours(ReadFileBytes(Fixture("ours.json"))),
                Fixture("theirs.json")});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    // The result is looked for in ours itself, since merge prints nothing when it succeeds. The
    // folder listing after it shows that no temporary file stays behind.
    EXPECT_EQ(ReadFileBytes(m_ours), ReadFileBytes(Fixture("merged.json")));
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"ours.json"});
}

TEST_F(CliMerge, ConflictsKeepOursAndPointIntoTheWrittenFile)
{
    std::string ours = ReadFileBytes(Fixture("base.json"));
    std::string theirs = ours;
    // The 8 is the length of "Attack" with its quotes, which also keep the search from hitting the
    // word inside a longer string. Both sides start from the base, so these edits are the only
    // differences: one label and one position, each changed differently on both sides.
    ours.replace(ours.find("\"Attack\""), 8, "\"Strike\"");
    theirs.replace(theirs.find("\"Attack\""), 8, "\"Slash\"");
    ours.replace(ours.find("[600, 200]"), 10, "[1, 2]");
    theirs.replace(theirs.find("[600, 200]"), 10, "[3, 4]");
    const std::string theirsFile = m_dir.File("theirs.json");
    WriteFileBytes(theirsFile, theirs);
    // With --path the messages name ai/guard.json, while the file read and written is still the
    // temporary ours.
    const ProcessResult result =
        RunCli({"merge", Fixture("base.json"), Ours(ours), theirsFile, "--path", "ai/guard.json"});
    // The third and fourth nodes of the written file start on lines 27 and 38.
    EXPECT_EQ(result.err,
              "ai/guard.json:27:3: error: conflict: node 2 (Action \"Attack\") label: ours "
              "\"Strike\", theirs \"Slash\", base \"Attack\"\n"
              "ai/guard.json:38:3: error: conflict: node 3 (Action \"Patrol\") position: ours "
              "(1, 2), theirs (3, 4), base (600, 200)\n");
    // Status 1 means the merge was written but has conflicts. Inputs that cannot be merged at all
    // give 2, as the next tests check.
    EXPECT_EQ(result.status, 1);
    // Outlining the written file shows that it still loads, with no conflict markers in it, and
    // that the disputed label kept the value of ours.
    const ProcessResult outline = RunCli({"outline", m_ours});
    EXPECT_EQ(outline.out, "Selector \"Guard\" #0 (root)\n"
                           "  Sequence \"Engage\" #1\n"
                           "    Action \"Strike\" #2\n"
                           "  Action \"Patrol\" #3\n");
    EXPECT_EQ(outline.status, 0);
}

TEST_F(CliMerge, AnInputThatDoesNotLoadLeavesOursAsItWas)
{
    const std::string repeated = m_dir.File("repeated.json");
    std::string text = ReadFileBytes(Fixture("base.json"));
    // Gives Patrol the tag of another node. The old and new text are both 8 characters long, so
    // the places in the expected message are those of the fixture.
    text.replace(text.find("\"Tag\": 3"), 8, "\"Tag\": 1");
    WriteFileBytes(repeated, text);
    const std::string comma = TestDataPath("malformed/trailing_comma.json");
    const std::string oursText = ReadFileBytes(Fixture("ours.json"));
    // The two inputs that vary and the whole of what standard error must hold. Ours loads in each
    // row, so the trouble comes from the base or from theirs.
    struct Trouble
    {
        std::string base;
        std::string theirs;
        std::string err;
    };
    const Trouble troubles[] = {
        {Fixture("base.json"), comma,
         comma + ":4:1: error: not valid JSON: a comma before the closing ']' (a trailing "
                 "comma), which JSON does not allow\n"},
        {repeated, Fixture("theirs.json"),
         repeated + ":5:3: error: tag 1 repeats: node 1 (Action \"Patrol\") has the tag of the "
                    "node at line 3; nodes are matched by tag, so each must have its own\n"},
        {m_dir.File("missing.json"), Fixture("theirs.json"),
         m_dir.File("missing.json") +
             ": error: the file cannot be opened: No such file or directory\n"},
    };
    for (const Trouble& trouble : troubles)
    {
        // Ours is written again on each turn, so a row that damaged it could not affect the next
        // one.
        const ProcessResult result =
            RunCli({"merge", trouble.base, Ours(oursText), trouble.theirs});
        EXPECT_EQ(result.err, trouble.err);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(ReadFileBytes(m_ours), oursText);
    }
}

TEST_F(CliMerge, OursMustBeARegularFile)
{
    // A device, standard input and a folder. The literals are wrapped in std::string because all
    // the elements of the braced list must have one type.
    for (const std::string& ours : {std::string("/dev/null"), std::string("-"), m_dir.Path()})
    {
        const ProcessResult result =
            RunCli({"merge", Fixture("base.json"), ours, Fixture("theirs.json")});
        EXPECT_EQ(result.err, (ours == "-" ? std::string("<stdin>") : ours) +
                                  ": error: merge writes its result over ours, which must be a "
                                  "regular file\n");
        EXPECT_EQ(result.status, 2);
    }
    // The braces are an empty initializer that zeroes info, not the definition of a type. The word
    // struct is needed because the function stat has the same name.
    struct stat info
    {
    };
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    // Had merge put a finished file in place of its target, a run with enough rights would have
    // turned /dev/null into a regular file. The check makes sure it is still a character device.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// An empty base is what git gives when both branches added the file.
TEST_F(CliMerge, AnEmptyBaseMergesTwoAdditions)
{
    // Ours and theirs are the same four nodes, and against an empty base both sides added all of
    // them. Equal additions are no conflict, and the outline must list each node once, not twice.
    const ProcessResult result = RunCli(
        {"merge", "/dev/null", Ours(ReadFileBytes(Fixture("base.json"))), Fixture("base.json")});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(RunCli({"outline", m_ours}).out, "Selector \"Guard\" #0 (root)\n"
                                               "  Sequence \"Engage\" #1\n"
                                               "    Action \"Attack\" #2\n"
                                               "  Action \"Patrol\" #3\n");
}

/// A repository with the attributes and configuration the README gives, with kestrel-cli
/// named by its path.
class GitRepository : public ::testing::Test
{
protected:
    // Leaves the repository on main with one commit holding the base fixture, the common ancestor
    // from which the tests branch.
    void SetUp() override
    {
        const std::string cli = KESTREL_CLI_PATH;
        // The branch is named here because the tests check out main by name, whatever default git
        // is configured with.
        Git({"init", "-q", "-b", "main"});
        // Git needs a name and an email to commit. In the driver, %O, %A and %B are temporary
        // files with the base, ours and theirs, and git takes the result from %A; %P is the path
        // in the repository, passed on so that messages name the real file.
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"user.name", "Kestrel Tests"},
                 {"user.email", "tests@kestrel.invalid"},
                 {"diff.kestrel.command", cli + " diff"},
                 {"diff.kestrel.textconv", cli + " outline"},
                 {"merge.kestrel.name", "Kestrel behavior-tree merge"},
                 {"merge.kestrel.driver", cli + " merge %O %A %B --path %P"},
             })
            Git({"config", key, value});
        // Ties the diff and merge settings named kestrel to the JSON files. It is written before
        // the first commit, whose "add -A" takes it in.
        WriteFileBytes(m_dir.File(".gitattributes"), "*.json diff=kestrel merge=kestrel\n");
        Commit("base.json", "the base");
    }

    ProcessResult Git(std::vector<std::string> args)
    {
        // The -C option makes git work in the temporary repository without changing the folder of
        // the test process. The arguments are taken by value because they are extended here.
        args.insert(args.begin(), {"/usr/bin/git", "-C", m_dir.Path()});
        return RunProcess(args);
    }

    /// Puts the fixture in place as ai/guard.json and commits it.
    void Commit(const std::string& fixture, const std::string& message)
    {
        // Does nothing when the folder is already there, so the later commits can pass through
        // here too.
        std::filesystem::create_directories(m_dir.File("ai"));
        WriteFileBytes(m_project, ReadFileBytes(Fixture(fixture)));
        Commit(message);
    }

    // The overload with one argument takes a message, not a fixture, and commits whatever the
    // working tree holds.
    void Commit(const std::string& message)
    {
        ASSERT_EQ(Git({"add", "-A"}).status, 0);
        const ProcessResult result = Git({"commit", "-q", "-m", message});
        ASSERT_EQ(result.status, 0) << result.err;
    }

    TempDir m_dir;
    const std::string m_project = m_dir.File("ai/guard.json");
};

TEST_F(GitRepository, MergesTwoBranchesCleanly)
{
    // Branches from the base commit; main is then checked out again and given its own commit. With
    // commits on both sides git cannot simply fast-forward and has to call the merge driver.
    ASSERT_EQ(Git({"checkout", "-q", "-b", "theirs"}).status, 0);
    Commit("theirs.json", "theirs");
    ASSERT_EQ(Git({"checkout", "-q", "main"}).status, 0);
    Commit("ours.json", "ours");
    // Without --no-edit git could open an editor for the message of the merge commit and wait.
    const ProcessResult merge = Git({"merge", "-q", "--no-edit", "theirs"});
    EXPECT_EQ(merge.status, 0) << merge.out << merge.err;
    const std::string xml = m_dir.File("guard.xml");
    EXPECT_EQ(RunCli({"export", m_project, xml}).status, 0);
    EXPECT_EQ(ReadFileBytes(xml), ReadFileBytes(Fixture("merged.xml")));
    EXPECT_EQ(ReadFileBytes(m_project), ReadFileBytes(Fixture("merged.json")));
}

TEST_F(GitRepository, StopsAtAConflictWithTheFileStillLoading)
{
    ASSERT_EQ(Git({"checkout", "-q", "-b", "theirs"}).status, 0);
    // The new branch still has the base fixture in place, so only the label of Attack differs on
    // this side.
    std::string theirs = ReadFileBytes(m_project);
    theirs.replace(theirs.find("\"Attack\""), 8, "\"Slash\"");
    WriteFileBytes(m_project, theirs);
    Commit("theirs");
    ASSERT_EQ(Git({"checkout", "-q", "main"}).status, 0);
    Commit("ours.json", "ours");
    // Not quiet, unlike the clean merge, because the CONFLICT line checked below is part of git's
    // normal output.
    const ProcessResult merge = Git({"merge", "--no-edit", "theirs"});
    EXPECT_NE(merge.status, 0);
    // What the driver prints on standard error passes through git. The place names ai/guard.json,
    // not git's temporary file, thanks to --path %P.
    EXPECT_NE(merge.err.find("ai/guard.json:27:3: error: conflict: node 2 (Action \"Attack\") "
                             "label: ours \"Strike\", theirs \"Slash\", base \"Attack\"\n"),
              std::string::npos)
        << merge.err;
    EXPECT_NE(merge.out.find("CONFLICT (content): Merge conflict in ai/guard.json"),
              std::string::npos)
        << merge.out;
    // Git's own text merge would have left conflict markers, which are not JSON. Here the file
    // must still pass check and hold the label of ours.
    const ProcessResult check = RunCli({"check", m_project});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(ReadFileBytes(m_project).find("\"Strike\""), std::string::npos);
}

TEST_F(GitRepository, DiffShowsTheChangesInWordsAndTheOutlinesLineByLine)
{
    std::string edited = ReadFileBytes(m_project);
    edited.replace(edited.find("\"Patrol\""), 8, "\"Watch\"");
    // The edit is neither staged nor committed, so a plain git diff compares it with the committed
    // text.
    WriteFileBytes(m_project, edited);
    const ProcessResult words = Git({"diff"});
    EXPECT_EQ(words.out, "diff --kestrel a/ai/guard.json b/ai/guard.json\n"
                         "b/ai/guard.json:5:3: note: node 3 (Action \"Watch\") label changed from "
                         "\"Patrol\" to \"Watch\"\n");
    EXPECT_EQ(words.status, 0) << words.err;
    // Turning off the external command leaves textconv in force, so git compares the two outlines
    // line by line instead of the JSON.
    const ProcessResult lines = Git({"diff", "--no-ext-diff"});
    EXPECT_NE(lines.out.find("\n-  Action \"Patrol\" #3\n+  Action \"Watch\" #3\n"),
              std::string::npos)
        << lines.out;
    EXPECT_EQ(lines.status, 0) << lines.err;
}
} // namespace
