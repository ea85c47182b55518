// kestrel-cli: exports and checks projects without a window, for build pipelines. It needs
// no display: nothing here starts the toolkit's GUI, only its base library in console mode.
// Arguments are taken as the bytes they are: file names need not be text in any encoding.
#include "ChangesCommand.h"
#include "CliCommands.h"
#include "CliReport.h"
#include "Diagnostics.h"
#include "DiffCommand.h"
#include "ImportCommand.h"
#include "LayoutCommand.h"
#include "MergeCommand.h"
#include "RenderCommand.h"
#include "text/TextConv.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace
{
const char kUsage[] =
    "Usage: kestrel-cli [--verbose] export PROJECT.json OUT.xml\n"
    "       kestrel-cli [--verbose] check PROJECT.json...\n"
    "       kestrel-cli [--verbose] [--format svg|png] render PROJECT.json OUT\n"
    "       kestrel-cli [--verbose] [--format svg|png] render --changes OLD.json NEW.json OUT\n"
    "       kestrel-cli [--positions] diff OLD.json NEW.json\n"
    "       kestrel-cli outline PROJECT.json\n"
    "       kestrel-cli merge BASE.json OURS.json THEIRS.json [--path NAME]\n"
    "       kestrel-cli [--verbose] layout PROJECT.json [-o OUT.json]\n"
    "       kestrel-cli [--verbose] import TREE.xml PROJECT.json\n"
    "       kestrel-cli --help | --version\n"
    "\n"
    "Commands:\n"
    "  export   write the tree of PROJECT.json as XML to OUT.xml (\"-\": standard output),\n"
    "           exactly as the editor's File > Export As writes it; a refused or failed\n"
    "           export leaves OUT.xml as it was\n"
    "  check    tell for each project whether it loads and whether it would export\n"
    "  render   draw the whole tree of PROJECT.json as a picture to OUT, in the format its\n"
    "           name ends in (.svg or .png) or that --format gives (needed for \"-\":\n"
    "           standard output); with --changes, NEW.json drawn the same way with what\n"
    "           changed since OLD.json marked, and a legend\n"
    "  diff     tell what changed from OLD.json to NEW.json, one line a change on standard\n"
    "           output, nodes matched by tag; exit status 0 when nothing but positions\n"
    "           differ, 1 when something does, 2 on trouble. /dev/null or an empty file is\n"
    "           a project with no nodes; git's seven external-diff arguments work too\n"
    "  outline  print each tree of PROJECT.json as an indented outline (for git's textconv)\n"
    "  merge    merge THEIRS.json into OURS.json from BASE.json by tag and write the result\n"
    "           over OURS.json (git's merge driver); exit status 0 when clean, 1 with\n"
    "           conflicts (each an error line; ours kept), 2 on trouble (OURS.json untouched)\n"
    "  layout   draw every tree of PROJECT.json tidily: only each node's Position and\n"
    "           HalfExtent change; written over PROJECT.json unless -o names another file\n"
    "  import   read the XML an export writes (TREE.xml, \"-\": standard input) into a new,\n"
    "           laid out project PROJECT.json (\"-\": standard output)\n"
    "A PROJECT.json of \"-\" is read from standard input.\n"
    "\n"
    "Options:\n"
    "  -v, --verbose  also report what succeeded\n"
    "  --format FMT   the picture format for render: svg or png\n"
    "  --changes      render: mark what changed from OLD.json to NEW.json\n"
    "  --positions    diff: list each moved node, and count a move as a difference\n"
    "  --path NAME    merge: the name messages give OURS.json (git's %P)\n"
    "  -o, --output OUT  where layout writes the project (\"-\": standard output)\n"
    "  --strict       fail a project that has warnings, as one with errors (no export)\n"
    "  --column-unit=UNIT  what columns count: char (the default; a tab is one), display\n"
    "                 (screen cells: tabs stop every 8, wide characters are 2) or byte\n"
    "  --diagnostics-format=FORM  gnu (the default: lines as below), json (one object a\n"
    "                 line) or sarif (one SARIF 2.1.0 log when the run ends)\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             end of options\n"
    "\n"
    "Messages go to standard error, one line each: FILE:LINE:COLUMN: error: MESSAGE for each\n"
    "problem of a project, FILE:LINE:COLUMN: warning: MESSAGE for each node the export leaves\n"
    "out, FILE: error: MESSAGE for a file that cannot be read or written.\n"
    "Exit status: 0 on success, 1 when a project was refused or a file could not be read or\n"
    "written, 2 for a usage error.\n";

struct Arguments
{
    bool help = false;
    bool version = false;
    ReportOptions report;
    std::string format;                ///< --format, for render
    bool positions = false;            ///< --positions, for diff
    bool changes = false;              ///< --changes, for render
    std::string path;                  ///< --path, for merge
    std::string output;                ///< -o, for layout
    std::vector<std::string> operands; ///< the command and its files
};

/// An option that takes a value, as "--name VALUE" or "--name=VALUE".
struct ValueOption
{
    const char* name;
    std::string Arguments::*field;
};
const ValueOption kValueOptions[] = {{"--format", &Arguments::format},
                                     {"--path", &Arguments::path},
                                     {"-o", &Arguments::output},
                                     {"--output", &Arguments::output}};

const ValueOption* FindValueOption(const std::string& argument)
{
    for (const ValueOption& option : kValueOptions)
    {
        const std::string name = option.name;
        if (argument == name || argument.rfind(name + "=", 0) == 0)
            return &option;
    }
    return nullptr;
}

/// Finds `name` in a table of names and values; false with `problem` set when it is none.
template <class Value, std::size_t N>
bool Lookup(const std::pair<const char*, Value> (&table)[N], const std::string& name,
            const char* what, Value& value, std::string& problem)
{
    std::string names;
    for (std::size_t i = 0; i < N; ++i)
    {
        if (name == table[i].first)
        {
            value = table[i].second;
            return true;
        }
        names += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + table[i].first;
    }
    problem = std::string("unknown ") + what + " '" + name + "' (" + names + ")";
    return false;
}

bool SetColumnUnit(const std::string& name, std::string& problem)
{
    static const std::pair<const char*, ColumnUnit> units[] = {{"char", ColumnUnit::Character},
                                                               {"display", ColumnUnit::Display},
                                                               {"byte", ColumnUnit::Byte}};
    ColumnUnit unit = ColumnUnit::Character;
    if (!Lookup(units, name, "column unit", unit, problem))
        return false;
    SetDiagnosticsColumnUnit(unit);
    return true;
}

bool SetFormat(const std::string& name, std::string& problem)
{
    static const std::pair<const char*, DiagnosticsFormat> formats[] = {
        {"gnu", DiagnosticsFormat::Gnu},
        {"json", DiagnosticsFormat::Json},
        {"sarif", DiagnosticsFormat::Sarif}};
    DiagnosticsFormat format = DiagnosticsFormat::Gnu;
    if (!Lookup(formats, name, "diagnostics format", format, problem))
        return false;
    SetDiagnosticsFormat(format);
    return true;
}

/// Options may stand anywhere before "--"; a lone "-" is an operand (standard input or output).
bool ParseArguments(int argc, char** argv, Arguments& arguments, std::string& problem)
{
    bool options = true;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (!options || argument == "-" || argument.empty() || argument[0] != '-')
            arguments.operands.push_back(argument);
        else if (argument == "--")
            options = false;
        else if (argument == "-h" || argument == "--help")
            arguments.help = true;
        else if (argument == "-V" || argument == "--version")
            arguments.version = true;
        else if (argument == "-v" || argument == "--verbose")
            arguments.report.verbose = true;
        else if (argument == "--strict")
            arguments.report.strict = true;
        else if (argument.rfind("--column-unit=", 0) == 0)
        {
            if (!SetColumnUnit(argument.substr(14), problem))
                return false;
        }
        else if (argument.rfind("--diagnostics-format=", 0) == 0)
        {
            if (!SetFormat(argument.substr(21), problem))
                return false;
        }
        else if (argument == "--positions")
            arguments.positions = true;
        else if (argument == "--changes")
            arguments.changes = true;
        else if (const ValueOption* option = FindValueOption(argument))
        {
            const std::string name = option->name;
            if (argument.size() > name.size())
                arguments.*option->field = argument.substr(name.size() + 1);
            else if (++i == argc)
            {
                problem = "option '" + name + "' needs a value";
                return false;
            }
            else
                arguments.*option->field = argv[i];
        }
        else
        {
            problem = "unknown option '" + argument + "'";
            return false;
        }
    }
    return true;
}

/// Writes `text` to standard output; false when it could not be written whole (reported).
bool Print(const std::string& text)
{
    errno = 0;
    std::cout << text;
    return FinishStandardOutput();
}

int Run(const Arguments& arguments)
{
    if (arguments.help)
        return Print(kUsage) ? kCliSuccess : kCliFailure;
    if (arguments.version)
        return Print(std::string(kProgramName) + " " + KESTREL_VERSION + "\n") ? kCliSuccess
                                                                               : kCliFailure;
    const std::vector<std::string>& operands = arguments.operands;
    if (operands.empty())
        return UsageError("no command given");
    const std::string& command = operands[0];
    const std::vector<std::string> files(operands.begin() + 1, operands.end());
    if (!arguments.output.empty() && command != "layout")
        return UsageError("option '-o' is for layout only");
    if (command == "export")
    {
        if (files.size() != 2)
            return UsageError("export takes a project and an output file");
        return ExportCommand(files[0], files[1], arguments.report);
    }
    if (command == "render" && arguments.changes)
    {
        if (files.size() != 3)
            return UsageError("render --changes takes an old and a new project and an output file");
        return ChangesCommand(files[0], files[1], files[2], arguments.format, arguments.report.verbose);
    }
    if (command == "render")
    {
        if (files.size() != 2)
            return UsageError("render takes a project and an output file");
        return RenderCommand(files[0], files[1], arguments.format, arguments.report.verbose);
    }
    if (command == "diff")
        return DiffCommand(files, arguments.positions);
    if (command == "outline")
    {
        if (files.size() != 1)
            return UsageError("outline takes one project");
        return OutlineCommand(files[0]);
    }
    if (command == "merge")
    {
        if (files.size() != 3)
            return UsageError("merge takes a base, ours and theirs");
        return MergeCommand(files[0], files[1], files[2], arguments.path);
    }
    if (command == "layout")
    {
        if (files.size() != 1)
            return UsageError("layout takes one project");
        return LayoutCommand(files[0], arguments.output, arguments.report.verbose);
    }
    if (command == "import")
    {
        if (files.size() != 2)
            return UsageError("import takes an XML tree and an output project");
        return ImportCommand(files[0], files[1], arguments.report.verbose);
    }
    if (command == "check")
    {
        if (files.empty())
            return UsageError("check takes one or more projects");
        if (std::count(files.begin(), files.end(), "-") > 1)
            return UsageError("standard input (\"-\") can be checked only once");
        return CheckCommand(files, arguments.report);
    }
    return UsageError("unknown command '" + command + "'");
}

/// A standard stream that was closed when the program started is held by /dev/null, opened so
/// that the stream cannot be used (reading standard output fails as writing to a closed one
/// does). Otherwise the first file opened would take its number, and messages or the export
/// would be written into it.
void HoldClosedStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
        if (held >= 0 && held != fd)
            ::close(held);
    }
}

/// The toolkit's own messages, should it have any, as the program's.
class CliLog : public wxLog
{
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override
    {
        if (level <= wxLOG_Warning)
            ReportProgramError(ToNarrow(message));
    }
};
} // namespace

int main(int argc, char** argv)
{
    HoldClosedStandardStreams();
    // A write past the file size limit (ulimit -f), standard output's included, fails with
    // EFBIG and is reported, instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    Arguments arguments;
    std::string problem;
    if (!ParseArguments(argc, argv, arguments, problem))
    {
        const int usage = UsageError(problem);
        FinishDiagnostics(false);
        return usage;
    }

    // As in the editor's release build: a toolkit assertion is no message for the user.
    wxDISABLE_ASSERTS_IN_RELEASE_BUILD();
    // Labels are converted in the user's locale, as in the editor.
    UseUserTextLocale();
    // Without an application object of its own, wxWidgets starts a console one: its base
    // library is ready and no display is opened. It is not given the arguments, which it
    // would convert to text (warning about any that are not).
    wxInitializer toolkit;
    if (!toolkit.IsOk())
    {
        ReportProgramError("the wxWidgets library could not be initialised");
        return kCliFailure;
    }
    delete wxLog::SetActiveTarget(new CliLog);
    int status = kCliFailure;
    try
    {
        status = Run(arguments);
    }
    catch (const std::bad_alloc&)
    {
        // Loading refuses a project too large for memory by itself; this catches the rest
        // (checking or writing a graph that only just fitted).
        ReportProgramError(std::strerror(ENOMEM));
        status = kCliFailure;
    }
    FinishDiagnostics(status == kCliSuccess);
    return status == kCliSuccess && ReportingFailed() ? kCliFailure : status;
}
