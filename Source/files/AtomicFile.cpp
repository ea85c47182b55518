#include "files/AtomicFile.h"

#include "files/SignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
constexpr std::size_t kBufferSize = 1 << 16;
/// As many links as the kernel follows in one path before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// Follows `path` through symbolic links to the file they name, which need not exist yet.
/// Returns 0, or the errno that stopped it (ELOOP for a loop).
int FollowLinks(std::string& path)
{
    for (int hops = 0; hops <= kMaxLinks; ++hops)
    {
        struct stat info
        {
        };
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? 0 : errno; // a new file, or a folder that fails later
        if (!S_ISLNK(info.st_mode))
            return 0;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        ssize_t length = 0;
        while ((length = ::readlink(path.c_str(), target.data(), target.size())) >= 0 &&
               static_cast<std::size_t>(length) == target.size())
            target.resize(target.size() * 2);
        if (length < 0)
            return errno;
        std::string next(target.data(), static_cast<std::size_t>(length));
        if (next.empty())
            return ENOENT;
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    return ELOOP;
}

std::string BaseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Names tried before a folder is given up on as full of them (as mkstemp does).
constexpr int kNameAttempts = 100;

std::atomic<bool> gNamedOnly{false};

/// A fresh name of fixed length for a temporary file. It is short, so a target whose name is
/// as long as the file system allows can still be saved.
std::string TemporaryName()
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t bits =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 40) ^
        (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    bits ^= bits >> 30;
    bits *= 0xBF58476D1CE4E5B9ULL;
    bits ^= bits >> 27;
    bits *= 0x94D049BB133111EBULL;
    bits ^= bits >> 31;
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t kLetterCount = sizeof kLetters - 1;
    std::string name = ".kestrel-";
    for (int i = 0; i < 6; ++i, bits /= kLetterCount)
        name += kLetters[bits % kLetterCount];
    return name;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

/// The umask as the kernel reports it, read without setting it (setting it, even for a
/// moment, would change the mode of files that other threads create meanwhile); -1 when
/// /proc does not say.
int ReadUmask()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[4096];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    const char* line = std::strstr(text, "\nUmask:");
    return line == nullptr ? -1 : static_cast<int>(std::strtol(line + 7, nullptr, 8));
}

/// Some kernels (before 6.2) leave the umask out of an unnamed file's mode on file systems
/// without ACLs; applies it as they do for a named file. Returns 0 or the errno of the call
/// that failed.
int ApplyUmask(int fd, const std::string& folder)
{
    struct stat made
    {
    };
    if (::fstat(fd, &made) != 0)
        return errno;
    const int mask = ReadUmask();
    const mode_t mode = made.st_mode & 0777;
    if (mask < 0 || (mode & static_cast<mode_t>(mask)) == 0)
        return 0;
    // A default ACL on the folder sets a new file's mode in place of the umask.
    if (::getxattr(folder.c_str(), "system.posix_acl_default", nullptr, 0) >= 0)
        return 0;
    return ::fchmod(fd, mode & ~static_cast<mode_t>(mask)) == 0 ? 0 : errno;
}
} // namespace

FdStreamBuf::FdStreamBuf() : m_buffer(kBufferSize)
{
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

bool FdStreamBuf::WriteOut(const char* data, std::size_t count)
{
    while (count > 0 && m_error == 0)
    {
        const ssize_t written = m_fd >= 0 ? ::write(m_fd, data, count) : -1;
        if (written < 0)
        {
            if (m_fd >= 0 && errno == EINTR)
                continue;
            m_error = m_fd >= 0 ? errno : EBADF;
            break;
        }
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return m_error == 0;
}

int FdStreamBuf::sync()
{
    const bool written = WriteOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return written ? 0 : -1;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c)
{
    if (sync() != 0)
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
    {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FdStreamBuf::xsputn(const char* data, std::streamsize count)
{
    const auto length = static_cast<std::size_t>(count);
    if (length <= static_cast<std::size_t>(epptr() - pptr()))
    {
        std::memcpy(pptr(), data, length);
        pbump(static_cast<int>(length));
        return count;
    }
    if (sync() != 0 || !WriteOut(data, length))
        return 0;
    return count;
}

AtomicFileWriter::AtomicFileWriter(const std::string& chosen) : m_path(chosen), m_stream(&m_buffer)
{
    if (chosen.empty())
    {
        Fail(ENOENT);
        return;
    }
    // Renaming over a symbolic link would replace the link and leave the file it names
    // untouched; write next to that file and replace it instead.
    if (const int error = FollowLinks(m_path))
    {
        Fail(error);
        return;
    }
    struct stat target
    {
    };
    const bool exists = ::stat(m_path.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
    {
        Fail(EISDIR);
        return;
    }
    if (exists && !S_ISREG(target.st_mode))
    {
        // Renaming over it would replace a FIFO, socket or device node with a plain file.
        m_error = "it is a FIFO, socket or device, not a regular file";
        return;
    }
    m_folder = FolderOf(m_path);
    m_name = BaseNameOf(m_path);
    m_replaces = exists;
    m_targetOwner = target.st_uid;
    m_targetGroup = target.st_gid;
    m_targetMode = target.st_mode & 07777;
    m_folderFd = ::open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
    {
        Fail(errno);
        return;
    }
    // A new file is made with the mode the umask (or the folder's default ACL) gives it; a
    // replacement stays private until it is complete and given the replaced file's owner and
    // mode (writing clears the set-id bits).
    const mode_t mode = exists ? 0600 : 0666;
    int error = gNamedOnly ? EOPNOTSUPP : OpenUnnamed(mode);
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)
        error = MakeTemporaryName(mode); // no unnamed files here
    else if (error == 0 && !exists)
        error = ApplyUmask(m_fd, m_folder);
    if (error != 0)
    {
        Fail(error);
        return;
    }
    m_buffer.SetFd(m_fd);
}

int AtomicFileWriter::OpenUnnamed(mode_t mode)
{
    m_fd = ::openat(m_folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (m_fd < 0)
        return errno;
    // It is given its name through /proc; where that is not mounted, a named file is used.
    if (::access(ProcPath(m_fd).c_str(), F_OK) == 0)
        return 0;
    CloseFile();
    return EOPNOTSUPP;
}

/// Without an open file, makes a new one under a fresh temporary name; with an unnamed one,
/// links it under such a name. Each name is guarded against signals before it exists.
int AtomicFileWriter::MakeTemporaryName(mode_t mode)
{
    const bool unnamed = m_fd >= 0;
    const std::string proc = unnamed ? ProcPath(m_fd) : std::string();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        const std::string name = TemporaryName();
        m_slot = SignalCleanup::Guard(m_folderFd, name);
        if (unnamed)
        {
            if (::linkat(AT_FDCWD, proc.c_str(), m_folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            {
                m_tempName = name;
                return 0;
            }
        }
        else
        {
            m_fd =
                ::openat(m_folderFd, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            if (m_fd >= 0)
            {
                m_tempName = name;
                return 0;
            }
        }
        const int error = errno;
        ReleaseSlot();
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

/// The replacement keeps the target's owner and group where the saver may set them (a user
/// may give a file to any group of theirs), then its mode, which chown may clear. The
/// set-user-id bit is kept only with the owner, the set-group-id bit only with both.
int AtomicFileWriter::TakeOver()
{
    if (::fchown(m_fd, m_targetOwner, m_targetGroup) != 0 &&
        ::fchown(m_fd, static_cast<uid_t>(-1), m_targetGroup) != 0)
    {
        // Neither carried over: the file stays the saver's, as the mode below allows for.
    }
    struct stat made
    {
    };
    if (::fstat(m_fd, &made) != 0)
        return errno;
    mode_t mode = m_targetMode;
    if (made.st_uid != m_targetOwner)
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (made.st_gid != m_targetGroup)
        mode &= ~static_cast<mode_t>(S_ISGID);
    return ::fchmod(m_fd, mode) == 0 ? 0 : errno;
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!m_committed)
        Discard();
}

int AtomicFileWriter::CloseFile()
{
    const int fd = m_fd;
    m_fd = -1;
    m_buffer.SetFd(-1);
    return fd < 0 || ::close(fd) == 0 ? 0 : errno;
}

bool AtomicFileWriter::ReleaseSlot()
{
    const bool ours = SignalCleanup::Release(m_slot);
    m_slot = -1;
    m_keepFolder = m_keepFolder || !ours;
    return ours;
}

void AtomicFileWriter::CloseFolder()
{
    if (m_folderFd >= 0 && !m_keepFolder)
        ::close(m_folderFd);
    m_folderFd = -1;
}

void AtomicFileWriter::Discard()
{
    CloseFile();
    if (!m_tempName.empty())
        ::unlinkat(m_folderFd, m_tempName.c_str(), 0);
    m_tempName.clear();
    ReleaseSlot();
    CloseFolder();
}

void AtomicFileWriter::Fail(int error)
{
    m_error = std::strerror(error);
    Discard();
}

/// Gives the complete unnamed file its name and closes it: the target's own when the target
/// is new (nothing to replace, so no moment with a third name), else a temporary name.
int AtomicFileWriter::LinkUnnamed()
{
    if (!m_replaces)
    {
        if (::linkat(AT_FDCWD, ProcPath(m_fd).c_str(), m_folderFd, m_name.c_str(),
                     AT_SYMLINK_FOLLOW) == 0)
        {
            const int error = CloseFile();
            if (error != 0)
                ::unlinkat(m_folderFd, m_name.c_str(), 0); // it was new: take it back
            return error;
        }
        if (errno != EEXIST)
            return errno;
        // It was made meanwhile: replace it like any other.
    }
    const int error = MakeTemporaryName(0);
    return error != 0 ? error : CloseFile();
}

bool AtomicFileWriter::Commit()
{
    if (m_fd < 0)
    {
        if (m_error.empty())
            m_error = std::strerror(EBADF);
        return false;
    }
    m_stream.flush();
    if (m_buffer.Error() != 0)
    {
        Fail(m_buffer.Error());
        return false;
    }
    if (!m_stream.good())
    {
        Fail(EIO);
        return false;
    }
    if (const int error = m_replaces ? TakeOver() : 0)
    {
        Fail(error);
        return false;
    }
    if (::fsync(m_fd) != 0)
    {
        Fail(errno);
        return false;
    }
    if (const int error = m_tempName.empty() ? LinkUnnamed() : CloseFile())
    {
        Fail(error);
        return false;
    }
    if (!m_tempName.empty())
    {
        if (::renameat(m_folderFd, m_tempName.c_str(), m_folderFd, m_name.c_str()) != 0)
        {
            const int error = errno;
            // A signal's handler removed the file while this process went on.
            Fail(ReleaseSlot() ? error : EINTR);
            return false;
        }
        m_tempName.clear();
        ReleaseSlot();
    }
    m_committed = true;
    // The new name lives in the folder: sync it too, or a crash may bring the old file back.
    const int folder = ::openat(m_folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    CloseFolder();
    return true;
}

void ForceNamedTemporaryFiles(bool named) { gNamedOnly = named; }
