// kestrel-cli import: the XML an export writes, read back into a new project.
#ifndef KESTREL_IMPORTCOMMAND_H
#define KESTREL_IMPORTCOMMAND_H

#include <string>

/// Reads the tree XML `xml` ("-": standard input), lays the tree out as layout does and writes
/// the project to `output` ("-": standard output) in the editor's layout. A refused or failed
/// import leaves `output` as it was.
int ImportCommand(const std::string& xml, const std::string& output, bool verbose);

#endif
