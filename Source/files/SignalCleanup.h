// Named temporary files that no signal ending the process may leave behind (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT and the others whose default is to end it): a handler removes the registered
// ones and then lets the signal end the process as it would have without it. And SIGXFSZ, which
// a write past the file size limit raises, held off while a file is written, so that the write
// fails with EFBIG and says so instead of ending the process without a word.
#ifndef KESTREL_SIGNALCLEANUP_H
#define KESTREL_SIGNALCLEANUP_H

#include <string>

namespace SignalCleanup
{
/// Registers the file `name` in the folder open as `folderFd` (which must stay open until
/// Release) for removal should one of the signals end the process, and installs the handler
/// on first use. Call it before the file is created. Returns the slot, or -1 when all slots
/// are in use or the name is too long (the file is then written unguarded).
int Guard(int folderFd, const std::string& name);

/// Gives the slot up once its file is gone or renamed. Returns false when the handler has
/// already taken it (a signal arrived): the file is then removed, and the folder descriptor
/// must stay open for the handler.
bool Release(int slot);

/// While one lives, SIGXFSZ is ignored unless a handler of the program's own is set for it;
/// the last one to go puts back what was there. For the thread that writes files.
class FileSizeSignalIgnored
{
public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};
} // namespace SignalCleanup

#endif
