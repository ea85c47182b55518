// For tests that need a node at a size no drawing gives it, as a project file may hold: a
// stale, hostile or far too large one. Outside the tests only NodeSizes (scene/NodeSizes.h),
// the project reader and the merge set a size.
#ifndef KESTREL_NODESIZEPROBE_H
#define KESTREL_NODESIZEPROBE_H

#include "model/Node.h"

class NodeSizeProbe
{
public:
    static void Set(Node& node, const wxPoint& size) { node.m_halfExtent = size; }
};

#endif
