// Named temporary files that SIGINT, SIGTERM or SIGHUP must not leave behind: a handler removes
// the registered ones and then lets the signal end the process as it would have without it.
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
} // namespace SignalCleanup

#endif
