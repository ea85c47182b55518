// The link picture and the test of whether it can reach an area, which culling relies on.
#include "canvas/LinkShape.h"

#include "canvas/DcPainter.h"

#include <algorithm>
#include <cmath>

namespace
{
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

double D(std::int64_t v) { return static_cast<double>(v); }

/// The link spline's four points (LinkSplinePoints) in double precision.
void SplinePoints(const ScreenPoint& s, const ScreenPoint& e, PointF& p0, PointF& p1, PointF& p2,
                  PointF& p3)
{
    ScreenPoint points[4];
    LinkSplinePoints(s, e, points);
    p0 = {D(points[0].x), D(points[0].y)};
    p1 = {D(points[1].x), D(points[1].y)};
    p2 = {D(points[2].x), D(points[2].y)};
    p3 = {D(points[3].x), D(points[3].y)};
}

/// The box [left, right] x [top, bottom], grown by `margin` and rounded outwards.
SceneBox Around(double left, double top, double right, double bottom, double margin)
{
    return {static_cast<std::int64_t>(std::floor(left - margin)),
            static_cast<std::int64_t>(std::floor(top - margin)),
            static_cast<std::int64_t>(std::ceil(right + margin)),
            static_cast<std::int64_t>(std::ceil(bottom + margin))};
}

struct InkPieces
{
    const SceneBox& within;
    double side, margin;
    std::vector<SceneBox>& pieces;

    /// The quadratic from a over c to b lies in the hull of its points: halved until each
    /// hull is small, the halves that cannot reach `within` left out.
    void Quad(const PointF& a, const PointF& c, const PointF& b, int depth)
    {
        const double left = std::min({a.x, c.x, b.x});
        const double right = std::max({a.x, c.x, b.x});
        const double top = std::min({a.y, c.y, b.y});
        const double bottom = std::max({a.y, c.y, b.y});
        const SceneBox box = Around(left, top, right, bottom, margin);
        if (!box.Meets(within))
            return;
        if (depth == 0 || (right - left <= side && bottom - top <= side))
        {
            pieces.push_back(box);
            return;
        }
        const PointF ac = Mid(a, c);
        const PointF cb = Mid(c, b);
        const PointF m = Mid(ac, cb);
        Quad(a, ac, m, depth - 1);
        Quad(m, cb, b, depth - 1);
    }

    void Line(const PointF& a, const PointF& b)
    {
        const SceneBox box = Around(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                    std::max(a.y, b.y), margin);
        if (box.Meets(within))
            pieces.push_back(box);
    }
};
} // namespace

bool LinkReaches(const ScreenPoint& s, const ScreenPoint& e, const wxRect& area)
{
    constexpr double kMargin = kLinkInkMargin;
    const ScreenBox arrow = LinkArrowHead::Bounds(e);
    const double arrowLeft = D(arrow.left);
    const double arrowRight = D(arrow.Right() - 1);
    const double arrowTop = D(arrow.top);
    const double arrowBottom = D(arrow.Bottom() - 1);
    // Most links are nowhere near the view: one box around everything settles those.
    const LinkExtent extent = LinkExtentOf(s, e);
    const double left = D(extent.left) - kMargin;
    const double right = D(extent.right) + kMargin;
    const double top = D(extent.top) - kMargin;
    const double bottom = D(extent.bottom) + kMargin;
    if (!BoxMeets(left, top, right, bottom, area))
        return false;

    if (BoxMeets(arrowLeft - kMargin, arrowTop - kMargin, arrowRight + kMargin,
                 arrowBottom + kMargin, area) ||
        BoxMeets(D(s.x) - kMargin, D(s.y) - kMargin, D(s.x) + kMargin,
                 D(s.y) + kLinkLead / 2 + 1 + kMargin, area) ||
        BoxMeets(D(e.x) - kMargin, D(e.y) - kLinkLead / 2 - 1 - kMargin, D(e.x) + kMargin,
                 D(e.y) + kMargin, area))
        return true;
    PointF p0, p1, p2, p3;
    SplinePoints(s, e, p0, p1, p2, p3);
    const PointF m12 = Mid(p1, p2);
    // Deep enough to halve a curve across the whole 64-bit plane down to 64 px pieces.
    return QuadReaches(Mid(p0, p1), p1, m12, area, kMargin + 1, 48) ||
           QuadReaches(m12, p2, Mid(p2, p3), area, kMargin + 1, 48);
}

void LinkInkPieces(const ScreenPoint& s, const ScreenPoint& e, const SceneBox& within, double side,
                   bool lead, std::vector<SceneBox>& pieces)
{
    pieces.clear();
    InkPieces ink{within, side, kLinkBoxMargin, pieces};
    PointF p0, p1, p2, p3;
    SplinePoints(s, e, p0, p1, p2, p3);
    const PointF m01 = Mid(p0, p1);
    const PointF m12 = Mid(p1, p2);
    const PointF m23 = Mid(p2, p3);
    ink.Line(lead ? p0 : m01, m01);
    // Deep enough to halve a curve across the whole 64-bit plane down to small pieces.
    ink.Quad(m01, p1, m12, 64);
    ink.Quad(m12, p2, m23, 64);
    ink.Line(m23, p3);
    const ScreenBox arrow = LinkArrowHead::Bounds(e);
    ink.Line({D(arrow.left), D(arrow.top)}, {D(arrow.Right() - 1), D(arrow.Bottom() - 1)});
}

void DrawLinkShape(wxDC& dc, const ScreenPoint& start, const ScreenPoint& end)
{
    DcPainter painter(dc, nullptr);
    PaintLinkShape(painter, start, end, painter.Clip());
}

ScreenBox LinkArrowHead::Bounds(const ScreenPoint& end)
{
    return {end.x + kShiftRight - kHalfWidth, end.y - kBackAbove, 2 * kHalfWidth + 1,
            kBackAbove + kTipBelow + 1};
}
