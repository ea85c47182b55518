/*
 * Starts a program with posix_spawn, feeds its standard input, gathers its output and blocks the
 * caller until it has ended. RunProcess prepares the arguments, environment, pipes and file
 * actions, gives the parent's pipe ends to Exchange, and reaps the child last. A stream that has
 * no pipe keeps the descriptor -1, which both functions take as absent. SIGPIPE is ignored from
 * before the spawn until Exchange returns, and that setting belongs to the whole process.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The compared lengths include the equals sign, so a variable whose name merely begins with
// DISPLAY is kept.
bool IsDisplayVariable(const char* entry)
{
    return std::strncmp(entry, "DISPLAY=", 8) == 0 ||
           std::strncmp(entry, "WAYLAND_DISPLAY=", 16) == 0;
}

/// Feeds the input pipe and reads both output pipes until all are closed; doing one at a time
/// could block the child.
void Exchange(int inFd, int outFd, int errFd, const ProcessOptions& options, std::string& out,
              std::string& err)
{
    // poll skips an entry whose descriptor is negative and clears its revents, so setting fd to -1
    // retires a pipe. Entries 0 and 1 must keep the order of sinks.
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    std::string* sinks[2] = {&out, &err};
    std::size_t fed = 0; // bytes of the whole input written
    const std::size_t inputSize = options.stdinText.size() * options.stdinRepeat;
    // Closing at once gives the child end of file, and keeps an empty text away from the modulo
    // below.
    if (inFd >= 0 && inputSize == 0)
    {
        ::close(inFd);
        fds[2].fd = -1;
    }
    int open = 0;
    for (const pollfd& fd : fds)
        open += fd.fd >= 0 ? 1 : 0;
    char buffer[65536];
    while (open > 0)
    {
        if (::poll(fds, 3, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i)
        {
            // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and the
            // read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0)
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
            {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0)
        {
            const std::string& text = options.stdinText;
            // Each write stops at the end of one copy of the text, so fed cannot pass inputSize.
            // With "abc" twice and fed at 4, at is 1, "bc" is offered, and fed reaches 6.
            const std::size_t at = fed % text.size();
            const ssize_t put = ::write(fds[2].fd, text.data() + at, text.size() - at);
            if (put > 0)
                fed += static_cast<std::size_t>(put);
            // The child may stop reading before the end (and close the pipe by exiting).
            if (fed == inputSize || (put < 0 && errno != EINTR && errno != EAGAIN))
            {
                ::close(fds[2].fd);
                fds[2].fd = -1;
                --open;
            }
        }
    }
}
} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    // These pointers borrow from argv, which must hold at least the program's path.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!IsDisplayVariable(*entry))
            env.push_back(*entry);
    env.push_back(nullptr);

    const bool collectOut = options.stdoutFile.empty() && !options.stdoutClosed;
    const bool collectErr = options.stderrFile.empty();
    const bool feedIn = options.stdinFile.empty();
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Without O_CLOEXEC the child would inherit the write end of its own input and never see it
    // end.
    if ((feedIn && ::pipe2(inPipe, O_CLOEXEC) != 0) ||
        (collectOut && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (collectErr && ::pipe2(errPipe, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe failed");
    // A blocking write could stall here while the child waits for its output to be read.
    if (feedIn)
    {
        ::fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
        // Large inputs pass in fewer, larger pieces (the size is a request; any will do).
        ::fcntl(inPipe[1], F_SETPIPE_SZ, 1 << 20);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (feedIn)
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.stdinFile.c_str(),
                                         O_RDONLY, 0);
    // If stdoutClosed and stdoutFile are both set, closing wins and the file is not touched.
    if (collectOut)
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    else if (options.stdoutClosed)
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdoutFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (collectErr)
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child stops reading standard input when it has seen enough; its writes must not
    // end this process.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so the child's SIGPIPE is set back to its
    // default.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignoring = {};
    ignoring.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    ::sigaction(SIGPIPE, &ignoring, &previous);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // A write end left open here would keep Exchange from ever reading end of file.
    for (const int fd : {inPipe[0], outPipe[1], errPipe[1]})
        if (fd >= 0)
            ::close(fd);
    if (spawned != 0)
    {
        for (const int fd : {inPipe[1], outPipe[0], errPipe[0]})
            if (fd >= 0)
                ::close(fd);
        ::sigaction(SIGPIPE, &previous, nullptr);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }

    ProcessResult result;
    // Reading comes before waiting, since a child blocked on a full pipe would never exit.
    Exchange(inPipe[1], outPipe[0], errPipe[0], options, result.out, result.err);
    ::sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
