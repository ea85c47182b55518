/*
 * Paints nodes and links in drawing order without those that later ones hide. For nodes, CoveredOf
 * turns the looks into footprints and gets back one flag per node, which PaintUncovered then
 * follows. One PaintSeenNodes searches on each call that has a view; the other keeps the flags in
 * a SeenNodesMemo and searches again when the looks, pan, view or texts generation differ. Links
 * are searched on each call.
 */
#include "scene/SeenPaint.h"

#include "scene/CoveredNodes.h"
#include "scene/RepeatedLinks.h"

namespace
{
/// The nodes of `lookAt` (any callable from an index to a look) that later ones hide in
/// `view`.
template <class LookAt>
std::vector<bool> CoveredOf(std::size_t count, const LookAt& lookAt, std::int64_t panX,
                            std::int64_t panY, const wxRect& view)
{
    std::vector<NodeFootprint> footprints;
    footprints.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // Where `lookAt` returns a look by value, the const reference keeps that temporary alive
        // for the loop body; where it returns a reference, nothing is copied.
        const NodeLook& look = lookAt(i);
        footprints.push_back(FootprintOf(look.Picture(panX, panY), look.KnownInk()));
    }
    return FindCoveredNodes(footprints, view);
}

// An empty `covered` leaves no node out. The count returned includes nodes that PaintNode then
// drops for lying outside `clip`.
template <class LookAt>
std::size_t PaintUncovered(ScenePainter& painter, std::size_t count, const LookAt& lookAt,
                           std::int64_t panX, std::int64_t panY, const std::vector<bool>& covered,
                           const ClipBox& clip)
{
    std::size_t painted = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!covered.empty() && covered[i])
            continue;
        PaintNodeLook(painter, lookAt(i), panX, panY, clip);
        ++painted;
    }
    return painted;
}
} // namespace

// With a view, `lookAt` is called twice for an uncovered node, once to search and once to paint,
// and must give the same look both times.
std::size_t PaintSeenNodes(ScenePainter& painter, std::size_t count,
                           const std::function<NodeLook(std::size_t)>& lookAt, std::int64_t panX,
                           std::int64_t panY, const wxRect* view, const ClipBox& clip)
{
    std::vector<bool> covered;
    if (view != nullptr)
        covered = CoveredOf(count, lookAt, panX, panY, *view);
    return PaintUncovered(painter, count, lookAt, panX, panY, covered, clip);
}

void SeenNodesMemo::Forget()
{
    // Swapping with a temporary releases the storage, which clear() would keep. The pan and
    // generation may stay: with no looks kept, only an empty list can match, and that paints
    // nothing.
    std::vector<NodeLook>().swap(m_looks);
    std::vector<bool>().swap(m_covered);
    m_view = wxRect();
}

bool SeenNodesMemo::Holds(const std::vector<const NodeLook*>& looks, std::int64_t panX,
                          std::int64_t panY, const wxRect& view,
                          std::uint32_t textsGeneration) const
{
    if (looks.size() != m_looks.size() || panX != m_panX || panY != m_panY || view != m_view ||
        textsGeneration != m_textsGeneration || m_covered.size() != looks.size())
        return false;
    for (std::size_t i = 0; i < looks.size(); ++i)
        if (*looks[i] != m_looks[i])
            return false;
    return true;
}

std::size_t PaintSeenNodes(ScenePainter& painter, const std::vector<const NodeLook*>& looks,
                           std::int64_t panX, std::int64_t panY, const wxRect& view,
                           const ClipBox& clip, std::uint32_t textsGeneration, SeenNodesMemo& memo)
{
    const auto lookAt = [&looks](std::size_t i) -> const NodeLook& { return *looks[i]; };
    if (!memo.Holds(looks, panX, panY, view, textsGeneration))
    {
        memo.m_covered = CoveredOf(looks.size(), lookAt, panX, panY, view);
        // The looks are copied rather than their pointers, so that a look changed in place is
        // noticed by the next Holds.
        memo.m_looks.clear();
        memo.m_looks.reserve(looks.size());
        for (const NodeLook* look : looks)
            memo.m_looks.push_back(*look);
        memo.m_panX = panX;
        memo.m_panY = panY;
        memo.m_view = view;
        memo.m_textsGeneration = textsGeneration;
    }
    return PaintUncovered(painter, looks.size(), lookAt, panX, panY, memo.m_covered, clip);
}

std::size_t PaintSeenLinks(ScenePainter& painter, const std::vector<LinkPicture>& links,
                           const ClipBox& clip)
{
    std::vector<LinkEnds> ends;
    ends.reserve(links.size());
    for (const LinkPicture& link : links)
        ends.push_back({link.start, link.end});
    const std::vector<bool> repeated = FindRepeatedLinks(ends);
    std::size_t painted = 0;
    for (std::size_t i = 0; i < links.size(); ++i)
    {
        // Only the ends count, not the colours: of links A, B, C where A and C share ends, B and C
        // are painted and 2 is returned.
        if (repeated[i])
            continue;
        PaintLink(painter, links[i], clip);
        ++painted;
    }
    return painted;
}
