/*
 * The constructor picks the real target, creates a uniquely named file beside it and opens the
 * stream there; callers write through Stream() and then call Commit, which flushes, syncs and
 * renames. Staying in the target's folder matters because rename cannot cross file systems. A
 * failing step leaves its reason in m_error, and the destructor removes whatever was not
 * committed.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string SystemError() { return std::strerror(errno); }

mode_t CurrentUmask()
{
    // The mask can only be read by setting it, so it is zero for a moment and then put back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& chosen) : m_path(chosen)
{
    if (chosen.empty())
    {
        m_error = "no file name";
        return;
    }
    // Renaming over a symbolic link would replace the link and leave the file it names
    // untouched; write next to that file and replace it instead.
    struct stat link
    {
    };
    if (::lstat(chosen.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    {
        if (char* resolved = ::realpath(chosen.c_str(), nullptr))
        {
            m_path = resolved;
            std::free(resolved);
        }
    }
    const std::string& path = m_path;
    struct stat target
    {
    };
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
    {
        m_error = "it is a folder";
        return;
    }
    std::vector<char> pattern(path.begin(), path.end());
    const char suffix[] = ".kestrel-XXXXXX";
    // `sizeof` counts the terminating zero, which mkstemp needs; mkstemp then writes the chosen
    // name into `pattern`.
    pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
    {
        m_error = SystemError();
        return;
    }
    // mkstemp makes the file private; give it the target's mode, or a new file's usual one.
    const mode_t mode =
        ::stat(path.c_str(), &target) == 0 ? (target.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd, mode);
    ::close(fd);
    // Stays empty until the file exists, so the destructor has nothing to unlink after an earlier
    // failure.
    m_tempPath = pattern.data();
    m_stream.open(m_tempPath, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!m_stream.is_open())
    {
        m_error = SystemError();
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_stream.is_open())
        m_stream.close();
    if (!m_committed && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

bool AtomicFileWriter::Commit()
{
    if (!m_stream.is_open())
    {
        if (m_error.empty())
            m_error = "the file is not open";
        return false;
    }
    m_stream.flush();
    const bool written = m_stream.good();
    // Closing can fail on its own, so the state is tested both before and after it.
    m_stream.close();
    if (!written || m_stream.fail())
    {
        m_error = "writing failed (is the disk full?)";
        return false;
    }
    // The stream exposes no descriptor, so the file is reopened for fsync. Syncing before the
    // rename keeps a crash from leaving the target's name on data that never reached the disk.
    const int fd = ::open(m_tempPath.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
    {
        m_error = SystemError();
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
    {
        m_error = SystemError();
        return false;
    }
    m_committed = true;
    return true;
}
