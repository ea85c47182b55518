/*
 * Forks a child that runs the body and sends its result through a pipe, while the parent reads
 * until end of file or the deadline and then reaps the child.
 */
#include "Deadline.h"

#include <chrono>
#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<std::string> RunWithDeadline(const std::function<std::string()>& body, double seconds)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0)
    {
        ::close(channel[0]);
        const std::string result = body();
        std::size_t sent = 0;
        while (sent < result.size())
        {
            const ssize_t written = ::write(channel[1], result.data() + sent, result.size() - sent);
            if (written <= 0)
                break;
            sent += static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    std::string result;
    bool finished = false;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd wait{channel[0], POLLIN, 0};
        // A timeout or an interrupted wait goes back to the top, where the time left is worked out
        // anew and ends the loop once used up.
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::read(channel[0], chunk, sizeof chunk);
        if (got <= 0)
        {
            // Zero bytes mean end of file: the child has finished or died, which closed its end of
            // the pipe.
            finished = got == 0;
            break;
        }
        result.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    // Without the kill, waitpid would block on a body that never returns.
    if (!finished)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that died also ends the pipe, perhaps after part of its result, so its exit status
    // has to be looked at too.
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}
