// The three-way merge of two versions of a project that grew apart from one base, matching
// nodes by tag. Each field of a node (type, label, position, root flag, parent and place among
// its siblings) that one side changed takes that side's value; where both changed it
// differently, the result keeps ours and names the conflict.
#ifndef KESTREL_PROJECTMERGE_H
#define KESTREL_PROJECTMERGE_H

#include "team/TaggedProject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class NodeGraph;

/// One version of the project given to the merge.
struct MergeSide
{
    const TaggedProject& project;
    std::uint32_t tagCount; ///< TagCount as its file gives it
};

struct MergeConflict
{
    /// The place in the merged graph's Nodes of the node the conflict is about, which holds
    /// ours' value; kNoNode when ours removed the node.
    std::size_t place = kNoNode;
    /// "conflict: node 7 (Action "Attack") label: ours "Strike", theirs "Slash", base "Attack"".
    std::string message;
};

struct MergeOutcome
{
    /// In the order of the merged Nodes; those about no node of the result first.
    std::vector<MergeConflict> conflicts;
    /// Theirs' new nodes needed fresh tags beyond the largest one a tag can be; nothing was
    /// merged.
    bool tagsRanOut = false;
};

/// Fills the empty `merged` with the merge of `ours` and `theirs` from `base`: the nodes of ours
/// in ours' order, then the nodes theirs added in theirs' order. When both sides added nodes,
/// theirs' new nodes take fresh tags above every tag of either side, and TagCount leaves room
/// for them. Every conflict leaves ours' value in place, so the result is always a sound
/// project.
MergeOutcome MergeProjects(const MergeSide& base, const MergeSide& ours, const MergeSide& theirs,
                           NodeGraph& merged);

#endif
