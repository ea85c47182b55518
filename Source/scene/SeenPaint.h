// The one way a picture of looks is painted, by the canvas (whole and damaged repaints alike)
// and by kestrel-cli's PNG: the nodes in drawing order, but those hidden under later ones; then
// the links, but all except the last of those with the same ends. What is left out changes no
// pixel but antialiased edges under later shapes (scene/CoveredNodes.h, RepeatedLinks.h).
#ifndef KESTREL_SEENPAINT_H
#define KESTREL_SEENPAINT_H

#include "scene/ScenePainter.h"

#include <wx/gdicmn.h>

#include <cstddef>
#include <functional>
#include <vector>

/// Paints `count` nodes, the i-th of which `lookAt(i)` gives (canvas coordinates), seen with
/// the pan offset. With `view` (in the painter's units, which must be pixels), those that
/// later ones hide within it are left out. Returns how many were painted.
std::size_t PaintSeenNodes(ScenePainter& painter, std::size_t count,
                           const std::function<NodeLook(std::size_t)>& lookAt, std::int64_t panX,
                           std::int64_t panY, const wxRect* view, const ClipBox& clip);

/// Paints `links` (in the painter's units, in drawing order), leaving out all but the last of
/// those with the same ends. Returns how many were painted.
std::size_t PaintSeenLinks(ScenePainter& painter, const std::vector<LinkPicture>& links,
                           const ClipBox& clip);

#endif
