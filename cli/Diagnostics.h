// Every message kestrel-cli has for the user, in the form asked for: lines as GNU tools write
// them, one JSON object a line, or one SARIF 2.1.0 log for the whole run. Each command reports
// through here, so that all of them speak every format.
#ifndef KESTREL_DIAGNOSTICS_H
#define KESTREL_DIAGNOSTICS_H

#include "text/TextPosition.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DiagnosticsFormat
{
    Gnu,   ///< FILE:LINE:COLUMN: SEVERITY: MESSAGE
    Json,  ///< {"file": ..., "line": ..., "column": ..., "severity": ..., "message": ...}
    Sarif, ///< one log, written when the run ends
};

enum class Severity
{
    Error,
    Warning,
    Note,
    Done, ///< what --verbose says succeeded
};

struct Diagnostic
{
    Severity severity = Severity::Error;
    /// The file it is about (its name as given, which may be empty); none for a problem of the
    /// program (usage, standard output).
    std::optional<std::string> file;
    std::optional<TextPosition> position; ///< none for the file as a whole
    std::string message;
    std::optional<std::uint32_t> tag; ///< the node it is about
    /// What kind of problem it is, as a short name ("no-parent"), for logs that group them.
    std::string rule;
};

/// The form of every message from now on; Gnu until told.
void SetDiagnosticsFormat(DiagnosticsFormat format);
/// The unit of the columns that messages give; SARIF counts characters whatever is asked.
void SetDiagnosticsColumnUnit(ColumnUnit unit);
ColumnUnit DiagnosticsColumnUnit();

void Report(const Diagnostic& diagnostic);

/// Writes what is kept for the end of the run (the SARIF log); `succeeded` says whether the run
/// did what it was asked.
void FinishDiagnostics(bool succeeded);

/// Whether some message could not be written to standard error. Nobody has been told, so the
/// exit status must say it.
bool ReportingFailed();

/// Writes all of `bytes` to `fd`, going on after interruptions; false (errno set) when it could
/// not.
bool WriteWhole(int fd, std::string_view bytes);

/// `text` with the controls that reorder the text shown around them (U+202A to U+202E and
/// U+2066 to U+2069) written as \xNN for each byte, as messages write C0 controls.
std::string WithoutBidiControls(const std::string& text);

#endif
