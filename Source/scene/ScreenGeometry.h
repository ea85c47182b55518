// Screen geometry in 64-bit integers. A node's Position and the pan offset each take the whole
// 32-bit range, so their sum (and a size added to it) does not fit in an int; every sum of the
// two is worked out here, where it cannot overflow, and only geometry near the view is ever
// turned back into the toolkit's ints.
#ifndef KESTREL_SCREENGEOMETRY_H
#define KESTREL_SCREENGEOMETRY_H

#include <algorithm>
#include <cstdint>
#include <limits>

struct ScreenPoint
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const ScreenPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const ScreenPoint& o) const { return !(*this == o); }
};

/// A box of `width` x `height` pixels with its top-left pixel at (left, top).
struct ScreenBox
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t Right() const { return left + width; }   ///< one past the last column
    std::int64_t Bottom() const { return top + height; } ///< one past the last row
};

/// An area in double precision, edges included: what may be handed to a painter.
struct ClipBox
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool Meets(double l, double t, double r, double b) const
    {
        return r >= left && l <= right && b >= top && t <= bottom;
    }
};

/// The nearest int to `v`.
inline int SaturateToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

inline std::int64_t Wide(int v) { return static_cast<std::int64_t>(v); }

#endif
