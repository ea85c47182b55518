#include "ProjectWriter.h"

#include "Node.h"

void SaveProjectJson(std::ostream&, const NodeGraph&) {}
void SaveProjectJson(std::ostream& out) { SaveProjectJson(out, gNodeGraph); }
void SaveNodeJson(std::ostream&, const Node&, bool) {}
