// Reads a project file into a NodeGraph. A file is checked whole before anything changes:
// either the graph is replaced, or it is left exactly as it was and the reason is returned.
#ifndef KESTREL_PROJECTREADER_H
#define KESTREL_PROJECTREADER_H

#include <cstdint>
#include <string>

class NodeGraph;

/// The largest project file that is read at all (its text and the records of its nodes are held
/// in memory at once). 100,000 nodes take about 25 MB.
inline constexpr std::uint64_t kMaxProjectFileBytes = std::uint64_t{1} << 30;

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

/// Reads the file at `path` and loads it as LoadProjectText does. Only a regular file of at
/// most kMaxProjectFileBytes is read; anything else is refused without blocking, before any of
/// it is read. The file is read only as far as the first defect that refuses it.
ProjectLoadResult LoadProjectFile(const std::string& path, NodeGraph& graph);

/// Whether `path` can be opened for reading, found out without blocking and without reading.
bool CanOpenProjectFile(const std::string& path);

#endif
