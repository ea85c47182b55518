// Helpers shared by the project file tests: a full picture of a graph for "nothing changed"
// checks and a compact picture of its links. The invariants of a loaded graph are in
// GraphInvariants.h.
#ifndef KESTREL_PROJECTTESTSUPPORT_H
#define KESTREL_PROJECTTESTSUPPORT_H

#include "GraphInvariants.h"
#include "model/Node.h"

#include <string>

/// Every field of every node (deleted ones included), node identities and TagCount.
std::string DescribeGraphFully(const NodeGraph& graph);

/// The links of a graph, one word per node in Nodes order: the tag, "H" for a head, "^p" for
/// the position p of the parent in Nodes, "[a,b]" for the positions of the children, and
/// "i<n>" for a nonzero stored Index. For example "0H[1,2] 1^0 2^0i1".
std::string DescribeLinks(const NodeGraph& graph);

#endif
