// The link picture and the test of whether it can reach an area, which culling relies on.
#include "canvas/LinkShape.h"

#include "scene/Clip.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <algorithm>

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

// Where a spline's control points lie in range, the toolkit draws it as it always has.
void DrawInRange(wxDC& dc, const ScreenPoint& start, const ScreenPoint& end)
{
    ScreenPoint points[4];
    LinkSplinePoints(start, end, points);
    wxPoint curve[4];
    for (int i = 0; i < 4; ++i)
        curve[i] = wxPoint(static_cast<int>(points[i].x), static_cast<int>(points[i].y));
    dc.DrawSpline(4, curve);
}

// The parts of the curve that reach the clip box, as one path in double precision.
void DrawClipped(wxDC& dc, const Path& path)
{
    if (path.empty())
        return;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (gc != nullptr)
    {
        wxGraphicsPath drawn = gc->CreatePath();
        for (const PathStep& step : path)
        {
            if (step.kind == PathStep::kMove)
                drawn.MoveToPoint(step.to.x, step.to.y);
            else if (step.kind == PathStep::kLine)
                drawn.AddLineToPoint(step.to.x, step.to.y);
            else
                drawn.AddCurveToPoint(step.c1.x, step.c1.y, step.c2.x, step.c2.y, step.to.x,
                                      step.to.y);
        }
        gc->StrokePath(drawn);
        return;
    }
    // A DC without a graphics context draws the pieces' ends joined by lines.
    std::vector<wxPoint> line;
    const auto flush = [&]()
    {
        if (line.size() > 1)
            dc.DrawLines(static_cast<int>(line.size()), line.data());
        line.clear();
    };
    for (const PathStep& step : path)
    {
        if (step.kind == PathStep::kMove)
            flush();
        line.push_back(wxPoint(static_cast<int>(step.to.x), static_cast<int>(step.to.y)));
    }
    flush();
}
} // namespace

ClipBox DcClipBox(wxDC& dc)
{
    const wxSize size = dc.GetSize();
    const wxCoord x0 = dc.DeviceToLogicalX(0);
    const wxCoord y0 = dc.DeviceToLogicalY(0);
    const wxCoord x1 = dc.DeviceToLogicalX(size.x);
    const wxCoord y1 = dc.DeviceToLogicalY(size.y);
    return ClipBoxAround(std::min(x0, x1), std::min(y0, y1), std::abs(Wide(x1) - x0),
                         std::abs(Wide(y1) - y0));
}

bool LinkReaches(const ScreenPoint& s, const ScreenPoint& e, const wxRect& area)
{
    constexpr double kMargin = 6; // half the pen, antialiasing, rounding of the midpoints
    const ScreenBox arrow = LinkArrowHead::Bounds(e);
    const double arrowLeft = D(arrow.left);
    const double arrowRight = D(arrow.Right() - 1);
    const double arrowTop = D(arrow.top);
    const double arrowBottom = D(arrow.Bottom() - 1);
    // Most links are nowhere near the view: one box around everything settles those.
    const double left = std::min(D(s.x), arrowLeft) - kMargin;
    const double right = std::max(D(s.x), arrowRight) + kMargin;
    const double top = std::min(D(s.y), D(e.y) - kLinkLead) - kMargin;
    const double bottom = std::max(D(s.y) + kLinkLead, arrowBottom) + kMargin;
    if (!BoxMeets(left, top, right, bottom, area))
        return false;

    if (BoxMeets(arrowLeft - kMargin, arrowTop - kMargin, arrowRight + kMargin,
                 arrowBottom + kMargin, area) ||
        BoxMeets(D(s.x) - kMargin, D(s.y) - kMargin, D(s.x) + kMargin,
                 D(s.y) + kLinkLead / 2 + 1 + kMargin, area) ||
        BoxMeets(D(e.x) - kMargin, D(e.y) - kLinkLead / 2 - 1 - kMargin, D(e.x) + kMargin,
                 D(e.y) + kMargin, area))
        return true;
    const PointF p0{D(s.x), D(s.y)};
    const PointF p1{D(s.x), D(s.y) + kLinkLead};
    const PointF p2{D(e.x), D(e.y) - kLinkLead};
    const PointF p3{D(e.x), D(e.y)};
    const PointF m12 = Mid(p1, p2);
    // Deep enough to halve a curve across the whole 64-bit plane down to 64 px pieces.
    return QuadReaches(Mid(p0, p1), p1, m12, area, kMargin + 1, 48) ||
           QuadReaches(m12, p2, Mid(p2, p3), area, kMargin + 1, 48);
}

void DrawLinkShape(wxDC& dc, const ScreenPoint& start, const ScreenPoint& end)
{
    const ClipBox clip = DcClipBox(dc);
    const Path curve = LinkCurve(start, end);
    if (PathInRange(curve, clip))
        DrawInRange(dc, start, end);
    else
        DrawClipped(dc, ClipPath(curve, clip, 4));

    const ScreenBox arrow = LinkArrowHead::Bounds(end);
    // A pen's width beyond the triangle.
    if (!Meets(ScreenBox{arrow.left - 2, arrow.top - 2, arrow.width + 4, arrow.height + 4}, clip))
        return;
    ScreenPoint corners[3];
    ArrowCorners(end, corners);
    wxPoint points[3];
    for (int i = 0; i < 3; ++i)
        points[i] = wxPoint(static_cast<int>(corners[i].x - LinkArrowHead::kShiftRight),
                            static_cast<int>(corners[i].y));
    dc.DrawPolygon(3, points, LinkArrowHead::kShiftRight, 0, wxODDEVEN_RULE);
}

ScreenBox LinkArrowHead::Bounds(const ScreenPoint& end)
{
    return {end.x + kShiftRight - kHalfWidth, end.y - kBackAbove, 2 * kHalfWidth + 1,
            kBackAbove + kTipBelow + 1};
}
