// Cutting geometry down to what a painter can hold. Cairo keeps coordinates in 24.8 fixed
// point, so anything more than about 2^23 px from the surface's origin wraps around and is
// drawn folded back into view. Every shape is therefore clipped, in 64-bit integers or double
// precision, to a box a little larger than the area painted before it is handed over: what
// lies in the area is drawn exactly as the same shape would be anywhere within range, and
// what was cut away lies outside the box, where no pixel of the area can show it.
#ifndef KESTREL_CLIP_H
#define KESTREL_CLIP_H

#include "scene/NodePicture.h"
#include "scene/ScreenGeometry.h"

/// How far the clip box reaches beyond the area painted: more than any pen, antialiasing and
/// glyph overhang put ink beyond a shape's edge.
inline constexpr std::int64_t kClipMargin = 64;
/// Geometry within this distance of the area painted is handed over as it is.
inline constexpr double kSafeReach = 1 << 21;

/// The clip box of the area (left, top, width, height), in the painter's units.
ClipBox ClipBoxAround(std::int64_t left, std::int64_t top, std::int64_t width,
                      std::int64_t height);

/// Whether any pixel of `box` lies in `clip`.
bool Meets(const ScreenBox& box, const ClipBox& clip);

/// `r` cut to `clip`, for a rectangle filled and outlined 1 px wide; false when nothing is
/// left. The cut edges lie on the clip box, outside the area painted.
bool ClipRectangle(const ScreenBox& r, const ClipBox& clip, ScreenBox& out);

/// The horizontal line from (left, y) to (right, y), both ends drawn, cut to `clip`.
bool ClipHorizontalLine(std::int64_t& left, std::int64_t& right, std::int64_t y,
                        const ClipBox& clip);

/// Whether every point of `path` lies within kSafeReach of `clip`.
bool PathInRange(const Path& path, const ClipBox& clip);

/// The parts of `path` that can put ink (a stroke reaching `reach` px from the curve) into
/// `clip`, each within range: segments that miss it are left out (a gap starts a new
/// subpath), and segments too long to hand over are halved until the halves are short enough
/// or miss it. Halving a curve keeps its points exactly, up to rounding.
Path ClipPath(const Path& path, const ClipBox& clip, double reach);

#endif
