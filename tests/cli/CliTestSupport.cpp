#include "CliTestSupport.h"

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
