// The painters of node and link pictures, and the one order and clipping they all paint in:
// the canvas paints on a wxDC, kestrel-cli with cairo and as SVG. Each painter draws the
// primitives as its toolkit does; what is drawn, where and in which order is decided here.
#ifndef KESTREL_SCENEPAINTER_H
#define KESTREL_SCENEPAINTER_H

#include "scene/Clip.h"
#include "scene/NodePicture.h"

#include <wx/string.h>

class ScenePainter
{
public:
    virtual ~ScenePainter() = default;

    /// The outline and fill of the node whose parts follow.
    virtual void BeginNode(const NodePicture& node) = 0;
    /// A rectangle filled and outlined 1 px wide inside `r` (the toolkit's DrawRectangle).
    virtual void Rectangle(const ScreenBox& r) = 0;
    /// The ellipse inscribed in `r`, filled and outlined.
    virtual void Ellipse(const ScreenBox& r) = 0;
    /// The line from (left, y) to (right, y) in the outline colour.
    virtual void Separator(std::int64_t left, std::int64_t right, std::int64_t y) = 0;
    /// `text` with its top-left corner at `at`, on a box of its extent in the fill colour.
    virtual void Text(const wxString& text, const ScreenPoint& at, const TextSize& size) = 0;

    /// The pen of the link whose parts follow (the arrowhead is filled black).
    virtual void BeginLink(const LinkPicture& link) = 0;
    /// The link spline through these four points, in range.
    virtual void Spline(const ScreenPoint points[4]) = 0;
    /// Parts of a link's curve (clipped), stroked as one path.
    virtual void Stroke(const Path& path) = 0;
    /// The arrowhead through these corners (shifted already), filled and outlined.
    virtual void Arrow(const ScreenPoint corners[3]) = 0;
};

/// Paints `node` (its title and label texts given) with what can reach `clip`.
void PaintNode(ScenePainter& painter, const NodePicture& node, const wxString& title,
               const wxString& label, const ClipBox& clip);
/// Paints the node of `look`, seen with the pan offset (panX, panY).
void PaintNodeLook(ScenePainter& painter, const NodeLook& look, std::int64_t panX,
                   std::int64_t panY, const ClipBox& clip);
/// Paints `link` in its colours with what can reach `clip`.
void PaintLink(ScenePainter& painter, const LinkPicture& link, const ClipBox& clip);
/// Paints the link shape from `start` to `end` with what can reach `clip`, in the colours the
/// painter has.
void PaintLinkShape(ScenePainter& painter, const ScreenPoint& start, const ScreenPoint& end,
                    const ClipBox& clip);

#endif
