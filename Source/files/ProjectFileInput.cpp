// Opens a project file without blocking, refuses what is not a regular file of a loadable
// size, and hands its text to the parser.
#include "files/ProjectReader.h"

#include "files/ProjectLoad.h"
#include "files/ProjectText.h"
#include "files/ScratchMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

using ProjectLoading::NotRead;
using ProjectLoading::ParseAndLoad;
using ProjectLoading::ProjectText;
using ProjectLoading::ScratchBuffer;
using ProjectLoading::Unreadable;

namespace
{
/// Files up to this size are read whole before they are parsed (in some milliseconds).
constexpr std::uint64_t kReadWholeBytes = std::uint64_t{64} << 20;

/// What a file that is not a regular file is, for the user.
const char* KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "it is a named pipe (FIFO), not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    return "it is not a regular file";
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};
} // namespace

ProjectLoadResult LoadProjectFile(const std::string& path, NodeGraph& graph, ProjectSourceMap* map)
{
    // Only a regular file is read. Anything else could block the open (a FIFO without a
    // writer) or never end (a device): it is refused from its status, before it is opened,
    // and once more after the non-blocking open in case it was swapped in between.
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return NotRead(std::string("the file cannot be opened: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Unreadable(KindOf(info.st_mode));
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return NotRead(std::string("the file cannot be opened: ") + std::strerror(errno));
    if (::fstat(file.Get(), &info) != 0)
        return Unreadable(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Unreadable(KindOf(info.st_mode));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > kMaxProjectFileBytes)
        return NotRead("the file is too large to load (" + std::to_string(size) +
                       " bytes; a project file may have at most " +
                       std::to_string(kMaxProjectFileBytes) + " bytes)");
    // Not zeroed, so the pages are touched only as the parser reaches them; and taken like the
    // parse's other scratch memory, so that it goes back to the system as soon as it is freed.
    const ScratchBuffer buffer(static_cast<std::size_t>(size) + 1);
    ProjectText text(buffer.Get(), static_cast<std::size_t>(size), file.Get());
    // Reading as the parser goes costs a test per byte; a file that reads quickly anyway is
    // read whole first and parsed at full speed.
    if (size <= kReadWholeBytes)
        text.ReadAll();
    return ParseAndLoad(text, static_cast<std::size_t>(size), graph, map);
}

bool CanOpenProjectFile(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // Not opened at all: LoadProjectFile refuses it and says what it is.
    if (!S_ISREG(info.st_mode))
        return true;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return file.Get() >= 0;
}
