// What kestrel-cli writes: messages on standard error, one line each, starting with the name of
// the file concerned or with "kestrel-cli:", and the checked writes to standard output.
//   FILE:LINE:COLUMN: error: MESSAGE   a problem at a place in a project (1:1: the whole file)
//   FILE: error: MESSAGE               a file that could not be read or written at all
//   FILE: note: MESSAGE                more about the lines before
//   FILE: MESSAGE                      what --verbose says succeeded
//   kestrel-cli: error: MESSAGE        a problem of no file: standard output, memory, usage
#ifndef KESTREL_CLIREPORT_H
#define KESTREL_CLIREPORT_H

#include "text/TextPosition.h"

#include <string>
#include <string_view>

inline constexpr char kProgramName[] = "kestrel-cli";
/// How messages name standard input.
inline constexpr char kStandardInputName[] = "<stdin>";

void ReportErrorAt(const std::string& file, const TextPosition& position,
                   const std::string& message);
void ReportFileError(const std::string& file, const std::string& message);
void ReportNote(const std::string& file, const std::string& message);
void ReportDone(const std::string& file, const std::string& message);
void ReportProgramError(const std::string& message);
void ReportProgramNote(const std::string& message);

/// Whether some message could not be written to standard error. Nobody has been told, so the
/// exit status must say it.
bool ReportingFailed();

/// Flushes std::cout; when some of what was written to it is lost, reports why and returns
/// false. Call it with errno cleared before the writes.
bool FinishStandardOutput();

#endif
