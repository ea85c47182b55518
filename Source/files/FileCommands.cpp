/*
 * Runs project loads and tree exports so that std::bad_alloc comes back as a failed result with a
 * reason, while other exceptions still reach the caller.
 */
#include "files/FileCommands.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace
{
template <class Load> ProjectLoadResult LoadWithinMemory(const Load& load)
{
    try
    {
        return load();
    }
    catch (const std::bad_alloc&)
    {
        // The whole file and the nodes read from it are held in memory at once.
        ProjectLoadResult result;
        result.unreadable = true;
        // Unwinding has already freed the load's local buffers, which leaves room to build this
        // message.
        result.error = std::string("the file is too large to load: ") + std::strerror(ENOMEM);
        return result;
    }
}
} // namespace

ProjectLoadResult OpenProjectFile(const std::string& path, NodeGraph& graph, ProjectSourceMap* map)
{
    return LoadWithinMemory([&] { return LoadProjectFile(path, graph, map); });
}

ProjectLoadResult OpenProjectText(std::string& text, NodeGraph& graph, ProjectSourceMap* map)
{
    return LoadWithinMemory([&] { return LoadProjectText(text, graph, map); });
}

ExportResult ExportProjectFile(const std::string& path, const NodeGraph& graph)
{
    try
    {
        return ExportTreeXml(path, graph);
    }
    catch (const std::bad_alloc&)
    {
        // std::bad_alloc carries no errno, so ENOMEM is named outright to get the system's
        // wording.
        return ExportResult{false, false, std::strerror(ENOMEM)};
    }
}
