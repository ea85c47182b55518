#include "XmlExport.h"

#include "Node.h"

ExportCheck CheckExportable(const NodeGraph&) { return {}; }
void WriteTreeXml(std::ostream&, const NodeGraph&, const Node&) {}
void NodeGraph::WriteXmlElement(std::ostream&, const Node&, unsigned) const {}
ExportResult ExportTreeXml(const std::string& path) { return ExportTreeXml(path, gNodeGraph); }
ExportResult ExportTreeXml(const std::string&, const NodeGraph&) { return {}; }
