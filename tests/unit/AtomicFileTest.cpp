#include "AtomicFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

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
    for (const std::string& target :
         {std::string(), dir.File("missing/project.json"), dir.File("folder")})
    {
        AtomicFileWriter writer(target);
        EXPECT_FALSE(writer.IsOpen()) << target;
        EXPECT_FALSE(writer.Commit()) << target;
        EXPECT_FALSE(writer.Error().empty()) << target;
    }
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
}
} // namespace
