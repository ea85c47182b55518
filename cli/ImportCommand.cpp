/*
 * Builds a project from tree XML in three stages: the XML is parsed into a NodeGraph, the nodes
 * are measured and laid out, and the graph is saved as JSON. A stage that fails ends the run with
 * kCliFailure, and writing comes last, so bad XML or a failed layout never gets as far as the
 * output.
 */
#include "ImportCommand.h"

#include "CliCommands.h"
#include "CliOutput.h"
#include "CliReport.h"
#include "LayoutCommand.h"
#include "files/ProjectWriter.h"
#include "files/XmlImport.h"
#include "model/Node.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace
{
/// Whether `path` is a regular file (links followed), found out without blocking on a FIFO;
/// otherwise reports why not.
bool IsReadableFile(const std::string& path)
{
    // O_NOCTTY keeps a terminal device named here from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        ReportFileError(path, std::string("cannot open the file: ") + std::strerror(errno));
        return false;
    }
    struct stat info
    {
    };
    // Asks about the open descriptor rather than the path, so the answer is for the very file that
    // was opened. A failed fstat counts as not regular.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular)
        ReportFileError(path, "not a regular file (read a pipe through \"-\")");
    return regular;
}
} // namespace

int ImportCommand(const std::string& xml, const std::string& output, bool verbose)
{
    const bool standardInput = xml == "-";
    const std::string name = standardInput ? std::string(kStandardInputName) : xml;
    NodeGraph graph;
    XmlImportResult result;
    if (standardInput)
        result = ImportTreeXml(std::cin, graph);
    else
    {
        if (!IsReadableFile(xml))
            return kCliFailure;
        std::ifstream in(xml, std::ios::binary);
        result = ImportTreeXml(in, graph);
    }
    if (!result.ok)
    {
        if (result.line == 0)
            ReportFileError(name, result.error);
        else
            ReportErrorAt(name, TextPosition{result.line, result.column}, result.error);
        return kCliFailure;
    }
    // MeasureAndLayOut has already reported its error, so only the status is left to return.
    if (!MeasureAndLayOut(graph, name))
        return kCliFailure;
    if (!WriteCliOutput(output, "cannot write the project",
                        [&](std::ostream& out)
                        {
                            SaveProjectJson(out, graph);
                            return true;
                        }))
        return kCliFailure;
    if (verbose)
        ReportDone(name,
                   "imported to " + (output == "-" ? std::string("standard output") : output));
    return kCliSuccess;
}
