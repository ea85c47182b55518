#include "ProjectReader.h"

#include "Node.h"

ProjectLoadResult LoadProjectText(std::string&, NodeGraph&) { return {}; }
ProjectLoadResult LoadProjectFile(const std::string&, NodeGraph&) { return {}; }
