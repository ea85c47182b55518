// Loading runs in two phases. The first parses the text and checks the whole document,
// gathering every node's values as the parser reports them, without a document tree; any
// fault refuses the file and the graph is never touched.
// The second rebuilds the graph from the gathered values: nodes in file order, links by the
// first node carrying the named tag, then each parent's children in the order of their saved
// Index.
#include "files/ProjectReader.h"

#include "model/Node.h"
#include "files/ProjectLoad.h"
#include "files/ProjectText.h"

#include <malloc.h>

#include <string>
#include <utility>

namespace ProjectLoading
{
/// A file refused before its text was looked at.
ProjectLoadResult NotRead(std::string error)
{
    ProjectLoadResult result;
    result.unreadable = true;
    result.error = std::move(error);
    return result;
}

ProjectLoadResult Unreadable(const std::string& reason)
{
    return NotRead("the file cannot be read: " + reason);
}

/// Parses `text` and, when it is a sound project, replaces the contents of `graph` with it.
ProjectLoadResult ParseAndLoad(ProjectText& text, std::size_t size, NodeGraph& graph,
                               ProjectSourceMap* map)
{
    // The records point into the text, where the parser decoded the strings.
    Project project;
    ProjectLoadResult parsed = ParseProject(text, size, project);
    if (!parsed.ok)
        return parsed;
    // Before the graph changes, so that running out of memory here leaves it as it was.
    if (map != nullptr)
        MapSource(project, *map);

    const bool replacesNodes = !graph.Nodes.empty();
    BuildGraph(project, graph);
    project = Project();
    // The parse's memory came straight from the system and has gone back already. The former
    // graph's nodes leave free memory all through the heap, which the C library returns only
    // from its top: give back the free pages in between.
    if (replacesNodes)
        ::malloc_trim(0);
    ProjectLoadResult result;
    result.ok = true;
    return result;
}
} // namespace ProjectLoading

ProjectLoadResult LoadProjectText(std::string& text, NodeGraph& graph, ProjectSourceMap* map)
{
    ProjectLoading::ProjectText project(&text[0], text.size(), -1);
    return ProjectLoading::ParseAndLoad(project, text.size(), graph, map);
}
