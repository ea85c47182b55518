// Reading the XML an export writes back into a graph: each element under Root becomes a node of
// that type, in document order (tags from 0, the top element the head), and an Action's text
// its label. expat parses the text as a stream, keeping its own stack, so the depth of a tree
// costs memory but no call stack. Anything the project cannot hold or the export would not
// write is refused at its place, with the graph as it was.
#ifndef KESTREL_XMLIMPORT_H
#define KESTREL_XMLIMPORT_H

#include <cstddef>
#include <iosfwd>
#include <string>

class NodeGraph;

struct XmlImportResult
{
    bool ok = false;
    /// Why the text was refused; empty on success. Refusals by the parser itself begin "not
    /// well-formed XML: ".
    std::string error;
    /// Where, from 1; a column counts characters (a tab is one). 0 when reading failed.
    std::size_t line = 0;
    std::size_t column = 0;
};

/// Parses all of `in` and, when it holds a tree, replaces the contents of `graph` with its
/// nodes (all at Position (0, 0)), TagCount one past the last tag. A failure to read `in`
/// gives an error with line 0.
XmlImportResult ImportTreeXml(std::istream& in, NodeGraph& graph);

#endif
