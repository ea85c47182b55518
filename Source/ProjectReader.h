// Reads a project file into a NodeGraph. A file is checked whole before anything changes:
// either the graph is replaced, or it is left exactly as it was and the reason is returned.
#ifndef KESTREL_PROJECTREADER_H
#define KESTREL_PROJECTREADER_H

#include <string>

class NodeGraph;

struct ProjectLoadResult
{
    bool ok = false;
    /// The file could not be read at all (as opposed to read but refused).
    bool unreadable = false;
    /// Why the file was refused, for the user; empty on success.
    std::string error;
};

/// Parses `text` (modified in place) and, when it is a sound project, replaces the contents
/// of `graph` with it. Does not touch any window.
ProjectLoadResult LoadProjectText(std::string& text, NodeGraph& graph);

/// Reads the whole file at `path` and loads it as LoadProjectText does.
ProjectLoadResult LoadProjectFile(const std::string& path, NodeGraph& graph);

#endif
