// The tidy drawing of a forest: Reingold and Tilford's rules, in linear time, in the form
// Walker gave them with Buchheim, Juenger and Leipert's threads, one row per depth.
//   - a parent is centred over its first and last children (to within a pixel: positions
//     are whole pixels);
//   - children stand left to right in their order, on one row, their tops level;
//   - no two boxes on a row come closer than the gap, and rows lie a gap apart;
//   - a subtree is drawn the same wherever it stands (every row has the same height);
//   - each subtree is pushed left against its left siblings as far as that allows.
// Trees follow each other left to right, a gap between their bounding boxes. Every walk keeps
// its own stack, so a chain of millions of nodes takes no deeper call stack than one node.
#ifndef KESTREL_TIDYLAYOUT_H
#define KESTREL_TIDYLAYOUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

/// A forest given as arrays, nodes numbered from 0.
struct TidyForest
{
    std::vector<std::int64_t> widths;  ///< of each node's box
    std::vector<std::int64_t> heights; ///< of each node's box
    /// The children of node i are children[childStart[i]] .. children[childStart[i + 1] - 1],
    /// left to right; childStart holds one entry more than there are nodes.
    std::vector<std::size_t> childStart;
    std::vector<std::size_t> children;
    std::vector<std::size_t> roots; ///< the trees, left to right
};

/// Where each box's top-left corner goes, the forest's top-left corner at (0, 0).
struct TidyPlacement
{
    std::vector<std::int64_t> left;
    std::vector<std::int64_t> top;
};

/// The space between boxes side by side, and between rows.
struct TidyGaps
{
    std::int64_t across = 0;
    std::int64_t down = 0;
};

/// Lays out every node reachable from `forest.roots`; the others keep (0, 0). Each node may be
/// reached once only (the forest holds no shared child and no loop).
TidyPlacement LayOutTidy(const TidyForest& forest, const TidyGaps& gaps);

#endif
