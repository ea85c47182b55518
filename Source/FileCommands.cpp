#include "FileCommands.h"

#include <new>

ProjectLoadResult OpenProjectFile(const std::string& path, NodeGraph& graph)
{
    try
    {
        return LoadProjectFile(path, graph);
    }
    catch (const std::bad_alloc&)
    {
        // The whole file and its parse tree are held in memory at once.
        ProjectLoadResult result;
        result.error = "the file is too large to load";
        return result;
    }
}
