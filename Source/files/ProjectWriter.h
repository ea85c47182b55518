// Writes the project file: JSON in a fixed layout, formatted by hand so that the same graph
// always gives the same bytes.
#ifndef KESTREL_PROJECTWRITER_H
#define KESTREL_PROJECTWRITER_H

#include "text/TextPosition.h"

#include <cstddef>
#include <iosfwd>

struct Node;
class NodeGraph;

/// Writes every live node of `graph`. Leaves `out` open.
void SaveProjectJson(std::ostream& out, const NodeGraph& graph);
/// Where SaveProjectJson puts the "{" of the `written`-th node it writes (from 0): escapes keep
/// every text on its line, so each node takes the same lines.
TextPosition WrittenNodePosition(std::size_t written);
/// Writes one node object; `first` is true only for the first node written.
void SaveNodeJson(std::ostream& out, const Node& node, bool first);

#endif
