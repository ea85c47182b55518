// The tidy drawing of a whole project: which trees there are, in what order, and where the
// drawing goes. Sizes are the nodes' HalfExtent, so a caller that wants the canvas's sizes
// has NodeSizes (scene/NodeSizes.h) size the nodes first.
#ifndef KESTREL_GRAPHLAYOUT_H
#define KESTREL_GRAPHLAYOUT_H

#include "layout/TidyLayout.h"

#include <string>

class NodeGraph;

/// Between the boxes a node's picture fills (connectors included): side by side, and from one
/// row to the next (room for the links to bend).
inline constexpr TidyGaps kLayoutGaps{20, 40};

/// Moves every live node of `graph`: the head's tree first (the tree of the last live head
/// in Nodes order, from the top of its tree), then every other node without a parent, in
/// Nodes order, each with its tree, left to right. The top-left corner of the drawing goes where
/// the top-left corner of the nodes' positions was. False, with `graph` unchanged and `error`
/// set, when a position would not fit in 32 bits.
bool LayOutGraph(NodeGraph& graph, std::string& error);

#endif
