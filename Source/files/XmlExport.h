// Exports the tree under the head node as nested XML elements named after the node types.
#ifndef KESTREL_XMLEXPORT_H
#define KESTREL_XMLEXPORT_H

#include <sys/statvfs.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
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
    std::uint64_t size = 0;     ///< the bytes of the whole document when it can
};

/// Validates `graph` for export: a head, no live node drawn as unlinked, no cycle under the
/// head and only valid element names and labels. Works out the size of the document.
ExportCheck CheckExportable(const NodeGraph& graph);

/// Checks `graph` as CheckExportable does and, when it passes, writes the whole XML document
/// to `out` in pieces of bounded size, stopping early once `out` fails; nothing is written
/// for a refused graph. Returns the check.
ExportCheck WriteTreeXml(std::ostream& out, const NodeGraph& graph);
/// Writes the whole XML document for a graph that passed CheckExportable with `head`, which
/// it checks once more on the way.
void WriteTreeXml(std::ostream& out, const NodeGraph& graph, const Node& head);

struct ExportResult
{
    bool ok = false;
    /// The graph was refused (nothing was written), as opposed to a file that failed.
    bool refused = false;
    std::string error; ///< for the user; empty on success
};

/// Validates `graph` and writes it to `path`, replacing the file only once it has been written
/// whole. Writes nothing when the graph is refused or the document is larger than the free
/// space where it would go (a failure, not a refusal).
ExportResult ExportTreeXml(const std::string& path, const NodeGraph& graph);

/// How many bytes can still be written to the file system that would hold `path`; nothing
/// when that cannot be told (the write then finds out).
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::string& path)>;
/// How the file system is asked: statvfs, or a stand-in for it.
using StatVfsCall = int (*)(const char* path, struct statvfs* info);
/// The file system's own answer: what statvfs gives an unprivileged user, or nothing when it
/// cannot be asked or reports no blocks or blocks of no size (as many FUSE file systems do).
std::optional<std::uint64_t> FreeBytesFor(const std::string& path,
                                          StatVfsCall statCall = ::statvfs);
/// ExportTreeXml with the free space told by `freeBytes`.
ExportResult ExportTreeXml(const std::string& path, const NodeGraph& graph,
                           const FreeSpaceQuery& freeBytes);

#endif
