/*
 * Exports one project as XML, or checks that several would export, and turns each outcome into an
 * exit status. Both commands load a project, report what the export would omit, and then test
 * whether it can be exported at all. WithinMemory wraps that work so that running out of memory
 * becomes an ordinary failure. Omissions are warnings, which fail a project under --strict alone.
 */
#include "CliCommands.h"

#include "CliProject.h"
#include "CliReport.h"
#include "files/FileCommands.h"
#include "files/XmlExport.h"
#include "model/Node.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

namespace
{
// Compared with the whole output operand, so "-" means standard output while "./-" names a file.
const char kStandardOutput[] = "-";

/// Runs `command` on `project`; memory that runs out on the way fails that project alone, in a
/// message that names it.
template <class Command> int WithinMemory(const CliProject& project, const Command& command)
{
    try
    {
        return command();
    }
    catch (const std::bad_alloc&)
    {
        // bad_alloc carries no system error text, so the wording for ENOMEM is supplied here.
        ReportFileError(project.Name(), std::string("memory ran out: ") + std::strerror(ENOMEM));
        return kCliFailure;
    }
}

/// Says that --strict failed a project whose warnings came before.
void ReportStrictFailure(const CliProject& project, const char* failure)
{
    ReportNote(project.Name(),
               std::string(failure) + ": warnings are treated as errors (--strict)");
}

int ExportToStandardOutput(CliProject& project, bool verbose)
{
    // The whole check runs before the first byte is written.
    errno = 0;
    const ExportCheck check = WriteTreeXml(std::cout, project.Graph());
    if (check.head == nullptr)
    {
        project.ReportExportProblems(check.error);
        return kCliFailure;
    }
    // Success is reported after this call, so a failure to finish the output is never followed by
    // "exported".
    if (!FinishStandardOutput())
        return kCliFailure;
    if (verbose)
        ReportDone(project.Name(), "exported to standard output");
    return kCliSuccess;
}

int ExportToFile(CliProject& project, const std::string& output, bool verbose)
{
    const ExportResult result = ExportProjectFile(output, project.Graph());
    // A refusal concerns the project and is reported under its name; the failure below concerns
    // the output file and is reported under the file's name.
    if (result.refused)
    {
        project.ReportExportProblems(result.error);
        return kCliFailure;
    }
    if (!result.ok)
    {
        ReportFileError(output, "cannot write the export: " + result.error);
        return kCliFailure;
    }
    if (verbose)
        ReportDone(project.Name(), "exported to " + output);
    return kCliSuccess;
}

int Check(CliProject& project, const ReportOptions& options)
{
    if (!project.Load())
        return kCliFailure;
    // Comes before the export check so that a project that is refused still has its omissions
    // listed.
    const std::size_t warnings = project.ReportExportOmissions();
    const ExportCheck check = CheckExportable(project.Graph());
    if (check.head == nullptr)
    {
        project.ReportExportProblems(check.error);
        return kCliFailure;
    }
    if (options.strict && warnings > 0)
    {
        ReportStrictFailure(project, "fails the check");
        return kCliFailure;
    }
    if (options.verbose)
        ReportDone(project.Name(), "loads and would export");
    return kCliSuccess;
}
} // namespace

int ExportCommand(const std::string& projectOperand, const std::string& output,
                  const ReportOptions& options)
{
    // Built outside WithinMemory, whose handler needs the project's name after the work has
    // failed.
    CliProject project(projectOperand);
    return WithinMemory(project,
                        [&]
                        {
                            // The lambda's return type is deduced, so each return must have the
                            // same type; int{} matches the int of the two export helpers.
                            if (!project.Load())
                                return int{kCliFailure};
                            const std::size_t warnings = project.ReportExportOmissions();
                            if (options.strict && warnings > 0)
                            {
                                // Nothing is written; the errors are told as well.
                                const ExportCheck check = CheckExportable(project.Graph());
                                // The strict failure is already certain; this check only adds the
                                // reasons the export would be refused anyway.
                                if (check.head == nullptr)
                                    project.ReportExportProblems(check.error);
                                ReportStrictFailure(project, "not exported");
                                return int{kCliFailure};
                            }
                            return output == kStandardOutput
                                       ? ExportToStandardOutput(project, options.verbose)
                                       : ExportToFile(project, output, options.verbose);
                        });
}

int CheckCommand(const std::vector<std::string>& projectOperands, const ReportOptions& options)
{
    int status = kCliSuccess;
    for (const std::string& operand : projectOperands)
    {
        // One at a time: each project's graph is freed before the next is read.
        CliProject project(operand);
        // A failure is remembered and the loop goes on: with good, bad, good all three are checked
        // and the status is kCliFailure. An empty list gives kCliSuccess.
        if (WithinMemory(project, [&] { return Check(project, options); }) != kCliSuccess)
            status = kCliFailure;
    }
    return status;
}

int UsageError(const std::string& problem)
{
    // Prints the problem and a hint, then returns kCliUsage so that a caller can return this
    // call's result directly.
    ReportProgramError(problem);
    ReportProgramNote(std::string("try '") + kProgramName + " --help' for more information");
    return kCliUsage;
}
