// Writes a file through a temporary file in the same folder that replaces the target only
// once everything was written, so a failed write never truncates or half-writes the target.
// The temporary file has no name until it is complete where the file system allows that
// (O_TMPFILE), so nothing is left behind whatever ends the process; elsewhere it has a name
// that the signals which end a process (SIGINT, SIGTERM, SIGHUP, SIGQUIT...) remove before they
// end it. A write past the file size limit fails with EFBIG instead of raising SIGXFSZ.
#ifndef KESTREL_ATOMICFILE_H
#define KESTREL_ATOMICFILE_H

#include "files/SignalCleanup.h"

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <sys/types.h>

/// An output buffer over a file descriptor that remembers why a write failed.
class FdStreamBuf : public std::streambuf
{
public:
    FdStreamBuf();
    void SetFd(int fd) { m_fd = fd; }
    /// errno of the first failed write, or 0.
    int Error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;

private:
    bool WriteOut(const char* data, std::size_t count);

    std::vector<char> m_buffer;
    int m_fd = -1;
    int m_error = 0;
};

class AtomicFileWriter
{
public:
    /// `path` may name a symbolic link: the file it leads to is replaced, and created when it
    /// does not exist yet; the link stays.
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter(); ///< removes the temporary file unless Commit succeeded
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// False when the temporary file could not be created; `Error()` says why.
    bool IsOpen() const { return m_fd >= 0; }
    std::ostream& Stream() { return m_stream; }

    /// Flushes and syncs the temporary file, renames it over the target and syncs the folder.
    /// On failure the temporary file is already gone when it returns.
    bool Commit();
    /// The system's reason for the failure (strerror of the call that failed).
    const std::string& Error() const { return m_error; }
    /// The file that is (or was) replaced: the given path with its links followed.
    const std::string& Target() const { return m_path; }

private:
    int OpenUnnamed(mode_t mode);
    int MakeTemporaryName(mode_t mode);
    int TakeOver();
    int LinkUnnamed();
    int CloseFile();
    bool ReleaseSlot();
    void CloseFolder();
    void Fail(int error);
    void Discard();

    SignalCleanup::FileSizeSignalIgnored m_fileSizeSignal;
    std::string m_path;
    std::string m_folder;
    std::string m_name;     ///< the target's name in its folder
    std::string m_tempName; ///< the temporary file's name while it has one
    int m_folderFd = -1;
    int m_fd = -1;
    int m_slot = -1; ///< its guard against signals while it has a name
    bool m_replaces = false;
    uid_t m_targetOwner = 0; ///< the replaced file's owner, group and mode
    gid_t m_targetGroup = 0;
    mode_t m_targetMode = 0;
    bool m_keepFolder = false; ///< a signal handler still holds the folder descriptor
    FdStreamBuf m_buffer;
    std::ostream m_stream;
    std::string m_error;
    bool m_committed = false;
};

/// Makes every later writer use a named temporary file, as on file systems that have no
/// unnamed ones (for the tests of that path).
void ForceNamedTemporaryFiles(bool named);

#endif
