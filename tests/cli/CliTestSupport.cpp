#include "CliTestSupport.h"

#include "TestFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

ProcessResult RunCli(const std::vector<std::string>& args, const ProcessOptions& options)
{
    std::vector<std::string> argv{KESTREL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
}

std::vector<std::string> DataFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataPath(folder)))
        if (entry.path().extension() == ".json")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TestNameOf(const std::string& file)
{
    std::string name;
    for (const char c : file.substr(0, file.rfind('.')))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
