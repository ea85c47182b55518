// The one way a picture of looks is painted, by the canvas (whole and damaged repaints alike)
// and by kestrel-cli's PNG: the nodes in drawing order, but those hidden under later ones; then
// the links, but all except the last of those with the same ends. What is left out changes no
// pixel but antialiased edges under later shapes (scene/CoveredNodes.h, RepeatedLinks.h).
#ifndef KESTREL_SEENPAINT_H
#define KESTREL_SEENPAINT_H

#include "scene/ScenePainter.h"

#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// Paints `count` nodes, the i-th of which `lookAt(i)` gives (canvas coordinates), seen with
/// the pan offset. With `view` (in the painter's units, which must be pixels), those that
/// later ones hide within it are left out. Returns how many were painted.
std::size_t PaintSeenNodes(ScenePainter& painter, std::size_t count,
                           const std::function<NodeLook(std::size_t)>& lookAt, std::int64_t panX,
                           std::int64_t panY, const wxRect* view, const ClipBox& clip);

/// Which nodes the last search found hidden, kept with all it looked at: the looks, the pan
/// and the view. A repaint of the same looks, seen the same way, finds the same nodes hidden,
/// so that a crowded view redrawn while nothing in it changed does not search again.
class SeenNodesMemo
{
public:
    /// Forgets what was kept, storage and all.
    void Forget();

private:
    friend std::size_t PaintSeenNodes(ScenePainter&, const std::vector<const NodeLook*>&,
                                      std::int64_t, std::int64_t, const wxRect&, const ClipBox&,
                                      std::uint32_t, SeenNodesMemo&);
    bool Holds(const std::vector<const NodeLook*>& looks, std::int64_t panX, std::int64_t panY,
               const wxRect& view, std::uint32_t textsGeneration) const;

    std::vector<NodeLook> m_looks;
    std::int64_t m_panX = 0;
    std::int64_t m_panY = 0;
    wxRect m_view;
    std::uint32_t m_textsGeneration = 0;
    std::vector<bool> m_covered;
};

/// As above, the nodes of `looks` within `view`, taking what hides what from `memo` when it
/// holds this very search, and keeping it there otherwise. A look names its texts by where
/// they are kept, so the memo also holds `textsGeneration`, which must change whenever a
/// string a look names may be replaced by another at the same place.
std::size_t PaintSeenNodes(ScenePainter& painter, const std::vector<const NodeLook*>& looks,
                           std::int64_t panX, std::int64_t panY, const wxRect& view,
                           const ClipBox& clip, std::uint32_t textsGeneration, SeenNodesMemo& memo);

/// Paints `links` (in the painter's units, in drawing order), leaving out all but the last of
/// those with the same ends. Returns how many were painted.
std::size_t PaintSeenLinks(ScenePainter& painter, const std::vector<LinkPicture>& links,
                           const ClipBox& clip);

#endif
