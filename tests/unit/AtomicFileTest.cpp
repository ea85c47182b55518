#include "files/AtomicFile.h"

#include "Deadline.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

size_t EntriesIn(const std::string& folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(AtomicFileWriter, ReplacesTheTargetOnlyOnCommit)
{
    TempDir dir;
    const std::string target = dir.File("project.json");
    WriteFileBytes(target, "old contents");
    {
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.IsOpen()) << writer.Error();
        writer.Stream() << "new\ncontents\n";
        EXPECT_EQ(ReadFileBytes(target), "old contents");
        ASSERT_TRUE(writer.Commit()) << writer.Error();
    }
    EXPECT_EQ(ReadFileBytes(target), "new\ncontents\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u); // no temporary file left behind
}

TEST(AtomicFileWriter, AbandonedOrFailedWriteLeavesTheTargetIntact)
{
    TempDir dir;
    const std::string target = dir.File("project.json");
    WriteFileBytes(target, "precious");
    {
        AtomicFileWriter writer(target);
        writer.Stream() << "half";
    } // never committed
    EXPECT_EQ(ReadFileBytes(target), "precious");
    {
        AtomicFileWriter writer(target);
        writer.Stream() << "half";
        writer.Stream().setstate(std::ios::badbit); // as a full disk would
        EXPECT_FALSE(writer.Commit());
        EXPECT_FALSE(writer.Error().empty());
    }
    EXPECT_EQ(ReadFileBytes(target), "precious");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(AtomicFileWriter, KeepsTheTargetsPermissions)
{
    TempDir dir;
    const std::string target = dir.File("shared.json");
    WriteFileBytes(target, "x");
    ::chmod(target.c_str(), 0640);
    AtomicFileWriter writer(target);
    writer.Stream() << "y";
    ASSERT_TRUE(writer.Commit());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(AtomicFileWriter, WritesThroughASymbolicLink)
{
    // A project reached through a link is saved into the file the link names; the link stays.
    TempDir dir;
    fs::create_directory(dir.File("shared"));
    const std::string real = dir.File("shared/project.json");
    const std::string link = dir.File("project.json");
    WriteFileBytes(real, "old");
    fs::create_symlink(real, link);
    AtomicFileWriter writer(link);
    ASSERT_TRUE(writer.IsOpen()) << writer.Error();
    writer.Stream() << "new";
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), "new");
    EXPECT_EQ(EntriesIn(dir.File("shared")), 1u);
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(AtomicFileWriter, RefusesTargetsThatCannotBeWritten)
{
    TempDir dir;
    fs::create_directory(dir.File("folder"));
    ::mkfifo(dir.File("pipe.json").c_str(), 0600);
    for (const std::string& target : {std::string(), dir.File("missing/project.json"),
                                      dir.File("folder"), dir.File("pipe.json")})
    {
        AtomicFileWriter writer(target);
        EXPECT_FALSE(writer.IsOpen()) << target;
        EXPECT_FALSE(writer.Commit()) << target;
        EXPECT_FALSE(writer.Error().empty()) << target;
    }
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_TRUE(fs::is_fifo(dir.File("pipe.json")));
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

/// Writes `contents` to `target` through the writer; returns "" or the writer's error.
std::string Save(const std::string& target, const std::string& contents)
{
    AtomicFileWriter writer(target);
    if (!writer.IsOpen())
        return writer.Error();
    writer.Stream() << contents;
    return writer.Commit() ? std::string() : writer.Error();
}

struct LinkCase
{
    const char* name;
    /// Makes the links in `dir`; returns the path that is saved to.
    std::string (*make)(const TempDir& dir);
    const char* written; ///< the file, relative to dir, that must hold the new contents
};

const LinkCase kLinks[] = {
    {"to_a_missing_file",
     [](const TempDir& dir)
     {
         fs::create_symlink("new.json", dir.File("link.json"));
         return dir.File("link.json");
     },
     "new.json"},
    {"chain_into_a_folder",
     [](const TempDir& dir)
     {
         fs::create_directory(dir.File("sub"));
         fs::create_symlink("sub/second", dir.File("first"));
         fs::create_symlink("../target.json", dir.File("sub/second"));
         return dir.File("first");
     },
     "target.json"},
    {"absolute_to_a_missing_file",
     [](const TempDir& dir)
     {
         fs::create_directory(dir.File("sub"));
         fs::create_symlink(dir.File("sub/new.json"), dir.File("link.json"));
         return dir.File("link.json");
     },
     "sub/new.json"},
};

class AtomicFileLinks : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(AtomicFileLinks, AreFollowedToTheFileTheyName)
{
    TempDir dir;
    const std::string path = GetParam().make(dir);
    ASSERT_EQ(Save(path, "new"), "");
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadFileBytes(dir.File(GetParam().written)), "new");
    EXPECT_EQ(ReadFileBytes(path), "new");
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileLinks, ::testing::ValuesIn(kLinks),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(AtomicFileWriter, RefusesALinkLoopWithTheSystemsReason)
{
    TempDir dir;
    fs::create_symlink("b.json", dir.File("a.json"));
    fs::create_symlink("a.json", dir.File("b.json"));
    EXPECT_EQ(Save(dir.File("a.json"), "new"), std::strerror(ELOOP));
    EXPECT_TRUE(fs::is_symlink(dir.File("a.json")));
    EXPECT_TRUE(fs::is_symlink(dir.File("b.json")));
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(AtomicFileWriter, SavesANameOfTheLongestLength)
{
    TempDir dir;
    const std::string target = dir.File(std::string(250, 'n') + ".json");
    ASSERT_EQ(fs::path(target).filename().string().size(), 255u);
    ASSERT_EQ(Save(target, "first"), "");
    ASSERT_EQ(Save(target, "second"), "");
    EXPECT_EQ(ReadFileBytes(target), "second");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(AtomicFileWriter, KeepsTheTargetsOwnerAndGroup)
{
    TempDir dir;
    const std::string target = dir.File("theirs.json");
    WriteFileBytes(target, "x");
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_EQ(::chown(target.c_str(), 12345, 23456), 0);
    ASSERT_EQ(Save(target, "y"), "");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 23456u);
    EXPECT_EQ(ReadFileBytes(target), "y");
}

TEST(AtomicFileWriter, FailedWriteNamesTheRealErrorAndLeavesNoTemporaryFile)
{
    // A file size limit makes the writes fail with EFBIG, as a full disk fails with ENOSPC.
    TempDir dir;
    const std::string target = dir.File("big.json");
    WriteFileBytes(target, "precious");
    const std::optional<std::string> outcome = RunWithDeadline(
        [&]
        {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            AtomicFileWriter writer(target);
            writer.Stream() << std::string(1 << 20, 'x');
            const bool committed = writer.Commit();
            // Checked while the writer still lives: a failed commit cleans up at once.
            return std::string(committed ? "committed" : writer.Error()) + "|" +
                   std::to_string(EntriesIn(dir.Path()));
        },
        30);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, std::string(std::strerror(EFBIG)) + "|1");
    EXPECT_EQ(ReadFileBytes(target), "precious");
}

TEST(AtomicFileWriter, LargeWritesArriveWhole)
{
    TempDir dir;
    const std::string target = dir.File("large.json");
    std::string contents;
    for (int i = 0; contents.size() < (3u << 20); ++i)
        contents += std::to_string(i) + (i % 7 ? ' ' : '\n');
    AtomicFileWriter writer(target);
    for (std::size_t at = 0; at < contents.size(); at += 100000)
        writer.Stream() << contents.substr(at, 100000);
    writer.Stream() << 'E';
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    EXPECT_EQ(ReadFileBytes(target), contents + "E");
}
} // namespace
