#include "files/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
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

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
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
    // A short name of fixed length: a target whose name is as long as the file system allows
    // can still be saved.
    std::string pattern = m_folder + "/.kestrel-XXXXXX";
    m_fd = ::mkostemp(&pattern[0], O_CLOEXEC);
    if (m_fd < 0)
    {
        Fail(errno);
        return;
    }
    m_tempPath = pattern;
    m_buffer.SetFd(m_fd);
    if (exists)
    {
        // The replacement keeps the target's owner and group where the saver may set them (a
        // user may give a file to any group of theirs), then its mode, which chown may clear.
        // Where neither is allowed the replacement keeps the saver's own.
        static_cast<void>(::fchown(m_fd, target.st_uid, target.st_gid) == 0 ||
                          ::fchown(m_fd, static_cast<uid_t>(-1), target.st_gid) == 0);
        ::fchmod(m_fd, target.st_mode & 07777);
    }
    else
    {
        // mkostemp makes the file private; give it a new file's usual mode.
        ::fchmod(m_fd, 0666 & ~CurrentUmask());
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!m_committed)
        Discard();
}

void AtomicFileWriter::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.SetFd(-1);
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

void AtomicFileWriter::Fail(int error)
{
    m_error = std::strerror(error);
    Discard();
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
    if (::fsync(m_fd) != 0)
    {
        Fail(errno);
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    m_buffer.SetFd(-1);
    if (::close(fd) != 0)
    {
        Fail(errno);
        return false;
    }
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
    {
        Fail(errno);
        return false;
    }
    m_committed = true;
    m_tempPath.clear();
    // The rename lives in the folder: sync it too, or a crash may bring the old file back.
    const int folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
