// The invariants every graph must meet that a project file produced, shared by the tests and
// the fuzzer, so that both hold the reader to the same rules.
#ifndef KESTREL_GRAPHINVARIANTS_H
#define KESTREL_GRAPHINVARIANTS_H

#include <cstdint>
#include <string>
#include <vector>

class NodeGraph;

/// Empty when the graph is sound: no cycles, links agree both ways, ParentTag mirrors
/// Parent, no node holds the tag TagCount hands out next, no node deleted or selected.
/// Otherwise the first fault found.
std::string CheckLoadedGraph(const NodeGraph& graph);

/// TagCount after loading a file with `fileTagCount` and nodes with `tags`: the file's count
/// plus one per node when that fits in 32 bits and passes every tag, else one past the largest
/// tag when that fits, else the lowest tag no node holds.
std::uint32_t TagCountAfterLoad(std::uint32_t fileTagCount, const std::vector<std::uint32_t>& tags);

/// Empty when a loaded graph, saved and loaded again, passes CheckLoadedGraph, has the TagCount
/// of TagCountAfterLoad, and saves the same bytes as the first save but for that TagCount.
std::string CheckSaveAndReload(const NodeGraph& graph);

#endif
