// What the pieces of a project load share: the nodes as the file describes them, and the
// steps that parse, build and report.
#ifndef KESTREL_PROJECTLOAD_H
#define KESTREL_PROJECTLOAD_H

#include "files/ProjectReader.h"
#include "files/ScratchMemory.h"

#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>
#include <string>

class NodeGraph;

namespace ProjectLoading
{
class ProjectText;

/// One node as the file describes it; the strings point into the parsed buffer. Laid out in 64
/// bytes, as a load stores one for every node.
struct NodeRecord
{
    const char* type = nullptr;
    const char* text = nullptr;
    std::uint32_t typeLength = 0;
    std::uint32_t textLength = 0;
    wxPoint position;
    wxPoint halfExtent;
    std::uint32_t tag = 0;
    std::int32_t parentTag = -1;
    std::uint32_t index = 0;
    std::uint32_t offset = 0; ///< of the object's "{" in the text (see NodeSource)
    bool isHead = false;
};

/// The whole document checked and gathered, ready to be built.
struct Project
{
    std::uint32_t tagCount = 0; ///< TagCount after the load
    std::uint32_t fileTagCount = 0;
    ScratchVector<NodeRecord> nodes;
};

/// The shortest text a sound element of "Nodes" can have (no spaces, empty strings, one-digit
/// numbers): `{"NodeType":"","NodeText":"","Position":[0,0],"HalfExtent":[0,0],"IsHead":0,`
/// `"Tag":0,"ParentTag":0}`. A text of n bytes holds at most n / 98 sound nodes.
inline constexpr std::size_t kShortestNodeText = 98;

/// Parses and checks the whole of `text` into `project`; ok when it is a sound project.
ProjectLoadResult ParseProject(ProjectText& text, std::size_t size, Project& project);

/// Reads a whole text in exactly the writer's layout into `project` (ProjectLayoutParse.cpp).
/// False, with the text and `project` as they were, where it departs from that layout in any
/// way: ParseProject then reads it the general way, which alone refuses texts.
bool ParseWrittenLayout(ProjectText& text, std::size_t size, Project& project);
/// Whether ParseProject tries ParseWrittenLayout first (it does unless told otherwise); the
/// fuzzer turns it off to hold the quick parse up against the general one.
void UseWrittenLayoutParse(bool use);

/// Where each of the checked `project`'s nodes stands in its text, for `map`.
void MapSource(const Project& project, ProjectSourceMap& map);

/// Replaces the contents of `graph` with the checked `project`; leaves it as it was when
/// memory runs out.
void BuildGraph(const Project& project, NodeGraph& graph);

/// Parses `text` and, when it is a sound project, replaces the contents of `graph` with it;
/// fills `map` too when it is given.
ProjectLoadResult ParseAndLoad(ProjectText& text, std::size_t size, NodeGraph& graph,
                               ProjectSourceMap* map);

/// A file refused before its text was looked at.
ProjectLoadResult NotRead(std::string error);
ProjectLoadResult Unreadable(const std::string& reason);
} // namespace ProjectLoading

#endif
