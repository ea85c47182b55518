// A link's picture on a wxDC: a spline from a parent's bottom connector to a child's top
// connector and an arrowhead at the child's end (scene/NodePicture.h describes it); the test,
// for culling, of whether it can reach an area; and where its ink can lie, for damage.
#ifndef KESTREL_LINKSHAPE_H
#define KESTREL_LINKSHAPE_H

#include "canvas/SceneIndex.h"
#include "scene/NodePicture.h"

#include <wx/gdicmn.h>

#include <vector>

class wxDC;

/// The link picture from `start` to `end` with the DC's pen and brush: a spline that leaves
/// straight down and arrives from above, and an arrowhead at `end`. What lies beyond the DC's
/// area is clipped away first, so ends far outside the int or cairo range draw the same
/// pixels in the area as the same link within range would.
void DrawLinkShape(wxDC& dc, const ScreenPoint& start, const ScreenPoint& end);
inline void DrawLinkShape(wxDC& dc, const wxPoint& start, const wxPoint& end)
{
    DrawLinkShape(dc, ScreenPoint{start.x, start.y}, ScreenPoint{end.x, end.y});
}

/// Whether the link picture from `start` to `end`, drawn with a pen of up to 2 px, can put
/// a pixel into `area`. May say yes for a link that misses it narrowly, never no for one
/// that reaches it.
bool LinkReaches(const ScreenPoint& start, const ScreenPoint& end, const wxRect& area);
inline bool LinkReaches(const wxPoint& start, const wxPoint& end, const wxRect& area)
{
    return LinkReaches(ScreenPoint{start.x, start.y}, ScreenPoint{end.x, end.y}, area);
}

/// How far the box the canvas keeps for a link reaches beyond its extent (LinkExtentOf): the
/// ink margin, and two pixels more than LinkReaches's first box.
inline constexpr int kLinkBoxMargin = kLinkInkMargin + 2;

/// Boxes, edges included, that together hold every pixel the link picture from `start` to
/// `end` can put into `within`, each piece of the curve about `side` px across before the
/// pen's reach is added: where the link's ink can lie, not the whole box around it, so that
/// what only crosses the box is left alone. Without `lead` the straight lead out of `start`
/// is left out but where the curve joins it: its pixels are the same for every link that
/// leaves `start` in the same pen. Replaces what `pieces` held.
void LinkInkPieces(const ScreenPoint& start, const ScreenPoint& end, const SceneBox& within,
                   double side, bool lead, std::vector<SceneBox>& pieces);

/// The arrowhead at the end of a link (scene/NodePicture.h: ArrowHead).
struct LinkArrowHead : ArrowHead
{
    /// The pixels the drawn triangle covers at most, before pen and antialiasing.
    static ScreenBox Bounds(const ScreenPoint& end);
};

/// Whether the box [left, right] x [top, bottom] (inclusive) meets `area`.
inline bool BoxMeets(double left, double top, double right, double bottom, const wxRect& area)
{
    return right >= area.x && left < area.x + area.width && bottom >= area.y &&
           top < area.y + area.height;
}

#endif
