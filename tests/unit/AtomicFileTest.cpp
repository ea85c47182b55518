/*
 * Exercises AtomicFileWriter against a real file system: what a save leaves in the target, in its
 * folder, and in the target's owner, group and mode. Most tests make a TempDir, put a known file
 * in it, save through the writer (often by way of Save) and then compare contents, mode and the
 * number or names of folder entries, so that a forgotten temporary file shows. Steps that change
 * process-wide state, such as resource limits, capabilities or user ids, run through
 * RunWithDeadline, whose body reports back as a string. The umask and the forced kind of temporary
 * file are shared by the whole process too, so tests set them just around the save and put them
 * back before the next case.
 */
#include "files/AtomicFile.h"

#include "Deadline.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Counts the direct entries, without "." and ".." and without looking into subfolders. The `{}`
// becomes a default directory_iterator, which is the end iterator. A folder that cannot be read
// throws.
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
        // Read between the write and the commit: new text must not be visible under the target's
        // name yet.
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
    // The inner block has ended, so the writer's destructor has already run when the target is
    // read.
    EXPECT_EQ(ReadFileBytes(target), "precious");
    {
        AtomicFileWriter writer(target);
        writer.Stream() << "half";
        // The four bytes themselves could be written without trouble, so Commit can fail here only
        // by taking the stream's own state into account.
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
    // st_mode also holds the file type, so the mask keeps just the nine permission bits.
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
    // The two entries are the link and the folder "shared"; the file inside that folder is not
    // counted here.
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(AtomicFileWriter, RefusesTargetsThatCannotBeWritten)
{
    TempDir dir;
    fs::create_directory(dir.File("folder"));
    ::mkfifo(dir.File("pipe.json").c_str(), 0600);
    // Four kinds of refusal: an empty path, a folder that does not exist, a folder in place of a
    // file, and a FIFO. A plain open of a FIFO for writing would wait for a reader, and renaming a
    // file over it would destroy it.
    for (const std::string& target : {std::string(), dir.File("missing/project.json"),
                                      dir.File("folder"), dir.File("pipe.json")})
    {
        AtomicFileWriter writer(target);
        EXPECT_FALSE(writer.IsOpen()) << target;
        // Commit is called although the writer never opened: it must report failure, and the
        // reason must still be there afterwards.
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
    // An empty result stands for success, so this relies on the writer giving a non-empty error
    // whenever it fails; RefusesTargetsThatCannotBeWritten checks that for targets that do not
    // open.
    AtomicFileWriter writer(target);
    if (!writer.IsOpen())
        return writer.Error();
    writer.Stream() << contents;
    return writer.Commit() ? std::string() : writer.Error();
}

struct LinkCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    /// Makes the links in `dir`; returns the path that is saved to.
    std::string (*make)(const TempDir& dir);
    const char* written; ///< the file, relative to dir, that must hold the new contents
};

const LinkCase kLinks[] = {
    {"to_a_missing_file",
     [](const TempDir& dir)
     {
         // A relative link is resolved from the folder that holds the link, not from the working
         // directory, so this one names new.json beside it. That file does not exist yet, and the
         // save must create it.
         fs::create_symlink("new.json", dir.File("link.json"));
         return dir.File("link.json");
     },
     "new.json"},
    {"chain_into_a_folder",
     [](const TempDir& dir)
     {
         fs::create_directory(dir.File("sub"));
         fs::create_symlink("sub/second", dir.File("first"));
         // Resolved from sub, where this link lives: first leads to sub/second, which leads to
         // sub/../target.json, that is target.json in dir. Resolving it from the folder of the
         // first link would end up outside dir.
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

// Adds nothing to the base class; it gives TEST_P a suite name and the LinkCase parameter.
class AtomicFileLinks : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(AtomicFileLinks, AreFollowedToTheFileTheyName)
{
    TempDir dir;
    const std::string path = GetParam().make(dir);
    ASSERT_EQ(Save(path, "new"), "");
    // A rename onto the link's own path would have put a regular file here.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadFileBytes(dir.File(GetParam().written)), "new");
    // Reading through the link as well shows that it still leads to the file just written.
    EXPECT_EQ(ReadFileBytes(path), "new");
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileLinks, ::testing::ValuesIn(kLinks),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(AtomicFileWriter, RefusesALinkLoopWithTheSystemsReason)
{
    TempDir dir;
    fs::create_symlink("b.json", dir.File("a.json"));
    fs::create_symlink("a.json", dir.File("b.json"));
    // a.json and b.json name each other, so no file is ever reached. The comparison is exact: the
    // writer must pass on the system's text for ELOOP with nothing added.
    EXPECT_EQ(Save(dir.File("a.json"), "new"), std::strerror(ELOOP));
    EXPECT_TRUE(fs::is_symlink(dir.File("a.json")));
    EXPECT_TRUE(fs::is_symlink(dir.File("b.json")));
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(AtomicFileWriter, SavesANameOfTheLongestLength)
{
    TempDir dir;
    // 250 letters and the 5 of ".json" make 255 bytes, the usual limit for one file name on Linux.
    // A temporary name formed by adding to the target's name would be too long.
    const std::string target = dir.File(std::string(250, 'n') + ".json");
    ASSERT_EQ(fs::path(target).filename().string().size(), 255u);
    ASSERT_EQ(Save(target, "first"), "");
    // The first save creates the file and this one replaces it, so both paths meet the long name.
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
    // The numbers need no matching account; chown takes any id. They differ from each other so
    // that a swapped owner and group would show.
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
    // The lowered limit and the ignored signal must not reach later tests, so they are set inside
    // the child process. A hard limit lowered here could not be raised again without privilege.
    const std::optional<std::string> outcome = RunWithDeadline(
        [&]
        {
            // By default SIGXFSZ kills the process at the limit. When it is ignored, the write
            // returns EFBIG instead, which the writer can report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            AtomicFileWriter writer(target);
            // 1 << 20 is 1,048,576 bytes against a limit of 4096, so the failure does not depend
            // on how much the stream buffers.
            writer.Stream() << std::string(1 << 20, 'x');
            const bool committed = writer.Commit();
            // Checked while the writer still lives: a failed commit cleans up at once.
            return std::string(committed ? "committed" : writer.Error()) + "|" +
                   std::to_string(EntriesIn(dir.Path()));
        },
        30);
    ASSERT_TRUE(outcome.has_value());
    // The body joins two results in one string: the error text, then the number of folder entries.
    // "|1" means that only the target was left.
    EXPECT_EQ(*outcome, std::string(std::strerror(EFBIG)) + "|1");
    EXPECT_EQ(ReadFileBytes(target), "precious");
}

TEST(AtomicFileWriter, LargeWritesArriveWhole)
{
    TempDir dir;
    const std::string target = dir.File("large.json");
    std::string contents;
    // Builds a little over 3 MiB of counting numbers, with a newline after each multiple of 7:
    // "0\n1 2 3 4 5 6 7\n8 ". As the numbers keep changing, a lost, repeated or swapped block
    // alters the text.
    for (int i = 0; contents.size() < (3u << 20); ++i)
        contents += std::to_string(i) + (i % 7 ? ' ' : '\n');
    AtomicFileWriter writer(target);
    // Makes 32 pieces: 31 of 100000 bytes and a last one of about 45,700, where substr stops at
    // the end of the text.
    for (std::size_t at = 0; at < contents.size(); at += 100000)
        writer.Stream() << contents.substr(at, 100000);
    // One more character after the large pieces checks that a small write keeps its place behind
    // them.
    writer.Stream() << 'E';
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    EXPECT_EQ(ReadFileBytes(target), contents + "E");
}
// The mask 07777 keeps the set-id and sticky bits along with the permissions. A failed stat gives
// 0, which no caller here expects as a mode, so a missing file fails the comparison.
mode_t ModeOf(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

/// Sets the umask (and the kind of temporary file) for one scope.
class WriteConditions
{
public:
    // umask returns the mask it replaces, so setting the new one and remembering the old one is a
    // single call.
    WriteConditions(mode_t mask, bool named) : m_previous(::umask(mask))
    {
        ForceNamedTemporaryFiles(named);
    }
    // The mask goes back to its earlier value, but the kind of temporary file goes back to false
    // whatever it was before, so a scope nested in a named one would end the forcing early.
    ~WriteConditions()
    {
        ::umask(m_previous);
        ForceNamedTemporaryFiles(false);
    }
    // A copy would restore the mask a second time, at the end of its own life.
    WriteConditions(const WriteConditions&) = delete;
    WriteConditions& operator=(const WriteConditions&) = delete;

private:
    mode_t m_previous;
};

const char* TemporaryKind(bool named)
{
    return named ? "named temporary file" : "unnamed temporary file";
}

TEST(AtomicFileModes, ANewFileGetsTheModeTheUmaskGives)
{
    // The expected mode is 0666 with the umask's bits cleared: 027 gives 0640, and 0266 gives
    // 0400, a file that even its owner may not open for writing afterwards.
    const struct
    {
        mode_t umask;
        mode_t mode;
    } cases[] = {{027, 0640}, {022, 0644}, {077, 0600}, {0, 0666}, {0266, 0400}};
    for (const bool named : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message()
                         << TemporaryKind(named) << ", umask 0" << std::oct << c.umask);
            TempDir dir;
            const std::string target = dir.File("new.json");
            {
                WriteConditions conditions(c.umask, named);
                ASSERT_EQ(Save(target, "new"), "");
                // umask can only be read by setting it; passing the value that should already be
                // there reads it without changing it.
                EXPECT_EQ(::umask(c.umask), c.umask) << "the save changed the umask";
            }
            EXPECT_EQ(ModeOf(target), c.mode);
            EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"new.json"});
        }
}

TEST(AtomicFileModes, AReplacedFileKeepsItsModeUnderAnyUmask)
{
    // None of these masks turns 0666 into 0604 (022 gives 0644, 077 gives 0600), so a mode taken
    // from the umask instead of from the old file cannot pass by chance.
    for (const bool named : {false, true})
        for (const mode_t mask : {0u, 02u, 022u, 027u, 077u, 0777u})
        {
            SCOPED_TRACE(testing::Message()
                         << TemporaryKind(named) << ", umask 0" << std::oct << mask);
            TempDir dir;
            const std::string target = dir.File("shared.json");
            WriteFileBytes(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
            {
                // Begins only after the old file is written and given its mode, so that the mask,
                // 0777 included, bears on the save alone.
                WriteConditions conditions(mask, named);
                ASSERT_EQ(Save(target, "new"), "");
            }
            EXPECT_EQ(ModeOf(target), 0604u);
            EXPECT_EQ(ReadFileBytes(target), "new");
        }
}

TEST(AtomicFileModes, FilesOtherThreadsMakeWhileSavesRunGetTheUmasksMode)
{
    // The umask belongs to the whole process: a save that set it even for a moment would give
    // a file that another thread makes at that moment the wrong mode. A folder in memory, where
    // saves are quick, gives that moment many chances to show.
    TempDir dir(fs::is_directory("/dev/shm") ? "/dev/shm" : "");
    // Set before the thread starts, because both threads share the mask. With 022, a file asked
    // for with 0666 gets 0644, the value the maker compares with.
    WriteConditions conditions(022, false);
    std::atomic<bool> saving{true};
    std::atomic<int> wrongModes{0};
    std::thread maker(
        [&]
        {
            const std::string path = dir.File("other");
            while (saving)
            {
                // O_EXCL makes the open fail if the file is already there, so a descriptor means a
                // file created just now, with its mode taken from the umask of that moment.
                const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
                if (fd < 0)
                    continue;
                struct stat info
                {
                };
                if (::fstat(fd, &info) == 0 && (info.st_mode & 0777) != 0644)
                    ++wrongModes;
                ::close(fd);
                ::unlink(path.c_str());
            }
        });
    int saves = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
    {
        // Four names in turn, all different from the maker's "other", so the two threads never
        // work on the same file.
        const std::string target = dir.File("save" + std::to_string(i % 4) + ".json");
        ::unlink(target.c_str()); // a new file each time, which takes its mode from the umask
        ASSERT_EQ(Save(target, "x"), "");
        ++saves;
    }
    // Must come before the join: the maker loops until it sees this.
    saving = false;
    maker.join();
    // Without at least one save, finding no wrong modes would prove nothing.
    EXPECT_GT(saves, 0);
    EXPECT_EQ(wrongModes.load(), 0);
}

/// Takes `capability` from the process's effective and permitted sets.
bool DropCapability(int capability)
{
    // Version 3 of the interface splits the capability sets over two 32-bit words, hence the array
    // below. The 0 stands for the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // The present sets are read first, so that writing them back changes nothing but the one
    // capability.
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // The word is capability / 32 and the bit capability % 32: CAP_FOWNER, number 3, is the value
    // 8 in word 0.
    const auto bit = static_cast<std::uint32_t>(1) << (capability % 32);
    data[capability / 32].effective &= ~bit;
    // Cleared here as well, since a capability that is still permitted could be made effective
    // again, and the kernel refuses an effective one that is not permitted.
    data[capability / 32].permitted &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

/// Runs `body` in a child process that has given up root for `uid` with the groups `groups`
/// (the first is its primary group).
std::optional<std::string> RunAs(uid_t uid, const std::vector<gid_t>& groups,
                                 const std::function<std::string()>& body)
{
    return RunWithDeadline(
        [&]() -> std::string
        {
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups. `groups` must not be empty, because front() is read.
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(groups.front()) != 0 ||
                ::setuid(uid) != 0)
                return "could not drop root";
            return body();
        },
        30);
}

std::string OwnerAndMode(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return "missing";
    std::ostringstream text;
    // The ids come out in decimal because std::oct is set after them. It prints no prefix, so the
    // "0" is written by hand, giving for example "20001:20003 06755".
    text << info.st_uid << ':' << info.st_gid << " 0" << std::oct << (info.st_mode & 07777);
    return text.str();
}

TEST(AtomicFileModes, SetIdBitsStayOnlyWithTheOwnerAndGroupTheyBelongTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of other users and to become them";
    constexpr uid_t kSaver = 20001;
    constexpr gid_t kSaversGroup = 20001;
    constexpr uid_t kOwner = 20002;
    constexpr gid_t kSharedGroup = 20003;
    // Each file starts as 06755, which is 04000 (set-user-id) + 02000 (set-group-id) + 0755. A bit
    // should outlast the save only if the id it acts for does: with the owner kept and the group
    // lost, 04755 remains.
    const struct
    {
        const char* name;
        uid_t fileOwner;
        gid_t fileGroup;
        uid_t saver;
        std::vector<gid_t> saverGroups;
        int withoutCapability; ///< one of root's capabilities that the saver lacks, or -1
        const char* kept;      ///< owner, group and mode after the save
    } cases[] = {
        // Another user's file: the saver cannot give it back, so neither bit may stay.
        {"owner_and_group_lost",
         kOwner,
         kSharedGroup,
         kSaver,
         {kSaversGroup},
         -1,
         "20001:20001 0755"},
        // A group the saver is in goes back, but the set-user-id bit was the other owner's.
        {"owner_lost",
         kOwner,
         kSharedGroup,
         kSaver,
         {kSaversGroup, kSharedGroup},
         -1,
         "20001:20003 0755"},
        // The saver's own file in a group they are not in: its set-user-id bit is theirs.
        {"group_lost", kSaver, kSharedGroup, kSaver, {kSaversGroup}, -1, "20001:20001 04755"},
        {"both_kept",
         kSaver,
         kSharedGroup,
         kSaver,
         {kSaversGroup, kSharedGroup},
         -1,
         "20001:20003 06755"},
        // Root that may not give files away (as over NFS with root squashed), whose writes
        // keep set-id bits: another user's set-user-id tool must not become root's.
        {"root_cannot_chown", kOwner, kSharedGroup, 0, {0}, CAP_CHOWN, "0:0 0755"},
        // Root keeps both.
        {"root", kOwner, kSharedGroup, 0, {0}, -1, "20002:20003 06755"},
    };
    for (const bool named : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << TemporaryKind(named) << ", " << c.name);
            TempDir dir;
            // The test runs as root and so owns the folder; another user needs write permission on
            // it to create a file there and put it in the target's place.
            ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
            const std::string target = dir.File("tool");
            WriteFileBytes(target, "old");
            ASSERT_EQ(::chown(target.c_str(), c.fileOwner, c.fileGroup), 0);
            // Has to follow the chown, because Linux clears the set-id bits of an executable file
            // when its owner or group changes.
            ASSERT_EQ(::chmod(target.c_str(), 06755), 0);
            ForceNamedTemporaryFiles(named);
            const auto saved =
                RunAs(c.saver, c.saverGroups,
                      [&]
                      {
                          // -1 skips the drop. The message on failure is not empty, so a broken
                          // setup cannot be taken for a successful save.
                          if (c.withoutCapability >= 0 && !DropCapability(c.withoutCapability))
                              return std::string("could not drop a capability");
                          return Save(target, "new");
                      });
            // Reset before the assertion, which leaves the test on failure and would otherwise
            // keep the setting for later tests.
            ForceNamedTemporaryFiles(false);
            // An empty string is a successful save, while an optional without a value means that
            // the child gave no result; the two must not be mixed up.
            ASSERT_EQ(saved, std::optional<std::string>(""));
            EXPECT_EQ(OwnerAndMode(target), c.kept);
            EXPECT_EQ(ReadFileBytes(target), "new");
            EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tool"});
        }
}

TEST(AtomicFileModes, AModeThatCannotBeSetFailsTheSaveWithTheSystemsReason)
{
    // A saver that may give files away (CAP_CHOWN) but not change the mode of others' files
    // (no CAP_FOWNER) gives the replacement its owner and then cannot set its mode.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    for (const bool named : {false, true})
    {
        SCOPED_TRACE(TemporaryKind(named));
        TempDir dir;
        const std::string target = dir.File("theirs.json");
        WriteFileBytes(target, "precious");
        ASSERT_EQ(::chown(target.c_str(), 20002, 20002), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        ForceNamedTemporaryFiles(named);
        const auto saved = RunWithDeadline(
            [&]() -> std::string
            {
                // Dropped inside the child, so the test process keeps the capability for the next
                // round.
                if (!DropCapability(CAP_FOWNER))
                    return "could not drop CAP_FOWNER";
                return Save(target, "new");
            },
            30);
        ForceNamedTemporaryFiles(false);
        EXPECT_EQ(saved, std::optional<std::string>(std::strerror(EPERM)));
        // The save has to fail before the replacement takes the target's name, so contents, owner
        // and mode are all still the old ones.
        EXPECT_EQ(ReadFileBytes(target), "precious");
        EXPECT_EQ(OwnerAndMode(target), "20002:20002 0640");
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"theirs.json"});
    }
}

TEST(AtomicFileWriter, AnUnnamedTemporaryFileHasNoNameUntilCommit)
{
    for (const bool named : {false, true})
    {
        SCOPED_TRACE(TemporaryKind(named));
        TempDir dir;
        const std::string target = dir.File("project.json");
        WriteFileBytes(target, "old");
        ForceNamedTemporaryFiles(named);
        // The setting is forced only while the writer is constructed, so the kind of temporary
        // file must be settled here and last until Commit, when the setting is false again.
        AtomicFileWriter writer(target);
        ForceNamedTemporaryFiles(false);
        ASSERT_TRUE(writer.IsOpen()) << writer.Error();
        writer.Stream() << std::string(100000, 'n');
        // Pushes buffered text out, so the folder is looked at while the new data has left the
        // stream but is not committed.
        writer.Stream().flush();
        // A named temporary file is a second entry beside the target; an unnamed one adds none.
        EXPECT_EQ(EntriesIn(dir.Path()), named ? 2u : 1u);
        ASSERT_TRUE(writer.Commit()) << writer.Error();
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"project.json"});
        EXPECT_EQ(ReadFileBytes(target), std::string(100000, 'n'));
    }
}
} // namespace
