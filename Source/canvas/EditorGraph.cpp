#include "canvas/EditorGraph.h"

#include "files/ProjectWriter.h"
#include "files/XmlExport.h"

#include <wx/intl.h>

EditorGraph gNodeGraph;

EditorGraph::EditorGraph()
    : NodeFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
               wxGetTranslation("Tahoma"), wxFONTENCODING_DEFAULT)
{
}

void SaveProjectJson(std::ostream& out) { SaveProjectJson(out, gNodeGraph); }

ExportResult ExportTreeXml(const std::string& path) { return ExportTreeXml(path, gNodeGraph); }
