// What LoadProjectFile does with files that are not plain project files on disk: FIFOs,
// devices, sockets, links to them, files too large to load, and large files with an early
// defect. Every load that could block runs in a child process with a deadline.
#include "files/ProjectReader.h"

#include "Deadline.h"
#include "TestFiles.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr double kDeadlineSeconds = 10;

/// The load's outcome as "ok", or "unreadable: <error>" / "refused: <error>", from a child.
std::optional<std::string> LoadInChild(const std::string& path)
{
    return RunWithDeadline(
        [&]
        {
            NodeGraph graph;
            const ProjectLoadResult result = LoadProjectFile(path, graph);
            if (result.ok)
                return std::string("ok");
            return std::string(result.unreadable ? "unreadable: " : "refused: ") + result.error;
        },
        kDeadlineSeconds);
}

/// Bytes this process has read through read() and its kin so far.
std::uint64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

std::string MakeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return path;
}

struct FileKindCase
{
    const char* name;
    std::string (*make)(const TempDir& dir); ///< returns the path to open
    const char* expected;
};

const FileKindCase kFileKinds[] = {
    {"fifo",
     [](const TempDir& dir)
     {
         const std::string path = dir.File("x.json");
         ::mkfifo(path.c_str(), 0600);
         return path;
     },
     "unreadable: the file cannot be read: it is a named pipe (FIFO), not a regular file"},
    {"fifo_behind_link",
     [](const TempDir& dir)
     {
         ::mkfifo(dir.File("pipe").c_str(), 0600);
         fs::create_symlink("pipe", dir.File("x.json"));
         return dir.File("x.json");
     },
     "unreadable: the file cannot be read: it is a named pipe (FIFO), not a regular file"},
    {"dev_zero", [](const TempDir&) { return std::string("/dev/zero"); },
     "unreadable: the file cannot be read: it is a device, not a regular file"},
    {"link_to_dev_urandom",
     [](const TempDir& dir)
     {
         fs::create_symlink("/dev/urandom", dir.File("x.json"));
         return dir.File("x.json");
     },
     "unreadable: the file cannot be read: it is a device, not a regular file"},
    {"socket", [](const TempDir& dir) { return MakeSocket(dir.File("x.json")); },
     "unreadable: the file cannot be read: it is a socket, not a regular file"},
    {"folder", [](const TempDir& dir) { return dir.Path(); },
     "unreadable: the file cannot be read: Is a directory"},
    {"sparse_3_gb",
     [](const TempDir& dir)
     {
         const std::string path = dir.File("x.json");
         WriteFileBytes(path, "{");
         fs::resize_file(path, 3000000000u);
         return path;
     },
     "unreadable: the file is too large to load (3000000000 bytes; a project file may have at "
     "most 1073741824 bytes)"},
};

class ProjectFileKinds : public ::testing::TestWithParam<FileKindCase>
{
};

TEST_P(ProjectFileKinds, AreRefusedAtOnceWithTheirReason)
{
    TempDir dir;
    const std::string path = GetParam().make(dir);
    const std::optional<std::string> outcome = LoadInChild(path);
    ASSERT_TRUE(outcome.has_value())
        << "the load did not finish within " << kDeadlineSeconds << " s";
    EXPECT_EQ(*outcome, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProjectFileKinds, ::testing::ValuesIn(kFileKinds),
                         [](const auto& test) { return std::string(test.param.name); });

struct EarlyDefect
{
    const char* name;
    const char* start; ///< the file's first bytes; a hole of zero bytes follows up to the size
    std::uint64_t size;
    const char* error;
};

const EarlyDefect kEarlyDefects[] = {
    // The hole reads as zero bytes: the first one ends the text.
    {"zero_byte", "{\"TagCount\": 1", 1u << 30,
     "not valid JSON: the file holds a zero byte (at offset 14)"},
    {"bad_json", "{]", 1u << 30, "not valid JSON: Missing a name for object member (at offset 1)"},
};

class ProjectFileEarlyDefects : public ::testing::TestWithParam<EarlyDefect>
{
};

TEST_P(ProjectFileEarlyDefects, AreFoundWithoutReadingTheRest)
{
    TempDir dir;
    const std::string path = dir.File("big.json");
    WriteFileBytes(path, GetParam().start);
    fs::resize_file(path, GetParam().size);
    NodeGraph graph;
    const std::uint64_t before = BytesRead();
    const ProjectLoadResult result = LoadProjectFile(path, graph);
    const std::uint64_t read = BytesRead() - before;
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.unreadable);
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_LT(read, 4u << 20) << "read " << read << " bytes of " << GetParam().size;
}

INSTANTIATE_TEST_SUITE_P(Defects, ProjectFileEarlyDefects, ::testing::ValuesIn(kEarlyDefects),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ProjectFile, IsReadWholeOnceAndNoFurther)
{
    // A sound project followed by trailing spaces: every byte up to the size is read, once.
    TempDir dir;
    const std::string path = dir.File("spaces.json");
    const std::string text = "{\"TagCount\": 3, \"Nodes\": []}" + std::string(8u << 20, ' ');
    WriteFileBytes(path, text);
    NodeGraph graph;
    const std::uint64_t before = BytesRead();
    const ProjectLoadResult result = LoadProjectFile(path, graph);
    const std::uint64_t read = BytesRead() - before;
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(graph.TagCount, 3u);
    EXPECT_GE(read, text.size());
    EXPECT_LT(read, text.size() + (1u << 16));
}

TEST(ProjectFile, LargeFileReadAsTheParserGoesLoadsWhole)
{
    // Over 64 MiB a file is read as the parser needs it, 1 MiB at a time: whitespace, a label
    // with escapes and a number all run across the boundaries of what has been read.
    const std::string start = "{\"TagCount\": 3, \"Nodes\": [{\"NodeType\": \"Selector\", ";
    std::string label; // as written in the file
    std::string decoded;
    for (int i = 0; label.size() < 60000; ++i)
    {
        label += (i % 7 == 0 ? "\\t" : "x") + std::to_string(i);
        decoded += (i % 7 == 0 ? "\t" : "x") + std::to_string(i);
    }
    const std::size_t boundary = std::size_t{70} << 20;
    const std::string key = "\"NodeText\": \"";
    std::string text = start + std::string(boundary - 1000 - start.size() - key.size(), ' ') + key;
    text += label + "\", \"Position\": [0, " + std::string(1u << 20, ' ') + "123456789], ";
    text += "\"HalfExtent\": [1, 1], \"IsHead\": true, \"Tag\": 0, \"ParentTag\": -1}]}";
    TempDir dir;
    const std::string path = dir.File("large.json");
    WriteFileBytes(path, text);
    NodeGraph graph;
    const ProjectLoadResult result = LoadProjectFile(path, graph);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(graph.Nodes.size(), 1u);
    // Compared by size first: a failure must not print 60 KB.
    EXPECT_EQ(graph.Nodes[0]->NodeText().size(), decoded.size());
    EXPECT_TRUE(graph.Nodes[0]->NodeText() == decoded);
    EXPECT_EQ(graph.Nodes[0]->Position(), wxPoint(0, 123456789));
    EXPECT_EQ(graph.TagCount, 4u);
}

TEST(ProjectFile, LargeFileInTheWritersLayoutLoadsAcrossWhatHasBeenRead)
{
    // The same over 64 MiB in the writer's own layout, read the quick way: an escape starts
    // three bytes before the end of what has been read, and a number runs across it later.
    const std::size_t boundary = std::size_t{70} << 20;
    const std::string start = "{\n\t\"TagCount\" : 3,\n\t\"Nodes\" :\n\t[\n\t\t{\n\t\t\t"
                              "\"NodeType\" : \"Selector\",\n\t\t\t\"NodeText\" : \"";
    std::string text = start;
    text.resize(boundary - 3, 'x');
    text += "\\u00e9\\t\", \"Position\" : [0, ";
    text.resize((std::size_t{71} << 20) - 4, ' ');
    text += "123456789], \"HalfExtent\" : [1, 1], \"IsHead\" : true, \"Tag\" : 0, "
            "\"ParentTag\" : -1, \"Index\" : 0\n\t\t}\n\t]\n}\n";
    const std::size_t labelBytes = boundary - 3 - start.size();
    // Too long for a label: refused, as the general reading refuses it.
    TempDir dir;
    const std::string path = dir.File("layout.json");
    WriteFileBytes(path, text);
    NodeGraph graph;
    EXPECT_EQ(LoadProjectFile(path, graph).error,
              "not a valid project: the node at position 0 of \"Nodes\" (counting from 0) has a "
              "\"NodeText\" longer than 65536 bytes");

    // Within the limit: the label is cut short and the gap filled with spaces between members.
    const std::size_t keep = 60000;
    text.replace(start.size(), labelBytes, std::string(keep, 'x'));
    text.insert(start.size() - 16, labelBytes - keep, ' ');
    ASSERT_EQ(text.substr(boundary - 3, 6), "\\u00e9");
    WriteFileBytes(path, text);
    const ProjectLoadResult result = LoadProjectFile(path, graph);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(graph.Nodes.size(), 1u);
    EXPECT_TRUE(graph.Nodes[0]->NodeText() == std::string(keep, 'x') + "\xc3\xa9\t");
    EXPECT_EQ(graph.Nodes[0]->Position(), wxPoint(0, 123456789));
    EXPECT_TRUE(graph.Nodes[0]->IsHead());
    EXPECT_EQ(graph.TagCount, 4u);
}

TEST(ProjectFile, SizeLimitIsTakenFromTheFileBeforeReading)
{
    // At the limit the file is read (and its hole refused as a zero byte); one byte more and
    // it is refused unread.
    TempDir dir;
    const std::string path = dir.File("limit.json");
    WriteFileBytes(path, "{\"TagCount\": 3, \"Nodes\": []}");
    fs::resize_file(path, kMaxProjectFileBytes);
    NodeGraph graph;
    EXPECT_EQ(LoadProjectFile(path, graph).error,
              "not valid JSON: the file holds a zero byte (at offset 28)");
    fs::resize_file(path, kMaxProjectFileBytes + 1);
    const ProjectLoadResult result = LoadProjectFile(path, graph);
    EXPECT_TRUE(result.unreadable);
    EXPECT_EQ(result.error, "the file is too large to load (1073741825 bytes; a project file may "
                            "have at most 1073741824 bytes)");
}

TEST(ProjectFile, OpensWithoutBlockingOnAFifo)
{
    TempDir dir;
    const std::string fifo = dir.File("x.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::optional<std::string> outcome = RunWithDeadline(
        [&] { return std::string(CanOpenProjectFile(fifo) ? "yes" : "no"); }, kDeadlineSeconds);
    ASSERT_TRUE(outcome.has_value()) << "the check blocked";
    // It opens (the load then says why it is refused); a missing file does not.
    EXPECT_EQ(*outcome, "yes");
    EXPECT_FALSE(CanOpenProjectFile(dir.File("missing.json")));
    EXPECT_TRUE(CanOpenProjectFile(TestDataPath("projects/example.json")));
}
} // namespace
