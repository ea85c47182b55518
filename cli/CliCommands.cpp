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
        ReportFileError(project.Name(), std::string("memory ran out: ") + std::strerror(ENOMEM));
        return kCliFailure;
    }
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
    if (!FinishStandardOutput())
        return kCliFailure;
    if (verbose)
        ReportDone(project.Name(), "exported to standard output");
    return kCliSuccess;
}

int ExportToFile(CliProject& project, const std::string& output, bool verbose)
{
    const ExportResult result = ExportProjectFile(output, project.Graph());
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

int Check(CliProject& project, bool verbose)
{
    if (!project.Load())
        return kCliFailure;
    const ExportCheck check = CheckExportable(project.Graph());
    if (check.head == nullptr)
    {
        project.ReportExportProblems(check.error);
        return kCliFailure;
    }
    if (verbose)
        ReportDone(project.Name(), "loads and would export");
    return kCliSuccess;
}
} // namespace

int ExportCommand(const std::string& projectOperand, const std::string& output, bool verbose)
{
    CliProject project(projectOperand);
    return WithinMemory(project,
                        [&]
                        {
                            if (!project.Load())
                                return int{kCliFailure};
                            return output == kStandardOutput
                                       ? ExportToStandardOutput(project, verbose)
                                       : ExportToFile(project, output, verbose);
                        });
}

int CheckCommand(const std::vector<std::string>& projectOperands, bool verbose)
{
    int status = kCliSuccess;
    for (const std::string& operand : projectOperands)
    {
        // One at a time: each project's graph is freed before the next is read.
        CliProject project(operand);
        if (WithinMemory(project, [&] { return Check(project, verbose); }) != kCliSuccess)
            status = kCliFailure;
    }
    return status;
}

int UsageError(const std::string& problem)
{
    ReportProgramError(problem);
    ReportProgramNote(std::string("try '") + kProgramName + " --help' for more information");
    return kCliUsage;
}
