// The commands of kestrel-cli. Each reads projects as the editor's File > Open does ("-" is
// standard input), exports as its File > Export As does, reports every problem to standard
// error and returns the exit status.
#ifndef KESTREL_CLICOMMANDS_H
#define KESTREL_CLICOMMANDS_H

#include <string>
#include <vector>

/// Exit statuses.
enum CliStatus
{
    kCliSuccess = 0,
    kCliFailure = 1, ///< a project was refused or a file could not be read or written
    kCliUsage = 2
};

/// How check and export report.
struct ReportOptions
{
    bool verbose = false; ///< also report what succeeded
    bool strict = false;  ///< a warning fails the project, as an error does
};

/// Reports a usage error with a pointer to --help; returns kCliUsage.
int UsageError(const std::string& problem);

/// Writes the XML export of `project` to `output`, or to standard output when `output` is
/// "-". A refused or failed export leaves `output` as it was. Warns about every node the export
/// leaves out; with `strict`, that refuses the export.
int ExportCommand(const std::string& project, const std::string& output,
                  const ReportOptions& options);

/// Tells for each project whether it loads and whether it would export, with a warning for
/// every node the export would leave out. Only problems are reported unless `verbose`.
int CheckCommand(const std::vector<std::string>& projects, const ReportOptions& options);

#endif
