// Running kestrel-cli from the tests, and the fixtures it is run on.
#ifndef KESTREL_CLITESTSUPPORT_H
#define KESTREL_CLITESTSUPPORT_H

#include "ChildProcess.h"

#include <string>
#include <vector>

/// Runs the built kestrel-cli with `args`, with no display in its environment.
ProcessResult RunCli(const std::vector<std::string>& args, const ProcessOptions& options = {});

/// The file name after the last '/'.
std::string BaseName(const std::string& path);

/// One node object of a project, on one line; `text` and `type` as JSON writes them.
std::string NodeJson(const std::string& type, const std::string& text, bool head, unsigned tag,
                     int parent);

/// One line of kestrel-cli's standard error in the form FILE:LINE:COLUMN: KIND: MESSAGE.
struct Diagnostic
{
    std::string file;
    int line = 0;
    int column = 0;
    std::string kind; ///< "error", "note"
    std::string message;
};

/// The lines of `err`, each read as a Diagnostic about `file` (whose name may hold colons);
/// a line of another form comes out with line 0.
std::vector<Diagnostic> ParseDiagnostics(const std::string& err, const std::string& file);

#endif
