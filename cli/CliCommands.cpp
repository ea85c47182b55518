#include "CliCommands.h"

#include "files/FileCommands.h"
#include "model/Node.h"
#include "files/XmlExport.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace
{
const char kStandardOutput[] = "-";

/// One line on standard error about `file`. The editor's messages may span lines; here each
/// report stays on one line so that a build log can be searched by file name.
void Report(const std::string& file, const std::string& message)
{
    std::string line = file + ": " + message;
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    line += '\n';
    std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
    std::cerr.flush();
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Opens `project` into `graph`; on failure reports the editor's message and returns false.
bool Open(const std::string& project, NodeGraph& graph)
{
    const ProjectLoadResult result = OpenProjectFile(project, graph);
    if (!result.ok)
        Report(project, OpenFailedMessage(FileNameOf(project), result.error));
    return result.ok;
}

int ExportToStandardOutput(const std::string& project, const NodeGraph& graph, bool verbose)
{
    const ExportCheck check = CheckExportable(graph);
    if (check.head == nullptr)
    {
        Report(project, check.error);
        return kCliFailure;
    }
    errno = 0;
    WriteTreeXml(std::cout, graph, *check.head);
    std::cout.flush();
    if (!std::cout)
    {
        const std::string reason = errno != 0 ? std::strerror(errno) : "writing failed";
        Report(kStandardOutput, ExportFailedMessage(std::string("standard output"), reason));
        return kCliFailure;
    }
    if (verbose)
        Report(project, "exported to standard output");
    return kCliSuccess;
}
} // namespace

int ExportCommand(const std::string& project, const std::string& output, bool verbose)
{
    NodeGraph graph;
    if (!Open(project, graph))
        return kCliFailure;
    if (output == kStandardOutput)
        return ExportToStandardOutput(project, graph, verbose);

    const ExportResult result = ExportProjectFile(output, graph);
    if (result.refused)
    {
        Report(project, result.error);
        return kCliFailure;
    }
    if (!result.ok)
    {
        Report(output, ExportFailedMessage(output, result.error));
        return kCliFailure;
    }
    if (verbose)
        Report(project, "exported to " + output);
    return kCliSuccess;
}

int CheckCommand(const std::vector<std::string>& projects, bool verbose)
{
    int status = kCliSuccess;
    for (const std::string& project : projects)
    {
        NodeGraph graph;
        if (!Open(project, graph))
        {
            status = kCliFailure;
            continue;
        }
        const ExportCheck check = CheckExportable(graph);
        if (check.head == nullptr)
        {
            Report(project, "loads, but would not export: " + check.error);
            status = kCliFailure;
        }
        else if (verbose)
            Report(project, "loads and would export");
    }
    return status;
}
