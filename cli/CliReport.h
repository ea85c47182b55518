// What kestrel-cli writes: messages on standard error, one line each, starting with the name of
// the file concerned or with "kestrel-cli:", and the checked writes to standard output.
//   FILE:LINE:COLUMN: error: MESSAGE   a problem at a place in a project (1:1: the whole file)
//   FILE:LINE:COLUMN: warning: MESSAGE what the export leaves out of a project
//   FILE: error: MESSAGE               a file that could not be read or written at all
//   FILE: note: MESSAGE                more about the lines before
//   FILE: MESSAGE                      what --verbose says succeeded
//   kestrel-cli: error: MESSAGE        a problem of no file: standard output, memory, usage
// They go through the diagnostics writer, which gives them in the format asked for.
#ifndef KESTREL_CLIREPORT_H
#define KESTREL_CLIREPORT_H

#include "text/TextPosition.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char kProgramName[] = "kestrel-cli";
/// How messages name standard input.
inline constexpr char kStandardInputName[] = "<stdin>";

/// `rule` names the kind of problem for logs that group them; `tag` the node it is about.
void ReportErrorAt(const std::string& file, const TextPosition& position,
                   const std::string& message, const std::string& rule = {},
                   std::optional<std::uint32_t> tag = std::nullopt);
void ReportWarningAt(const std::string& file, const TextPosition& position,
                     const std::string& message, const std::string& rule,
                     std::optional<std::uint32_t> tag);
void ReportFileError(const std::string& file, const std::string& message);
void ReportNote(const std::string& file, const std::string& message);
void ReportDone(const std::string& file, const std::string& message);
void ReportProgramError(const std::string& message);
void ReportProgramNote(const std::string& message);

/// Flushes std::cout; when some of what was written to it is lost, reports why and returns
/// false. Call it with errno cleared before the writes.
bool FinishStandardOutput();

#endif
