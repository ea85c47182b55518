// kestrel-cli layout: the tidy drawing of a project's trees, written back over the project.
#ifndef KESTREL_LAYOUTCOMMAND_H
#define KESTREL_LAYOUTCOMMAND_H

#include <string>

class NodeGraph;

/// Sizes every live node of `graph` as the canvas does and lays the trees out tidily; false
/// (reported against `name`) when the drawing does not fit a project's coordinates.
bool MeasureAndLayOut(NodeGraph& graph, const std::string& name);

/// Lays out `project` and writes it to `output` (empty: over `project`; "-": standard output),
/// changing only the numbers of each node's Position and HalfExtent.
int LayoutCommand(const std::string& project, const std::string& output, bool verbose);

#endif
