// Reads a project file into a NodeGraph. A file is checked whole before anything changes:
// either the graph is replaced, or it is left exactly as it was and the reason is returned.
#ifndef KESTREL_PROJECTREADER_H
#define KESTREL_PROJECTREADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NodeGraph;

/// The largest project file that is read at all (its text and the records of its nodes are held
/// in memory at once). 100,000 nodes take about 25 MB.
inline constexpr std::uint64_t kMaxProjectFileBytes = std::uint64_t{1} << 30;

/// No place in the text.
inline constexpr std::size_t kNoTextOffset = static_cast<std::size_t>(-1);

struct ProjectLoadResult
{
    bool ok = false;
    /// The file could not be read at all (as opposed to read but refused).
    bool unreadable = false;
    /// Why the file was refused, for the user; empty on success.
    std::string error;
    /// The byte offset in the text that `error` is about: where the parser stopped, the first
    /// byte of a value of the wrong kind, or the "{" of an object that lacks a member.
    /// kNoTextOffset when the refusal is about no place (a file that could not be read).
    std::size_t errorOffset = kNoTextOffset;
    /// How many bytes at the end of `error` give the offset in words (" (at offset 324)"), for
    /// a front end that shows the place in its own way.
    std::size_t offsetWordsLength = 0;

    /// `error` without the words that give the offset.
    std::string_view ErrorWithoutOffset() const
    {
        return std::string_view(error).substr(0, error.size() - offsetWordsLength);
    }
};

/// Where one loaded node stands in its project text, and the link the text gave it.
struct NodeSource
{
    /// The byte offset of the node object's "{"; texts beyond 4 GiB hold their later nodes at
    /// 4294967295.
    std::uint32_t offset = 0;
    std::int32_t parentTag = -1; ///< as the file has it, whether or not the link was made
};

/// For a front end that points at the text: filled by a load that succeeds, left as it was by
/// one that fails.
struct ProjectSourceMap
{
    std::vector<NodeSource> nodes; ///< in the order of the loaded graph's Nodes
    /// TagCount as the file gives it (the loaded graph's counts on past the loaded nodes).
    std::uint32_t fileTagCount = 0;
};

/// Parses `text` (modified in place) and, when it is a sound project, replaces the contents
/// of `graph` with it and, when `map` is given, fills it. Does not touch any window.
ProjectLoadResult LoadProjectText(std::string& text, NodeGraph& graph,
                                  ProjectSourceMap* map = nullptr);

/// Reads the file at `path` and loads it as LoadProjectText does. Only a regular file of at
/// most kMaxProjectFileBytes is read; anything else is refused without blocking, before any of
/// it is read. The file is read only as far as the first defect that refuses it.
ProjectLoadResult LoadProjectFile(const std::string& path, NodeGraph& graph,
                                  ProjectSourceMap* map = nullptr);

/// Whether `path` can be opened for reading, found out without blocking and without reading.
bool CanOpenProjectFile(const std::string& path);

#endif
