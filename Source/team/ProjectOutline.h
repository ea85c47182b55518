// A project as an indented outline of its trees, one node a line, for reading and for line
// diffs (git's textconv):
//   Selector "Guard" #0 (root)
//     Sequence "Engage" #2
//       Action "Attack" #5
//   not in a tree:
//     Action "Flee" #12
// Below 64 levels the lines are indented no further and start with their depth instead.
#ifndef KESTREL_PROJECTOUTLINE_H
#define KESTREL_PROJECTOUTLINE_H

#include <iosfwd>

class NodeGraph;

/// Each tree (a node without a parent that is the root or has children) from its top node
/// down, children in link order, the trees in the order of their top nodes in Nodes; then
/// the nodes that stand alone, under the line "not in a tree:". Deleted nodes are left out.
void WriteOutline(std::ostream& out, const NodeGraph& graph);

#endif
