// What changed between two versions of a project, node by node, matched by tag: one message a
// change, each about a node of one of the two versions.
#ifndef KESTREL_PROJECTDIFF_H
#define KESTREL_PROJECTDIFF_H

#include <cstddef>
#include <string>
#include <vector>

class TaggedProject;

enum class ChangeKind
{
    Added,
    Removed,
    Type,
    Label,
    Parent,   ///< under another parent, or under none any more
    Children, ///< the children kept are in another order
    Root,     ///< became or stopped being the root
    Moved,    ///< the position
};

struct ProjectChange
{
    ChangeKind kind = ChangeKind::Added;
    std::size_t place = 0; ///< the node's place in Nodes of the new version (the old one's
                           ///< for a removed node)
    std::string message;   ///< "added node 12 (Action "Flee") under node 3 (...) as its child 2"

    bool InOld() const { return kind == ChangeKind::Removed; }
};

struct ProjectDiff
{
    /// In the new version's order of Nodes, then the removed nodes in the old one's order.
    std::vector<ProjectChange> changes;
    std::size_t moves = 0; ///< nodes whose position changed, listed or not
};

/// The changes from `old` to `now`. Positions are listed only when `listMoves`; otherwise they
/// are only counted. HalfExtent, the measured size, never counts as a change.
ProjectDiff DiffProjects(const TaggedProject& old, const TaggedProject& now, bool listMoves);

#endif
