/*
 * Works out which parts of a node or link can reach the clip box and hands just those to the
 * abstract painter. BeginNode and BeginLink come before the parts because they set the colours the
 * parts use; PaintLinkShape has no such step and draws with what the painter already holds.
 * Rectangles and separators are cut to the box, while ellipses, texts and arrowheads are passed
 * whole or dropped.
 */
#include "scene/ScenePainter.h"

namespace
{
ScreenBox TextBox(const ScreenPoint& at, const TextSize& size)
{
    return {at.x, at.y, size.width, size.height};
}

void CutRectangle(ScenePainter& painter, const ScreenBox& r, const ClipBox& clip)
{
    ScreenBox cut;
    if (ClipRectangle(r, clip, cut))
        painter.Rectangle(cut);
}
} // namespace

void PaintNode(ScenePainter& painter, const NodePicture& node, const wxString& title,
               const wxString& label, const ClipBox& clip)
{
    const ScreenBox titleBox = TextBox(node.title, node.texts.title);
    const ScreenBox labelBox = TextBox(node.label, node.texts.label);
    const ScreenBox reach = ReachAroundBody(node.body, 0);
    // The texts are tested apart from the body, so a title or label that meets the box keeps the
    // node even when its body does not.
    if (!Meets(reach, clip) && !Meets(titleBox, clip) && !Meets(labelBox, clip))
        return;
    painter.BeginNode(node);
    CutRectangle(painter, node.top, clip);
    if (node.ellipse)
    {
        // A body is as large as its texts make it, well within range once it meets the box.
        if (Meets(node.body, clip))
            painter.Ellipse(node.body);
    }
    else
    {
        CutRectangle(painter, node.bottom, clip);
        CutRectangle(painter, node.body, clip);
    }
    if (Meets(titleBox, clip))
        painter.Text(title, node.title, node.texts.title);
    // Copies for the clipping call to shorten, since `node` is const.
    std::int64_t left = node.separatorLeft;
    std::int64_t right = node.separatorRight;
    if (ClipHorizontalLine(left, right, node.separatorY, clip))
        painter.Separator(left, right, node.separatorY);
    if (Meets(labelBox, clip))
        painter.Text(label, node.label, node.texts.label);
}

void PaintNodeLook(ScenePainter& painter, const NodeLook& look, std::int64_t panX,
                   std::int64_t panY, const ClipBox& clip)
{
    PaintNode(painter, look.Picture(panX, panY), look.Title(), look.Label(), clip);
}

void PaintLinkShape(ScenePainter& painter, const ScreenPoint& start, const ScreenPoint& end,
                    const ClipBox& clip)
{
    const Path curve = LinkCurve(start, end);
    if (PathInRange(curve, clip))
    {
        ScreenPoint points[4];
        LinkSplinePoints(start, end, points);
        painter.Spline(points);
    }
    else
    {
        const Path cut = ClipPath(curve, clip, 4);
        if (!cut.empty())
            painter.Stroke(cut);
    }

    ScreenPoint corners[3];
    ArrowCorners(end, corners);
    // The triangle and a pen's width around it.
    const ScreenBox arrow{corners[1].x - 2, corners[1].y - 2, corners[2].x - corners[1].x + 5,
                          corners[0].y - corners[1].y + 5};
    // With corners (10, 20), (6, 12) and (14, 12) the box covers columns 4 to 16 and rows 10 to
    // 22, two pixels more on each side. The sums need corner 0 to be the lowest and corners 1 and
    // 2 the upper left and right.
    if (Meets(arrow, clip))
        painter.Arrow(corners);
}

void PaintLink(ScenePainter& painter, const LinkPicture& link, const ClipBox& clip)
{
    painter.BeginLink(link);
    PaintLinkShape(painter, link.start, link.end, clip);
}
