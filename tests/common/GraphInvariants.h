// The invariants every graph must meet that a project file produced, shared by the tests and
// the fuzzer, so that both hold the reader to the same rules.
#ifndef KESTREL_GRAPHINVARIANTS_H
#define KESTREL_GRAPHINVARIANTS_H

#include <string>

class NodeGraph;

/// Empty when the graph is sound: no cycles, links agree both ways, ParentTag mirrors
/// Parent, every tag is below TagCount, no node deleted or selected. Otherwise the first
/// fault found.
std::string CheckLoadedGraph(const NodeGraph& graph);

#endif
