// The link picture and the test of whether it can reach an area, which culling relies on.
#include "canvas/LinkShape.h"

#include <wx/dc.h>

#include <algorithm>

namespace
{
// How far a link's curve runs straight out of its connector before it bends.
constexpr int kLinkLead = 30;

struct PointF
{
    double x, y;
};

PointF Mid(const PointF& a, const PointF& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

// Whether the quadratic curve from a over control c to b can come within `margin` of
// `area`. A curve lies inside the hull of its control points; halving it until the hull
// misses the area or is small settles the question without drawing.
bool QuadReaches(const PointF& a, const PointF& c, const PointF& b, const wxRect& area,
                 double margin, int depth)
{
    const double left = std::min({a.x, c.x, b.x}) - margin;
    const double right = std::max({a.x, c.x, b.x}) + margin;
    const double top = std::min({a.y, c.y, b.y}) - margin;
    const double bottom = std::max({a.y, c.y, b.y}) + margin;
    if (!BoxMeets(left, top, right, bottom, area))
        return false;
    if (depth == 0 || (right - left < 64 && bottom - top < 64))
        return true;
    const PointF ac = Mid(a, c);
    const PointF cb = Mid(c, b);
    const PointF m = Mid(ac, cb);
    return QuadReaches(a, ac, m, area, margin, depth - 1) ||
           QuadReaches(m, cb, b, area, margin, depth - 1);
}

// Whether the link picture from s to e can reach `area`. The spline through s, p1, p2, e is
// drawn as a line to the midpoint of s and p1, a quadratic piece to the midpoint of p1 and
// p2 (control p1), another to the midpoint of p2 and e (control p2), and a line to e; then
// the arrowhead at e.
} // namespace

bool LinkReaches(const wxPoint& s, const wxPoint& e, const wxRect& area)
{
    constexpr double kMargin = 6; // half the pen, antialiasing, rounding of the midpoints
    const wxRect arrow = LinkArrowHead::Bounds(e);
    // Most links are nowhere near the view: one box around everything settles those.
    const double left = std::min(s.x, arrow.GetLeft()) - kMargin;
    const double right = std::max(s.x, arrow.GetRight()) + kMargin;
    const double top = std::min(s.y, e.y - kLinkLead) - kMargin;
    const double bottom = std::max(s.y + kLinkLead, arrow.GetBottom()) + kMargin;
    if (!BoxMeets(left, top, right, bottom, area))
        return false;

    if (BoxMeets(arrow.GetLeft() - kMargin, arrow.GetTop() - kMargin, arrow.GetRight() + kMargin,
                 arrow.GetBottom() + kMargin, area) ||
        BoxMeets(s.x - kMargin, s.y - kMargin, s.x + kMargin, s.y + kLinkLead / 2 + 1 + kMargin,
                 area) ||
        BoxMeets(e.x - kMargin, e.y - kLinkLead / 2 - 1 - kMargin, e.x + kMargin, e.y + kMargin,
                 area))
        return true;
    const PointF p0{double(s.x), double(s.y)};
    const PointF p1{double(s.x), double(s.y + kLinkLead)};
    const PointF p2{double(e.x), double(e.y - kLinkLead)};
    const PointF p3{double(e.x), double(e.y)};
    const PointF m12 = Mid(p1, p2);
    return QuadReaches(Mid(p0, p1), p1, m12, area, kMargin + 1, 16) ||
           QuadReaches(m12, p2, Mid(p2, p3), area, kMargin + 1, 16);
}

void DrawLinkShape(wxDC& dc, const wxPoint& start, const wxPoint& end)
{
    const wxPoint curve[4] = {start, wxPoint(start.x, start.y + kLinkLead),
                              wxPoint(end.x, end.y - kLinkLead), end};
    dc.DrawSpline(4, curve);

    wxPoint arrow[3];
    LinkArrowHead::Corners(end, arrow);
    dc.DrawPolygon(3, arrow, LinkArrowHead::kShiftRight, 0, wxODDEVEN_RULE);
}

// The tip is the downward unit vector scaled by 10; the back corners are that vector turned by
// 2.3565 and 3.9275 rad, scaled by 10 and truncated: (-7, -7) and (7, -7).
void LinkArrowHead::Corners(const wxPoint& end, wxPoint corners[3])
{
    corners[0] = wxPoint(end.x, end.y + kTipBelow);
    corners[1] = wxPoint(end.x - kHalfWidth, end.y - kBackAbove);
    corners[2] = wxPoint(end.x + kHalfWidth, end.y - kBackAbove);
}

wxRect LinkArrowHead::Bounds(const wxPoint& end)
{
    return wxRect(end.x + kShiftRight - kHalfWidth, end.y - kBackAbove, 2 * kHalfWidth + 1,
                  kBackAbove + kTipBelow + 1);
}
