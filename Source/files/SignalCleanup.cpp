#include "files/SignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
/// Writes that may be under way at once; the editor and the command line have one.
constexpr int kSlots = 16;
/// Room for a temporary file's name: short names of fixed length are all that are guarded.
constexpr std::size_t kNameRoom = 64;

/// A slot moves Free -> Filling -> Guarded -> Free for its owner, or Guarded -> Taken ->
/// Removed when the handler removes its file. Only the owner reads or writes the rest of a
/// slot outside Guarded, and only the one that moved it out of Guarded afterwards.
enum SlotState : int
{
    kFree,
    kFilling,
    kGuarded,
    kTaken,
    kRemoved,
};

struct Slot
{
    std::atomic<int> state{kFree};
    pid_t owner = 0; ///< a child made by fork inherits the slots but not the files
    int folderFd = -1;
    char name[kNameRoom] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

Slot gSlots[kSlots];

/// Every signal whose default is to end the process and that a program may be sent or raise
/// while it writes; the faults (SIGSEGV and the like) are left to whatever reports them.
constexpr int kSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                            SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE};
constexpr int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);
/// What each signal did before the handler was installed; written before it is installed.
struct sigaction gPrevious[kSignalCount];

bool IsFunction(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) != 0 ||
           (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

/// Async-signal-safe: atomics, getpid and unlinkat only.
void RemoveGuardedFiles()
{
    const pid_t self = ::getpid();
    for (Slot& slot : gSlots)
    {
        int guarded = kGuarded;
        if (!slot.state.compare_exchange_strong(guarded, kTaken))
            continue;
        if (slot.owner != self)
        {
            slot.state.store(kGuarded);
            continue;
        }
        ::unlinkat(slot.folderFd, slot.name, 0);
        slot.state.store(kRemoved);
    }
}

void OnSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    RemoveGuardedFiles();
    int index = 0;
    while (index + 1 < kSignalCount && kSignals[index] != signal)
        ++index;
    const struct sigaction& previous = gPrevious[index];
    if ((previous.sa_flags & SA_SIGINFO) != 0)
        previous.sa_sigaction(signal, info, context);
    else if (IsFunction(previous))
        previous.sa_handler(signal);
    else
    {
        // End the process as the signal would have without this handler.
        struct sigaction fallback
        {
        };
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signal, &fallback, nullptr);
        ::raise(signal);
        sigset_t pending;
        sigemptyset(&pending);
        sigaddset(&pending, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &pending, nullptr);
    }
    errno = savedErrno;
}

void Install()
{
    for (int i = 0; i < kSignalCount; ++i)
    {
        struct sigaction current
        {
        };
        if (::sigaction(kSignals[i], nullptr, &current) != 0)
            continue;
        // An ignored signal ends nothing: it stays ignored.
        if (!IsFunction(current) && current.sa_handler == SIG_IGN)
            continue;
        gPrevious[i] = current;
        struct sigaction mine
        {
        };
        mine.sa_sigaction = OnSignal;
        // A handler that was there before keeps its choice of restarted calls.
        mine.sa_flags =
            SA_SIGINFO | (IsFunction(current) ? current.sa_flags & SA_RESTART : SA_RESTART);
        sigemptyset(&mine.sa_mask);
        for (const int signal : kSignals)
            sigaddset(&mine.sa_mask, signal);
        ::sigaction(kSignals[i], &mine, nullptr);
    }
}
} // namespace

namespace SignalCleanup
{
int Guard(int folderFd, const std::string& name)
{
    // Installed once, on first use (a guarded static: std::call_once would need the dynamic
    // linker's thread-local storage in the command line's dependencies).
    static const bool installed = (Install(), true);
    static_cast<void>(installed);
    if (name.size() >= kNameRoom)
        return -1;
    for (int i = 0; i < kSlots; ++i)
    {
        Slot& slot = gSlots[i];
        int free = kFree;
        if (!slot.state.compare_exchange_strong(free, kFilling))
            continue;
        slot.owner = ::getpid();
        slot.folderFd = folderFd;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.state.store(kGuarded);
        return i;
    }
    return -1;
}

namespace
{
int gFileSizeHolds = 0;
bool gFileSizeIgnoredByUs = false;
} // namespace

FileSizeSignalIgnored::FileSizeSignalIgnored()
{
    if (gFileSizeHolds++ > 0)
        return;
    struct sigaction current
    {
    };
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || IsFunction(current) ||
        current.sa_handler == SIG_IGN)
        return;
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    gFileSizeIgnoredByUs = ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
}

FileSizeSignalIgnored::~FileSizeSignalIgnored()
{
    if (--gFileSizeHolds > 0 || !gFileSizeIgnoredByUs)
        return;
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGXFSZ, &fallback, nullptr);
    gFileSizeIgnoredByUs = false;
}

bool Release(int index)
{
    if (index < 0 || index >= kSlots)
        return true;
    Slot& slot = gSlots[index];
    int guarded = kGuarded;
    if (slot.state.compare_exchange_strong(guarded, kFree))
        return true;
    // The handler took it; once it is done (and its process lives on) the slot is free again.
    int removed = kRemoved;
    slot.state.compare_exchange_strong(removed, kFree);
    return false;
}
} // namespace SignalCleanup
