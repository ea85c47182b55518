/*
 * Builds a Diagnostic for each kind of message and passes it to Report, which picks the format. A
 * diagnostic without a file speaks for the program itself, and one without a position concerns no
 * place in a text. FinishStandardOutput uses the same route to report lost output.
 */
#include "CliReport.h"

#include "Diagnostics.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

namespace
{
void ReportOf(Severity severity, std::optional<std::string> file,
              std::optional<TextPosition> position, const std::string& message,
              const std::string& rule = {}, std::optional<std::uint32_t> tag = std::nullopt)
{
    Report(Diagnostic{severity, std::move(file), position, message, tag, rule});
}
} // namespace

void ReportErrorAt(const std::string& file, const TextPosition& position,
                   const std::string& message, const std::string& rule,
                   std::optional<std::uint32_t> tag)
{
    ReportOf(Severity::Error, file, position, message, rule, tag);
}

void ReportWarningAt(const std::string& file, const TextPosition& position,
                     const std::string& message, const std::string& rule,
                     std::optional<std::uint32_t> tag)
{
    ReportOf(Severity::Warning, file, position, message, rule, tag);
}

void ReportFileError(const std::string& file, const std::string& message)
{
    // "file" is also a rule id in the SARIF rule list, so these errors become results filed under
    // it.
    ReportOf(Severity::Error, file, std::nullopt, message, "file");
}

void ReportNote(const std::string& file, const std::string& message)
{
    ReportOf(Severity::Note, file, std::nullopt, message);
}

void ReportDone(const std::string& file, const std::string& message)
{
    ReportOf(Severity::Done, file, std::nullopt, message);
}

void ReportProgramError(const std::string& message)
{
    ReportOf(Severity::Error, std::nullopt, std::nullopt, message);
}

void ReportProgramNote(const std::string& message)
{
    ReportOf(Severity::Note, std::nullopt, std::nullopt, message);
}

bool FinishStandardOutput()
{
    std::cout.flush();
    // A failed stream stays failed, so one test after the flush covers the earlier writes too.
    if (std::cout)
        return true;
    // Copied before the message is built, since library calls made on the way may change errno.
    // Zero means no system reason is known.
    const int error = errno;
    ReportProgramError(std::string("cannot write to standard output: ") +
                       (error != 0 ? std::strerror(error) : "writing failed"));
    return false;
}
