#include "scene/Clip.h"

#include <algorithm>
#include <cmath>

ClipBox ClipBoxAround(std::int64_t left, std::int64_t top, std::int64_t width,
                      std::int64_t height)
{
    return {static_cast<double>(left - kClipMargin), static_cast<double>(top - kClipMargin),
            static_cast<double>(left + width + kClipMargin),
            static_cast<double>(top + height + kClipMargin)};
}

bool Meets(const ScreenBox& box, const ClipBox& clip)
{
    return box.width > 0 && box.height > 0 &&
           clip.Meets(static_cast<double>(box.left), static_cast<double>(box.top),
                      static_cast<double>(box.Right() - 1), static_cast<double>(box.Bottom() - 1));
}

bool ClipRectangle(const ScreenBox& r, const ClipBox& clip, ScreenBox& out)
{
    if (!Meets(r, clip))
        return false;
    const auto left = static_cast<std::int64_t>(std::floor(clip.left));
    const auto top = static_cast<std::int64_t>(std::floor(clip.top));
    const auto right = static_cast<std::int64_t>(std::ceil(clip.right));
    const auto bottom = static_cast<std::int64_t>(std::ceil(clip.bottom));
    const std::int64_t x0 = std::max(r.left, left);
    const std::int64_t y0 = std::max(r.top, top);
    const std::int64_t x1 = std::min(r.Right(), right);
    const std::int64_t y1 = std::min(r.Bottom(), bottom);
    out = {x0, y0, x1 - x0, y1 - y0};
    return out.width > 0 && out.height > 0;
}

bool ClipHorizontalLine(std::int64_t& left, std::int64_t& right, std::int64_t y,
                        const ClipBox& clip)
{
    const auto y0 = static_cast<double>(y);
    if (y0 < clip.top || y0 > clip.bottom)
        return false;
    const std::int64_t lo = std::min(left, right);
    const std::int64_t hi = std::max(left, right);
    const auto boxLeft = static_cast<std::int64_t>(std::floor(clip.left));
    const auto boxRight = static_cast<std::int64_t>(std::ceil(clip.right));
    if (hi < boxLeft || lo > boxRight)
        return false;
    // A cut end moves to the box's edge; the direction of the line is kept.
    if (left <= right)
    {
        left = std::max(left, boxLeft);
        right = std::min(right, boxRight);
    }
    else
    {
        left = std::min(left, boxRight);
        right = std::max(right, boxLeft);
    }
    return true;
}

namespace
{
bool PointInRange(const PathPoint& p, const ClipBox& clip)
{
    return p.x >= clip.left - kSafeReach && p.x <= clip.right + kSafeReach &&
           p.y >= clip.top - kSafeReach && p.y <= clip.bottom + kSafeReach;
}

struct Segment
{
    PathPoint from;
    PathStep step;
};

void Hull(const Segment& s, double& left, double& top, double& right, double& bottom)
{
    left = std::min(s.from.x, s.step.to.x);
    right = std::max(s.from.x, s.step.to.x);
    top = std::min(s.from.y, s.step.to.y);
    bottom = std::max(s.from.y, s.step.to.y);
    if (s.step.kind == PathStep::kCurve)
    {
        left = std::min({left, s.step.c1.x, s.step.c2.x});
        right = std::max({right, s.step.c1.x, s.step.c2.x});
        top = std::min({top, s.step.c1.y, s.step.c2.y});
        bottom = std::max({bottom, s.step.c1.y, s.step.c2.y});
    }
}

PathPoint Lerp(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

void Split(const Segment& s, Segment& first, Segment& second)
{
    if (s.step.kind == PathStep::kLine)
    {
        const PathPoint m = Lerp(s.from, s.step.to);
        first = {s.from, {PathStep::kLine, {}, {}, m}};
        second = {m, {PathStep::kLine, {}, {}, s.step.to}};
        return;
    }
    // de Casteljau at t = 1/2.
    const PathPoint p01 = Lerp(s.from, s.step.c1);
    const PathPoint p12 = Lerp(s.step.c1, s.step.c2);
    const PathPoint p23 = Lerp(s.step.c2, s.step.to);
    const PathPoint p012 = Lerp(p01, p12);
    const PathPoint p123 = Lerp(p12, p23);
    const PathPoint m = Lerp(p012, p123);
    first = {s.from, {PathStep::kCurve, p01, p012, m}};
    second = {m, {PathStep::kCurve, p123, p23, s.step.to}};
}

class Clipper
{
public:
    Clipper(const ClipBox& clip, double reach) : m_clip(clip), m_reach(reach) {}

    void Add(const Segment& s, int depth)
    {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
        Hull(s, left, top, right, bottom);
        if (!m_clip.Meets(left - m_reach, top - m_reach, right + m_reach, bottom + m_reach))
        {
            m_open = false;
            return;
        }
        const bool inRange = PointInRange({left, top}, m_clip) &&
                             PointInRange({right, bottom}, m_clip);
        if (!inRange && depth < 96)
        {
            Segment first;
            Segment second;
            Split(s, first, second);
            Add(first, depth + 1);
            Add(second, depth + 1);
            return;
        }
        if (!m_open)
            m_out.push_back({PathStep::kMove, {}, {}, s.from});
        m_out.push_back(s.step);
        m_open = true;
    }

    void Break() { m_open = false; }
    Path Take() { return std::move(m_out); }

private:
    ClipBox m_clip;
    double m_reach;
    Path m_out;
    bool m_open = false;
};
} // namespace

bool PathInRange(const Path& path, const ClipBox& clip)
{
    for (const PathStep& step : path)
    {
        if (!PointInRange(step.to, clip))
            return false;
        if (step.kind == PathStep::kCurve &&
            (!PointInRange(step.c1, clip) || !PointInRange(step.c2, clip)))
            return false;
    }
    return true;
}

Path ClipPath(const Path& path, const ClipBox& clip, double reach)
{
    Clipper clipper(clip, reach);
    PathPoint at{0, 0};
    for (const PathStep& step : path)
    {
        if (step.kind == PathStep::kMove)
        {
            at = step.to;
            clipper.Break();
            continue;
        }
        clipper.Add({at, step}, 0);
        at = step.to;
    }
    return clipper.Take();
}
