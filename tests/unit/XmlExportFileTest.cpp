// The export as written to a file, for trees whose walk takes the export's less common turns:
// labels that need the careful path beside plain ones, several heads, nodes the walk does not
// reach, and a model whose links and parents disagree; and what it needs of the file system
// and of memory: room for the whole document, a write failing part way, a document far larger
// than what the export holds.
#include "model/Node.h"
#include "files/XmlExport.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace
{
using namespace std::string_literals;

class XmlExportFileTest : public ::testing::Test
{
public:
    NodeGraph graph;

    Node* Make(const std::string& type, const std::string& label = "", bool head = false)
    {
        Node* node = graph.CreateNode(type);
        node->SetNodeText(label);
        node->SetHead(head);
        return node;
    }
    Node* Child(Node* parent, const std::string& type, const std::string& label = "")
    {
        Node* node = Make(type, label);
        parent->AddChild(node);
        return node;
    }

    /// Exports to a fresh folder; the file's bytes, or the refusal with no file left behind.
    std::string ExportedFile()
    {
        TempDir dir;
        const std::string path = dir.File("tree.xml");
        const ExportResult result = ExportTreeXml(path, graph);
        if (!result.ok)
        {
            EXPECT_TRUE(result.refused);
            EXPECT_TRUE(FolderEntries(dir.Path()).empty());
            return "refused: " + result.error;
        }
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tree.xml"});
        const std::string written = ReadFileBytes(path);
        EXPECT_EQ(CheckExportable(graph).size, written.size()) << "the size the check worked out";
        return written;
    }
};

TEST_F(XmlExportFileTest, LabelsAreEscapedInTheFileWhateverTheirNeighbours)
{
    struct Case
    {
        std::string label;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"1234567", "1234567"},
        {"12345678", "12345678"},
        {"&2345678", "&amp;2345678"},
        {"1234567<", "1234567&lt;"},
        {"12345678>", "12345678&gt;"},
        {"123456789abcdef&", "123456789abcdef&amp;"},
        {"<23456789abcdefgh", "&lt;23456789abcdefgh"},
        {"Label & <text>", "Label &amp; &lt;text&gt;"},
        {"tab\there", "tab\there"},
        {"plain words then a line\nbreak", "plain words then a line\nbreak"},
        {"caf\xC3\xA9 & \xF0\x9F\x98\x80 <", "caf\xC3\xA9 &amp; \xF0\x9F\x98\x80 &lt;"},
        {"del \x7F and ]]>", "del \x7F and ]]&gt;"},
    };
    // Every label beside a plain one and under a deeper branch, so that a label written the
    // careful way must leave what comes before and after it intact.
    Node* head = Make("Selector", "", true);
    Node* deep = head;
    std::string expected = "<Root>\n\t<Selector>\n";
    std::string closing = "\t</Selector>\n</Root>\n";
    std::string indent = "\t\t";
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        deep = Child(deep, i % 2 == 0 ? "Sequence" : "Parallel.Node-2");
        Child(deep, "Action", cases[i].label);
        Child(deep, "Action", "plain");
        const std::string tag = i % 2 == 0 ? "Sequence" : "Parallel.Node-2";
        expected += indent + "<" + tag + ">\n";
        expected += indent + "\t<Action>" + cases[i].written + "</Action>\n";
        expected += indent + "\t<Action>plain</Action>\n";
        closing = indent + "</" + tag + ">\n" + closing;
        indent += '\t';
    }
    EXPECT_EQ(ExportedFile(), expected + closing);
}

TEST_F(XmlExportFileTest, TreesWalkedFromTheRightHead)
{
    struct Case
    {
        const char* name;
        std::function<void(XmlExportFileTest&)> build;
        std::string written; ///< the file, or "refused: " and the message
    };
    const std::vector<Case> cases = {
        {"a later head inside the first head's tree",
         [](XmlExportFileTest& t)
         {
             Node* outer = t.Make("Selector", "", true);
             Node* inner = t.Child(outer, "Sequence");
             inner->SetHead(true);
             t.Child(inner, "Action", "inner");
             t.Child(outer, "Action", "outer");
         },
         "<Root>\n\t<Sequence>\n\t\t<Action>inner</Action>\n\t</Sequence>\n</Root>\n"},
        {"the first head's tree is faulty, the last one's is not",
         [](XmlExportFileTest& t)
         {
             t.Child(t.Make("Bad Name", "", true), "Action", "\x01");
             t.Child(t.Make("Sequence", "", true), "Action", "good");
         },
         "<Root>\n\t<Sequence>\n\t\t<Action>good</Action>\n\t</Sequence>\n</Root>\n"},
        {"the first head's tree loops, the last one's does not",
         [](XmlExportFileTest& t)
         {
             Node* first = t.Make("Selector", "", true);
             t.Child(first, "Sequence")->AddChild(first);
             t.Child(t.Make("Sequence", "", true), "Action", "good");
         },
         "<Root>\n\t<Sequence>\n\t\t<Action>good</Action>\n\t</Sequence>\n</Root>\n"},
        {"deleted nodes and a linked loop the walk does not reach",
         [](XmlExportFileTest& t)
         {
             Node* head = t.Make("Selector", "", true);
             t.Child(head, "Action", "kept");
             t.Child(head, "Action", "gone")->MarkDeleted();
             Node* a = t.Make("Selector");
             t.Child(a, "Selector")->AddChild(a);
         },
         "<Root>\n\t<Selector>\n\t\t<Action>kept</Action>\n\t</Selector>\n</Root>\n"},
        {"a fault in the tree, and a branch without children elsewhere",
         [](XmlExportFileTest& t)
         {
             t.Child(t.Make("Selector", "", true), "Action", "\x02");
             Node* a = t.Make("Selector");
             Node* b = t.Child(a, "Sequence");
             b->AddChild(a);
             t.Child(b, "Sequence");
         },
         "refused: "s + kExportNotLinkedMessage},
        {"a branch whose only child was deleted, inside a tree that reaches every live node",
         [](XmlExportFileTest& t)
         {
             Node* head = t.Make("Selector", "", true);
             t.Child(head, "Action");
             t.Child(t.Child(head, "Sequence"), "Action")->MarkDeleted();
         },
         "refused: "s + kExportNotLinkedMessage},
        {"a child listed by the head without the head as its parent",
         [](XmlExportFileTest& t)
         {
             Node* head = t.Make("Selector", "", true);
             head->ListChild(t.Make("Action", "orphan"));
         },
         "refused: "s + kExportNotLinkedMessage},
        {"a loop under the only head",
         [](XmlExportFileTest& t)
         {
             Node* head = t.Make("Selector", "Top", true);
             t.Child(t.Child(head, "Sequence"), "Action");
             head->Children().front()->AddChild(head);
         },
         "refused: The tree cannot be exported: the \"Selector\" node labelled \"Top\" is "
         "linked below itself, so its links form a loop."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        graph.Clear();
        c.build(*this);
        EXPECT_EQ(ExportedFile(), c.written);
        const ExportCheck check = CheckExportable(graph);
        EXPECT_EQ(check.head == nullptr, c.written.rfind("refused: ", 0) == 0);
    }
}

/// The example tree of the golden file expected/export_example.xml.
void BuildExample(XmlExportFileTest& t)
{
    Node* head = t.Make("Selector", "", true);
    Node* sequence = t.Child(head, "Sequence", "composite labels are not exported");
    t.Child(sequence, "Action", "FindTarget");
    t.Child(sequence, "Action", "Attack");
    t.Child(head, "Action", "Patrol");
}

TEST_F(XmlExportFileTest, ADocumentLargerThanTheFreeSpaceIsRefusedBeforeAnythingIsWritten)
{
    BuildExample(*this);
    const std::string golden = ReadFileBytes(TestDataPath("expected/export_example.xml"));
    const std::uint64_t size = golden.size();
    TempDir dir;
    const std::string path = dir.File("tree.xml");
    const std::string previous = "the previous export\n";
    WriteFileBytes(path, previous);

    std::vector<std::string> asked;
    std::uint64_t free = size - 1;
    const FreeSpaceQuery query = [&](const std::string& target) -> std::optional<std::uint64_t>
    {
        asked.push_back(target);
        return free;
    };
    ExportResult result = ExportTreeXml(path, graph, query);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.refused) << "the tree is fine; the file system has no room for it";
    EXPECT_EQ(result.error, "the XML takes " + std::to_string(size) + " bytes, but only " +
                                std::to_string(size - 1) +
                                " bytes are free on the file system there");
    EXPECT_EQ(asked, std::vector<std::string>{path});
    EXPECT_EQ(ReadFileBytes(path), previous);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tree.xml"});

    // Large figures are also given in units a person reads at a glance.
    free = 5u << 20;
    graph.Nodes.front()->Children().back()->SetNodeText(std::string(6 << 20, 'x'));
    result = ExportTreeXml(path, graph, query);
    EXPECT_NE(result.error.find(" bytes (6.0 MiB), but only 5242880 bytes (5.0 MiB) are free"),
              std::string::npos)
        << result.error;
    graph.Nodes.front()->Children().back()->SetNodeText("Patrol");

    // Exactly enough room, or a file system that cannot tell, and the export goes ahead.
    for (const std::optional<std::uint64_t> room : {std::optional<std::uint64_t>(size),
                                                    std::optional<std::uint64_t>()})
    {
        WriteFileBytes(path, previous);
        result = ExportTreeXml(path, graph, [&](const std::string&) { return room; });
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(ReadFileBytes(path), golden);
    }
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tree.xml"});
}

TEST(XmlExportFreeSpace, TheFileSystemIsAskedAboutTheTargetOrItsFolder)
{
    TempDir dir;
    const std::optional<std::uint64_t> folder = FreeBytesFor(dir.File("not-yet.xml"));
    ASSERT_TRUE(folder.has_value());
    EXPECT_GT(*folder, 0u);
    WriteFileBytes(dir.File("there.xml"), "x");
    EXPECT_TRUE(FreeBytesFor(dir.File("there.xml")).has_value());
    EXPECT_FALSE(FreeBytesFor(dir.File("missing/tree.xml")).has_value());
}

/// What the stand-in for statvfs answers, for every path.
struct statvfs gStatAnswer;
int AnswerStat(const char*, struct statvfs* info)
{
    *info = gStatAnswer;
    return 0;
}

struct StatCase
{
    const char* name;
    unsigned long blocks, available, blockSize;
    std::optional<std::uint64_t> free;
};

// What the file system says, and what is made of it: zeros, which many FUSE file systems
// answer, mean nothing is known; a file system of blocks that has none left is full.
TEST(XmlExportFreeSpace, AnAnswerOfNoBlocksOrNoBlockSizeTellsNothing)
{
    const StatCase cases[] = {
        {"AllZeros", 0, 0, 0, std::nullopt},
        {"NoBlocks", 0, 0, 4096, std::nullopt},
        {"NoBlockSize", 1000, 10, 0, std::nullopt},
        {"Full", 1000, 0, 4096, 0},
        {"SomeFree", 1000, 10, 4096, 40960},
        {"MoreThanAnyFigure", 1000, ~0ul, 1ul << 20, std::numeric_limits<std::uint64_t>::max()},
    };
    for (const StatCase& stat : cases)
    {
        SCOPED_TRACE(stat.name);
        gStatAnswer = {};
        gStatAnswer.f_blocks = stat.blocks;
        gStatAnswer.f_bavail = stat.available;
        gStatAnswer.f_frsize = stat.blockSize;
        EXPECT_EQ(FreeBytesFor("/any/tree.xml", AnswerStat), stat.free);
    }
}

// On a file system that reports zeros the export goes ahead, and a full disk is what the
// write finds out; one that reports no room left refuses at once.
TEST_F(XmlExportFileTest, AFileSystemThatReportsZerosStillTakesTheExport)
{
    BuildExample(*this);
    TempDir dir;
    const std::string path = dir.File("tree.xml");
    const auto asking = [](const std::string& target) { return FreeBytesFor(target, AnswerStat); };
    gStatAnswer = {};
    ExportResult result = ExportTreeXml(path, graph, asking);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(TestDataPath("expected/export_example.xml")));

    gStatAnswer.f_blocks = 1000;
    gStatAnswer.f_frsize = 4096;
    WriteFileBytes(path, "before\n");
    result = ExportTreeXml(path, graph, asking);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("but only 0 bytes are free"), std::string::npos) << result.error;
    EXPECT_EQ(ReadFileBytes(path), "before\n");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tree.xml"});
}

/// A tree of `leaves` leaves under one head whose document is about 100 bytes a leaf.
void BuildWide(XmlExportFileTest& t, int leaves)
{
    Node* head = t.Make("Selector", "", true);
    for (int i = 0; i < leaves; ++i)
        t.Child(head, "Action", "leaf " + std::to_string(i) + " & " + std::string(80, 'x'));
}

TEST_F(XmlExportFileTest, AWriteThatFailsPartWayLeavesTheTargetAndNoTemporaryFile)
{
    BuildWide(*this, 20000); // about 2 MB
    TempDir dir;
    const std::string path = dir.File("tree.xml");
    const std::string previous = "the previous export\n";
    WriteFileBytes(path, previous);

    // Files of this process may grow to 1 MB only: the write past it fails with EFBIG (the
    // signal it would raise is ignored), as a disk that fills up part way would.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1 << 20, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ExportResult result = ExportTreeXml(path, graph);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.error, std::strerror(EFBIG));
    EXPECT_EQ(ReadFileBytes(path), previous);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tree.xml"});
}

/// Accepts `room` bytes, then fails every write; counts what it was offered.
class FillingBuffer : public std::streambuf
{
public:
    explicit FillingBuffer(std::size_t room) : m_room(room) {}
    std::size_t Offered() const { return m_offered; }

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        const auto length = static_cast<std::size_t>(count);
        m_offered += length;
        if (length > m_room)
            return 0;
        m_room -= length;
        return count;
    }
    int_type overflow(int_type c) override
    {
        return xsputn(nullptr, 1) == 1 ? traits_type::not_eof(c) : traits_type::eof();
    }

private:
    std::size_t m_room;
    std::size_t m_offered = 0;
};

TEST_F(XmlExportFileTest, TheWriterStopsOnceItsStreamFails)
{
    BuildWide(*this, 100000); // about 10 MB
    const ExportCheck check = CheckExportable(graph);
    ASSERT_NE(check.head, nullptr);
    FillingBuffer buffer(1 << 20);
    std::ostream out(&buffer);
    WriteTreeXml(out, graph, *check.head);
    EXPECT_FALSE(out.good());
    EXPECT_LT(buffer.Offered(), check.size / 4) << "of " << check.size << " bytes";
}

/// A figure from /proc/self/status, in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

TEST_F(XmlExportFileTest, ADeepTreeIsExportedInMemoryFarSmallerThanItsDocument)
{
    // Each level of the chain puts a TAB on every line below it: 5,000 levels make 25 MB.
    Node* node = Make("Sequence", "", true);
    for (int level = 1; level < 5000; ++level)
        node = Child(node, "Sequence");
    Child(node, "Action", "bottom");
    const std::uint64_t size = CheckExportable(graph).size;
    ASSERT_GT(size, 25000000u);
    TempDir dir;
    const std::string path = dir.File("tree.xml");

    // In a child process of its own, whose highest resident size starts afresh from what it
    // holds now (the file's pages in the page cache are not the process's).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long start = StatusKb("VmRSS");
        const bool ok = ExportTreeXml(path, graph).ok;
        const long grown = StatusKb("VmHWM") - start;
        ::_exit(!ok ? 2 : (start < 0 || grown > 4096 ? 1 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the export failed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the export's peak grew by more than 4 MB";
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), size);
}
} // namespace
