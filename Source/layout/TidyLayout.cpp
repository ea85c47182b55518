// The first walk goes up the tree (children before parents) and gives each node its place
// relative to its parent (`prelim`, and `mod` for its children), shifting each subtree right
// until its left contour clears the right contour of the siblings before it. The contours are
// followed along the outermost children and, below a shorter subtree, along threads, which is
// what makes the whole walk linear. The second walk goes down and adds the offsets up.
//
// Unlike Walker's, a shift moves only the subtree being placed: the smaller subtrees between
// two that touch stay against their left neighbours instead of being spread out. That keeps
// every offset a whole number, so that centring, the gaps and the sameness of equal subtrees
// hold exactly rather than after rounding.
#include "layout/TidyLayout.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

/// Rounds towards minus infinity.
std::int64_t FloorDiv(std::int64_t value, std::int64_t by)
{
    const std::int64_t q = value / by;
    return (value % by != 0 && value < 0) ? q - 1 : q;
}

class TidyWalk
{
public:
    TidyWalk(const TidyForest& forest, const TidyGaps& gaps)
        : m_forest(forest), m_gap(gaps.across), m_prelim(forest.widths.size(), 0),
          m_mod(forest.widths.size(), 0), m_thread(forest.widths.size(), kNone)
    {
    }

    /// Places the tree under `root` relative to its root.
    void FirstWalk(std::size_t root)
    {
        struct Step
        {
            std::size_t node;
            std::size_t next; ///< the next child to visit, as an index into children
        };
        std::vector<Step> stack{{root, m_forest.childStart[root]}};
        while (!stack.empty())
        {
            Step& top = stack.back();
            if (top.next < m_forest.childStart[top.node + 1])
            {
                const std::size_t child = m_forest.children[top.next++];
                stack.push_back({child, m_forest.childStart[child]});
                continue;
            }
            const std::size_t node = top.node;
            stack.pop_back();
            const bool hasParent = !stack.empty();
            const std::size_t leftSibling =
                hasParent && stack.back().next - 1 > m_forest.childStart[stack.back().node]
                    ? m_forest.children[stack.back().next - 2]
                    : kNone;
            Finish(node, leftSibling);
            if (leftSibling != kNone)
                Apportion(node, leftSibling,
                          m_forest.children[m_forest.childStart[stack.back().node]]);
        }
    }

    /// The left edge and depth of every node of the tree under `root`, the root's left edge at
    /// `rootLeft`; `members` gets the nodes met.
    void SecondWalk(std::size_t root, std::int64_t rootLeft, std::vector<std::int64_t>& left,
                    std::vector<std::size_t>& depth, std::vector<std::size_t>& members)
    {
        struct Step
        {
            std::size_t node;
            std::int64_t modSum;
            std::size_t depth;
        };
        std::vector<Step> stack{{root, rootLeft - m_prelim[root], 0}};
        while (!stack.empty())
        {
            const Step step = stack.back();
            stack.pop_back();
            members.push_back(step.node);
            left[step.node] = m_prelim[step.node] + step.modSum;
            depth[step.node] = step.depth;
            for (std::size_t i = m_forest.childStart[step.node];
                 i < m_forest.childStart[step.node + 1]; ++i)
                stack.push_back(
                    {m_forest.children[i], step.modSum + m_mod[step.node], step.depth + 1});
        }
    }

private:
    bool IsLeaf(std::size_t node) const
    {
        return m_forest.childStart[node] == m_forest.childStart[node + 1];
    }
    std::size_t FirstChild(std::size_t node) const
    {
        return m_forest.children[m_forest.childStart[node]];
    }
    std::size_t LastChild(std::size_t node) const
    {
        return m_forest.children[m_forest.childStart[node + 1] - 1];
    }
    std::size_t NextLeft(std::size_t node) const
    {
        return IsLeaf(node) ? m_thread[node] : FirstChild(node);
    }
    std::size_t NextRight(std::size_t node) const
    {
        return IsLeaf(node) ? m_thread[node] : LastChild(node);
    }
    /// How far right of `a`'s left edge the left edge of `b` must be at the least.
    std::int64_t Distance(std::size_t a) const { return m_forest.widths[a] + m_gap; }

    void Finish(std::size_t node, std::size_t leftSibling)
    {
        const std::int64_t fromSibling =
            leftSibling == kNone ? 0 : m_prelim[leftSibling] + Distance(leftSibling);
        if (IsLeaf(node))
        {
            m_prelim[node] = fromSibling;
            return;
        }
        // The left edge that puts the node's centre over the middle of its outer children's
        // centres, in whole pixels: centres doubled are 2 * left + width.
        const std::size_t first = FirstChild(node);
        const std::size_t last = LastChild(node);
        const std::int64_t middle =
            FloorDiv(2 * m_prelim[first] + m_forest.widths[first] + 2 * m_prelim[last] +
                         m_forest.widths[last] - 2 * m_forest.widths[node],
                     4);
        if (leftSibling == kNone)
            m_prelim[node] = middle;
        else
        {
            m_prelim[node] = fromSibling;
            m_mod[node] = fromSibling - middle;
        }
    }

    /// Moves the subtree of `node` right until it clears, on every row, the subtrees of its
    /// siblings before it (the nearest being `leftSibling`, the first `leftmost`), and threads
    /// the shorter of the two contours on to the longer.
    void Apportion(std::size_t node, std::size_t leftSibling, std::size_t leftmost)
    {
        std::size_t insideRight = node;       // left contour of the subtree being placed
        std::size_t outsideRight = node;      // its right contour
        std::size_t insideLeft = leftSibling; // right contour of the siblings before it
        std::size_t outsideLeft = leftmost;   // their left contour
        std::int64_t sumInsideRight = m_mod[insideRight];
        std::int64_t sumOutsideRight = m_mod[outsideRight];
        std::int64_t sumInsideLeft = m_mod[insideLeft];
        std::int64_t sumOutsideLeft = m_mod[outsideLeft];
        while (NextRight(insideLeft) != kNone && NextLeft(insideRight) != kNone)
        {
            insideLeft = NextRight(insideLeft);
            insideRight = NextLeft(insideRight);
            outsideLeft = NextLeft(outsideLeft);
            outsideRight = NextRight(outsideRight);
            const std::int64_t shift = m_prelim[insideLeft] + sumInsideLeft + Distance(insideLeft) -
                                       (m_prelim[insideRight] + sumInsideRight);
            if (shift > 0)
            {
                m_prelim[node] += shift;
                m_mod[node] += shift;
                sumInsideRight += shift;
                sumOutsideRight += shift;
            }
            sumInsideLeft += m_mod[insideLeft];
            sumInsideRight += m_mod[insideRight];
            sumOutsideLeft += m_mod[outsideLeft];
            sumOutsideRight += m_mod[outsideRight];
        }
        // A thread starts at a leaf, whose own offset no child uses: it is set so that the sum
        // along the thread comes out right.
        if (NextRight(insideLeft) != kNone && NextRight(outsideRight) == kNone)
        {
            m_thread[outsideRight] = NextRight(insideLeft);
            m_mod[outsideRight] += sumInsideLeft - sumOutsideRight;
        }
        if (NextLeft(insideRight) != kNone && NextLeft(outsideLeft) == kNone)
        {
            m_thread[outsideLeft] = NextLeft(insideRight);
            m_mod[outsideLeft] += sumInsideRight - sumOutsideLeft;
        }
    }

    const TidyForest& m_forest;
    std::int64_t m_gap;
    std::vector<std::int64_t> m_prelim;
    std::vector<std::int64_t> m_mod;
    std::vector<std::size_t> m_thread;
};
} // namespace

TidyPlacement LayOutTidy(const TidyForest& forest, const TidyGaps& gaps)
{
    const std::size_t count = forest.widths.size();
    TidyPlacement placement;
    placement.left.assign(count, 0);
    placement.top.assign(count, 0);
    std::vector<std::size_t> depth(count, 0);
    // One row height for the whole forest, so that a subtree looks the same on any row.
    std::int64_t rowHeight = 0;
    for (const std::int64_t height : forest.heights)
        rowHeight = std::max(rowHeight, height);
    const std::int64_t pitch = rowHeight + gaps.down;

    TidyWalk walk(forest, gaps);
    std::int64_t treeLeft = 0;
    std::vector<std::size_t> members;
    for (const std::size_t root : forest.roots)
    {
        walk.FirstWalk(root);
        members.clear();
        walk.SecondWalk(root, 0, placement.left, depth, members);
        std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
        std::int64_t highest = std::numeric_limits<std::int64_t>::min();
        for (const std::size_t node : members)
        {
            lowest = std::min(lowest, placement.left[node]);
            highest = std::max(highest, placement.left[node] + forest.widths[node]);
        }
        for (const std::size_t node : members)
        {
            placement.left[node] += treeLeft - lowest;
            placement.top[node] = static_cast<std::int64_t>(depth[node]) * pitch;
        }
        treeLeft += highest - lowest + gaps.across;
    }
    return placement;
}
