// The editor's graph: the model's NodeGraph plus the font the canvas draws node texts in.
// The font is a toolkit object that needs a display to be used, so it lives here, on the
// canvas side, and the model links against wxBase alone.
#ifndef KESTREL_EDITORGRAPH_H
#define KESTREL_EDITORGRAPH_H

#include "model/Node.h"

#include <wx/font.h>

#include <iosfwd>
#include <string>

struct ExportResult;

class EditorGraph : public NodeGraph
{
public:
    EditorGraph();

    wxFont NodeFont; ///< the font of every node text on the canvas
};

/// The editor's process-wide graph, constructed during static initialisation.
extern EditorGraph gNodeGraph;

/// Writes the process-wide graph as a project file; see SaveProjectJson(out, graph).
void SaveProjectJson(std::ostream& out);
/// Exports the process-wide graph to `path`; see ExportTreeXml(path, graph).
ExportResult ExportTreeXml(const std::string& path);

#endif
