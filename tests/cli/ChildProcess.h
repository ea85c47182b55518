// Runs a program as a child process and collects what it wrote, for the command-line tests.
#ifndef KESTREL_CHILDPROCESS_H
#define KESTREL_CHILDPROCESS_H

#include <cstddef>
#include <string>
#include <vector>

struct ProcessResult
{
    int status = -1; ///< the exit status, or -1 when the process did not exit normally
    std::string out; ///< standard output (empty when it went to a file)
    std::string err; ///< standard error
};

struct ProcessOptions
{
    /// When set, standard output goes to this file instead of being collected.
    std::string stdoutFile;
    /// Standard output closed in the child (as by the shell's ">&-").
    bool stdoutClosed = false;
    /// When set, standard error goes to this file instead of being collected.
    std::string stderrFile;
    /// When set, standard input is this file; otherwise it is a pipe that is given
    /// `stdinText`, `stdinRepeat` times over, and then closed.
    std::string stdinFile;
    std::string stdinText;
    std::size_t stdinRepeat = 1;
};

/// Runs `argv` (argv[0] is the program's path) with the environment of the tests minus
/// DISPLAY and WAYLAND_DISPLAY, so the child can reach no display server.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

#endif
