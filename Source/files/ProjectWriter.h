// Writes the project file: JSON in a fixed layout, formatted by hand so that the same graph
// always gives the same bytes.
#ifndef KESTREL_PROJECTWRITER_H
#define KESTREL_PROJECTWRITER_H

#include <iosfwd>

struct Node;
class NodeGraph;

/// Writes every live node of `graph`. Leaves `out` open.
void SaveProjectJson(std::ostream& out, const NodeGraph& graph);
/// Writes one node object; `first` is true only for the first node written.
void SaveNodeJson(std::ostream& out, const Node& node, bool first);

#endif
