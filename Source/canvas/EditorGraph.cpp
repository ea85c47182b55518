/*
 * Constructs the process-wide graph with its node font and passes it to the save and export
 * functions that take a graph.
 */
#include "canvas/EditorGraph.h"

#include "files/ProjectWriter.h"
#include "files/XmlExport.h"
#include "scene/NodePicture.h"

#include <wx/intl.h>

EditorGraph gNodeGraph;

EditorGraph::EditorGraph()
    : NodeFont(kNodeFontPoints, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
               false, wxGetTranslation(kNodeFontFace), wxFONTENCODING_DEFAULT)
{
}

// The second argument selects the other overload, so this does not recurse.
void SaveProjectJson(std::ostream& out) { SaveProjectJson(out, gNodeGraph); }

ExportResult ExportTreeXml(const std::string& path) { return ExportTreeXml(path, gNodeGraph); }
