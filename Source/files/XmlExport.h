// Exports the tree under the head node as nested XML elements named after the node types.
#ifndef KESTREL_XMLEXPORT_H
#define KESTREL_XMLEXPORT_H

#include <iosfwd>
#include <string>

struct Node;
class NodeGraph;

/// The message shown when the graph is not a fully linked tree under a head.
inline constexpr const char* kExportNotLinkedMessage =
    "Hi. Your nodes are not linked properly or no Head node is set...";
inline constexpr const char* kExportErrorCaption = "Serialize ErroR!!";

struct ExportCheck
{
    const Node* head = nullptr; ///< the node the export starts from when `error` is empty
    std::string error;          ///< why the graph cannot be exported; empty when it can
};

/// Validates `graph` for export: a head, every live node linked, no cycle under the head and
/// only valid element names.
ExportCheck CheckExportable(const NodeGraph& graph);

/// Writes the whole XML document for a graph that passed CheckExportable.
void WriteTreeXml(std::ostream& out, const NodeGraph& graph, const Node& head);

struct ExportResult
{
    bool ok = false;
    /// The graph was refused (nothing was written), as opposed to a file that failed.
    bool refused = false;
    std::string error; ///< for the user; empty on success
};

/// Validates `graph` and writes it to `path`, replacing the file only once it has been written
/// whole. Writes nothing when the graph is refused.
ExportResult ExportTreeXml(const std::string& path, const NodeGraph& graph);

#endif
