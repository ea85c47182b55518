// What File > Open and File > Export As do besides their dialogs, shared by the editor and
// the command line so that both load the same way and word their failures the same way.
#ifndef KESTREL_FILECOMMANDS_H
#define KESTREL_FILECOMMANDS_H

#include "files/ProjectReader.h"
#include "files/XmlExport.h"

#include <string>

class NodeGraph;

/// Reads the project at `path` into `graph` as Open does: all or nothing, and a file too large
/// for memory is refused with a reason instead of ending the program. `map`, when given, is
/// filled as LoadProjectFile fills it.
ProjectLoadResult OpenProjectFile(const std::string& path, NodeGraph& graph,
                                  ProjectSourceMap* map = nullptr);

/// Loads `text` (modified in place) as OpenProjectFile loads a file's text.
ProjectLoadResult OpenProjectText(std::string& text, NodeGraph& graph,
                                  ProjectSourceMap* map = nullptr);

/// Exports `graph` to `path` as Export As does; running out of memory part way is a failed
/// export (the file is left as it was), not the end of the program.
ExportResult ExportProjectFile(const std::string& path, const NodeGraph& graph);

// The messages, for the editor's wxString and the command line's bytes alike.

/// A project that did not open: its file name and the reader's reason.
template <class Text> Text OpenFailedMessage(const Text& fileName, const Text& reason)
{
    return Text("Cannot open the project '") + fileName + Text("':\n") + reason;
}

/// An export whose file could not be written (as opposed to a refused tree, whose message is
/// the refusal itself).
template <class Text> Text ExportFailedMessage(const Text& path, const Text& reason)
{
    return Text("Cannot export the tree to '") + path + Text("':\n") + reason;
}

#endif
