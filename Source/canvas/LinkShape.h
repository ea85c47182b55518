// A link's picture: a spline from a parent's bottom connector to a child's top connector and
// an arrowhead at the child's end; and the test, for culling, of whether it can reach an area.
#ifndef KESTREL_LINKSHAPE_H
#define KESTREL_LINKSHAPE_H

#include <wx/gdicmn.h>

class wxDC;

/// The link picture from `start` to `end` with the DC's pen and brush: a spline that leaves
/// straight down and arrives from above, and an arrowhead (LinkArrowHead) at `end`.
void DrawLinkShape(wxDC& dc, const wxPoint& start, const wxPoint& end);

/// Whether the link picture from `start` to `end`, drawn with a pen of up to 2 px, can put
/// a pixel into `area`. May say yes for a link that misses it narrowly, never no for one
/// that reaches it.
bool LinkReaches(const wxPoint& start, const wxPoint& end, const wxRect& area);

/// The arrowhead at the end of a link, relative to the end point: the tip lies below it, the
/// two back corners above it, and the whole triangle is drawn shifted to the right.
struct LinkArrowHead
{
    static constexpr int kTipBelow = 10;
    static constexpr int kBackAbove = 7;
    static constexpr int kHalfWidth = 7;
    static constexpr int kShiftRight = 2;

    /// The corners before the shift: tip, back left, back right.
    static void Corners(const wxPoint& end, wxPoint corners[3]);
    /// The pixels the drawn triangle covers at most, before pen and antialiasing.
    static wxRect Bounds(const wxPoint& end);
};

/// Whether the box [left, right] x [top, bottom] (inclusive) meets `area`.
inline bool BoxMeets(double left, double top, double right, double bottom, const wxRect& area)
{
    return right >= area.x && left < area.x + area.width && bottom >= area.y &&
           top < area.y + area.height;
}

#endif
