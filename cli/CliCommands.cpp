#include "CliCommands.h"

#include "CliProject.h"
#include "CliReport.h"
#include "files/FileCommands.h"
#include "files/XmlExport.h"
#include "model/Node.h"

#include <cerrno>
#include <iostream>

namespace
{
const char kStandardOutput[] = "-";

int ExportToStandardOutput(CliProject& project, bool verbose)
{
    const ExportCheck check = CheckExportable(project.Graph());
    if (check.head == nullptr)
    {
        project.ReportExportProblems(check.error);
        return kCliFailure;
    }
    errno = 0;
    WriteTreeXml(std::cout, project.Graph(), *check.head);
    if (!FinishStandardOutput())
        return kCliFailure;
    if (verbose)
        ReportDone(project.Name(), "exported to standard output");
    return kCliSuccess;
}
} // namespace

int ExportCommand(const std::string& projectOperand, const std::string& output, bool verbose)
{
    CliProject project(projectOperand);
    if (!project.Load())
        return kCliFailure;
    if (output == kStandardOutput)
        return ExportToStandardOutput(project, verbose);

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

int CheckCommand(const std::vector<std::string>& projectOperands, bool verbose)
{
    int status = kCliSuccess;
    for (const std::string& operand : projectOperands)
    {
        CliProject project(operand);
        if (!project.Load())
        {
            status = kCliFailure;
            continue;
        }
        const ExportCheck check = CheckExportable(project.Graph());
        if (check.head == nullptr)
        {
            project.ReportExportProblems(check.error);
            status = kCliFailure;
        }
        else if (verbose)
            ReportDone(project.Name(), "loads and would export");
    }
    return status;
}
