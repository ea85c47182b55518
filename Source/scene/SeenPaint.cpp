#include "scene/SeenPaint.h"

#include "scene/CoveredNodes.h"
#include "scene/RepeatedLinks.h"

std::size_t PaintSeenNodes(ScenePainter& painter, std::size_t count,
                           const std::function<NodeLook(std::size_t)>& lookAt, std::int64_t panX,
                           std::int64_t panY, const wxRect* view, const ClipBox& clip)
{
    std::vector<bool> covered;
    if (view != nullptr)
    {
        std::vector<NodeFootprint> footprints;
        footprints.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
        {
            const NodeLook look = lookAt(i);
            footprints.push_back(FootprintOf(look.Picture(panX, panY), look.KnownInk()));
        }
        covered = FindCoveredNodes(footprints, *view);
    }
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
        if (repeated[i])
            continue;
        PaintLink(painter, links[i], clip);
        ++painted;
    }
    return painted;
}
