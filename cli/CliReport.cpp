#include "CliReport.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace
{
bool gReportingFailed = false;

/// Writes one line to standard error in a single write where it can, so that the lines of
/// processes sharing the stream do not interleave. A line break inside stays out: file names
/// and messages may hold one.
void WriteLine(std::string line)
{
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    line += '\n';
    std::size_t written = 0;
    while (written < line.size())
    {
        const ssize_t count = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            gReportingFailed = true;
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

std::string Place(const TextPosition& position)
{
    return std::to_string(position.line) + ":" + std::to_string(position.column);
}
} // namespace

void ReportErrorAt(const std::string& file, const TextPosition& position,
                   const std::string& message)
{
    WriteLine(file + ":" + Place(position) + ": error: " + message);
}

void ReportFileError(const std::string& file, const std::string& message)
{
    WriteLine(file + ": error: " + message);
}

void ReportNote(const std::string& file, const std::string& message)
{
    WriteLine(file + ": note: " + message);
}

void ReportDone(const std::string& file, const std::string& message)
{
    WriteLine(file + ": " + message);
}

void ReportProgramError(const std::string& message)
{
    WriteLine(std::string(kProgramName) + ": error: " + message);
}

void ReportProgramNote(const std::string& message)
{
    WriteLine(std::string(kProgramName) + ": note: " + message);
}

bool ReportingFailed() { return gReportingFailed; }

bool FinishStandardOutput()
{
    std::cout.flush();
    if (std::cout)
        return true;
    const int error = errno;
    ReportProgramError(std::string("cannot write to standard output: ") +
                       (error != 0 ? std::strerror(error) : "writing failed"));
    return false;
}
