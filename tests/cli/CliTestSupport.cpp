/*
 * Starts the built kestrel-cli through RunProcess, writes the one-line JSON nodes that test
 * projects are put together from, and takes standard error apart into diagnostics.
 */
#include "CliTestSupport.h"

#include <cstdio>

ProcessResult RunCli(const std::vector<std::string>& args, const ProcessOptions& options)
{
    std::vector<std::string> argv{KESTREL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NodeJson(const std::string& type, const std::string& text, bool head, unsigned tag,
                     int parent)
{
    return "{\"NodeType\": \"" + type + "\", \"NodeText\": \"" + text +
           "\", \"Position\": [0, 0], \"HalfExtent\": [100, 50], \"IsHead\": " +
           (head ? "true" : "false") + ", \"Tag\": " + std::to_string(tag) +
           ", \"ParentTag\": " + std::to_string(parent) + "}";
}

std::vector<Diagnostic> ParseDiagnostics(const std::string& err, const std::string& file)
{
    std::vector<Diagnostic> diagnostics;
    std::size_t start = 0;
    while (start < err.size())
    {
        std::size_t end = err.find('\n', start);
        if (end == std::string::npos)
            end = err.size();
        const std::string line = err.substr(start, end - start);
        start = end + 1;
        Diagnostic diagnostic;
        int consumed = 0;
        char kind[16] = {};
        // The name is matched as plain text and sscanf starts behind it, so colons in the name
        // cannot shift the numbers. %n is reached only after the colon that follows the kind, so
        // consumed stays 0 when that colon is missing, even though three fields were read.
        if (line.rfind(file + ":", 0) == 0 &&
            std::sscanf(line.c_str() + file.size(), ":%d:%d: %15[a-z]: %n", &diagnostic.line,
                        &diagnostic.column, kind, &consumed) == 3 &&
            consumed > 0)
        {
            diagnostic.file = file;
            diagnostic.kind = kind;
            // consumed counts from the end of the name: for the file "p", the line "p:4:2: error:
            // lost" gives 13, so the message starts at offset 14.
            diagnostic.message = line.substr(file.size() + static_cast<std::size_t>(consumed));
        }
        else
            diagnostic.message = line;
        diagnostics.push_back(diagnostic);
    }
    return diagnostics;
}
