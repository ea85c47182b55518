// The bounds that culling and the kept picture trust: no bound may be smaller than what it
// bounds. Each case paints a node or link through a painter that records where every shape
// went, and checks each shape against the bound the canvas would use for it.
#include "canvas/LinkShape.h"
#include "model/Node.h"
#include "scene/NodeSizes.h"
#include "scene/ScenePainter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/// Every shape painted, as the box of pixels it covers before pen and antialiasing.
class RecordingPainter : public ScenePainter
{
public:
    struct Shape
    {
        ScreenBox box;
        bool text;
    };
    std::vector<Shape> shapes;
    // Grows over every link painted with this recorder, whereas arrowCorners holds just the latest
    // arrow.
    std::vector<PathPoint> curvePoints;
    std::vector<ScreenPoint> arrowCorners;

    void BeginNode(const NodePicture&) override {}
    void Rectangle(const ScreenBox& r) override { shapes.push_back({r, false}); }
    void Ellipse(const ScreenBox& r) override { shapes.push_back({r, false}); }
    void Separator(std::int64_t left, std::int64_t right, std::int64_t y) override
    {
        // Both ends are inclusive, hence the extra pixel: a line from 10 to 14 is 5 wide and 1
        // high.
        shapes.push_back({{left, y, right - left + 1, 1}, false});
    }
    void Text(const wxString&, const ScreenPoint& at, const TextSize& size) override
    {
        // Marked as text because glyphs are allowed more overhang than drawn shapes when the
        // bounds are checked.
        shapes.push_back({{at.x, at.y, size.width, size.height}, true});
    }
    void BeginLink(const LinkPicture&) override {}
    void Spline(const ScreenPoint points[4]) override
    {
        // The toolkit's spline is LinkCurve's path; sample it densely.
        AddPath(LinkCurve(points[0], points[3]));
    }
    void Stroke(const Path& path) override { AddPath(path); }
    void Arrow(const ScreenPoint corners[3]) override { arrowCorners.assign(corners, corners + 3); }

private:
    // Turns a path into points: a curve step becomes 64 samples, any other step just its end
    // point, so nothing between the ends of a straight step is recorded.
    void AddPath(const Path& path)
    {
        // The pen starts at the origin, so a path has to open with a step that is not a curve for
        // its first samples to be right.
        PathPoint at{0, 0};
        for (const PathStep& step : path)
        {
            if (step.kind == PathStep::kCurve)
                for (int i = 1; i <= 64; ++i)
                {
                    // The cubic Bezier formula, with at as the start point. At i = 32, t is 0.5
                    // and the four points weigh 1/8, 3/8, 3/8 and 1/8. The loop starts at 1
                    // because t = 0 is the point where the previous step ended.
                    const double t = i / 64.0;
                    const double u = 1 - t;
                    curvePoints.push_back({u * u * u * at.x + 3 * u * u * t * step.c1.x +
                                               3 * u * t * t * step.c2.x + t * t * t * step.to.x,
                                           u * u * u * at.y + 3 * u * u * t * step.c1.y +
                                               3 * u * t * t * step.c2.y + t * t * t * step.to.y});
                }
            else
                curvePoints.push_back(step.to);
            at = step.to;
        }
    }
};

// Edges may coincide: a box counts as inside itself.
bool Inside(const ScreenBox& inner, const ScreenBox& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

// Moves each side out by the given amount, so {10, 10, 20, 5} grown by 2 is {8, 8, 24, 9}.
ScreenBox Grown(const ScreenBox& box, std::int64_t by)
{
    return {box.left - by, box.top - by, box.width + 2 * by, box.height + 2 * by};
}

// Wide enough to hold the nodes even when panned by 2^33, about 8.6e9, so that clipping does not
// hide a shape from the checks.
const ClipBox kEverywhere{-1e15, -1e15, 1e15, 1e15};

/// Measures every node's texts as these extents.
class FixedTextMeasurer final : public NodeTextMeasurer
{
public:
    explicit FixedTextMeasurer(const NodeTextSizes& texts) : m_texts(texts) {}
    MeasuredTexts Measure(const Node& node, unsigned) override
    {
        // The result points at the node's own strings, so the node must outlive it.
        return {m_texts, &node.NodeType(), &node.NodeText()};
    }

private:
    NodeTextSizes m_texts;
};

struct NodeCase
{
    const char* name;
    const char* type;
    const char* label;
    NodeTextSizes texts;
    wxPoint position;
};

class NodeBoundsTest : public ::testing::TestWithParam<NodeCase>
{
};

// Sizes a node from fixed text extents, paints its look and holds every recorded shape against two
// bounds: the look's own reach, which must also cover ink, and NodeReach, which is checked for the
// bare shapes only.
TEST_P(NodeBoundsTest, EveryShapeLiesInTheNodesReach)
{
    const NodeCase& c = GetParam();
    Node node(c.type);
    node.SetNodeText(c.label);
    node.SetPosition(c.position);
    FixedTextMeasurer measurer(c.texts);
    // Has to come before the look is taken and NodeReach is called, so that both see a node sized
    // for these texts.
    NodeSizes(measurer).Size(node, 3);
    const NodeLook look = LookOfNode(node, 3, {c.texts, &node.NodeType(), &node.NodeText()});
    // The second pan is -2^33, which does not fit in 32 bits, so arithmetic narrowed to int along
    // the way would show up as a shape outside its bound.
    for (const std::int64_t pan : {std::int64_t{0}, -(std::int64_t{1} << 33)})
    {
        RecordingPainter painter;
        PaintNodeLook(painter, look, pan, -pan, kEverywhere);
        // Keeps the loop below from passing just because little or nothing was painted.
        ASSERT_GE(painter.shapes.size(), 4u);
        // The look's reach is not panned, so it is shifted here by the offsets the painting used:
        // pan across and -pan down. NodeReach takes the same offsets as arguments.
        ScreenBox reach = look.Reach();
        reach.left += pan;
        reach.top -= pan;
        const ScreenBox shapes = NodeReach(node, pan, -pan, 0);
        for (const RecordingPainter::Shape& shape : painter.shapes)
        {
            // A pen and its antialiasing reach a pixel or two past a shape; glyphs may overhang
            // their text's box by up to a line of its height.
            const std::int64_t ink = shape.text ? shape.box.height : 2;
            EXPECT_TRUE(Inside(Grown(shape.box, ink), reach))
                << "a shape at " << shape.box.left << "," << shape.box.top << " of "
                << shape.box.width << " x " << shape.box.height;
            // Text is left out here because its extent may exceed the box that NodeReach gives;
            // only the look's reach has to cover it.
            if (!shape.text)
            {
                EXPECT_TRUE(Inside(shape.box, shapes)) << "outside NodeReach";
            }
        }
    }
}

// The rows vary which text is widest or tallest. The last one puts x at 2147483347, 300 short of
// the int maximum, and y at its far negative end, so edges worked out in 32 bits could overflow.
// Row names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Nodes, NodeBoundsTest,
    ::testing::Values(NodeCase{"EmptyBranch", "Selector", "", {{75, 17}, {0, 0}}, {30, 40}},
                      NodeCase{"Function", "Action", "Patrol", {{62, 17}, {41, 17}}, {-500, 9}},
                      NodeCase{"WideLabel", "Sequence", "x", {{80, 17}, {900, 17}}, {0, 0}},
                      NodeCase{"WideTitle", "Sequence", "", {{3000, 17}, {10, 17}}, {7, -7}},
                      NodeCase{"TallTexts", "Action", "", {{20, 90}, {20, 60}}, {0, 0}},
                      NodeCase{"AtTheIntLimit",
                               "Selector",
                               "far",
                               {{75, 17}, {21, 17}},
                               {2147483647 - 300, -2147483647}}),
    [](const ::testing::TestParamInfo<NodeCase>& row) { return row.param.name; });

TEST(NodeSizeBound, LargerExtentsNeverGiveASmallerNode)
{
    // The kept picture bounds a node it has not measured by the size for bounds on its texts.
    const TextSize sizes[] = {{0, 0}, {1, 17}, {66, 17}, {67, 17}, {75, 17}, {80, 20}, {999, 17}};
    // Tries all 7^4 = 2401 combinations of two texts and two bounds.
    for (const TextSize& title : sizes)
        for (const TextSize& label : sizes)
            for (const TextSize& titleBound : sizes)
                for (const TextSize& labelBound : sizes)
                {
                    // Skips pairs where the bound is smaller in either dimension: {999, 17} does
                    // not bound {80, 20}, since 17 is less than 20.
                    if (titleBound.width < title.width || titleBound.height < title.height ||
                        labelBound.width < label.width || labelBound.height < label.height)
                        continue;
                    const ScreenPoint size = NodeSizeFor({title, label});
                    const ScreenPoint bound = NodeSizeFor({titleBound, labelBound});
                    EXPECT_GE(bound.x, size.x);
                    EXPECT_GE(bound.y, size.y);
                }
}

struct LinkCase
{
    const char* name;
    ScreenPoint start;
    ScreenPoint end;
};

class LinkBoundsTest : public ::testing::TestWithParam<LinkCase>
{
};

// Samples what a link paints and asks LinkReaches about the single pixels there; one refusal would
// mean that culling could drop a visible part of the link.
TEST_P(LinkBoundsTest, CullingNeverLeavesOutAnAreaTheLinkPaints)
{
    const LinkCase& c = GetParam();
    RecordingPainter painter;
    // Painted twice, with a 200 by 200 clip centred on the end and then on the start, so that the
    // samples cover both ends even where painting is limited to the clip. For the Down case the
    // first clip starts at (0, 200).
    PaintLink(painter, LinkBetween(c.start, c.end, Palette::kLink),
              ClipBoxAround(c.end.x - 100, c.end.y - 100, 200, 200));
    PaintLink(painter, LinkBetween(c.start, c.end, Palette::kLink),
              ClipBoxAround(c.start.x - 100, c.start.y - 100, 200, 200));
    // Without samples the loops below would check nothing and still pass.
    ASSERT_FALSE(painter.curvePoints.empty());
    ASSERT_EQ(painter.arrowCorners.size(), 3u);
    std::vector<ScreenPoint> inked;
    // The cast drops the fraction towards zero, so 10.9 becomes pixel 10 and -0.5 becomes pixel 0.
    for (const PathPoint& p : painter.curvePoints)
        inked.push_back({static_cast<std::int64_t>(p.x), static_cast<std::int64_t>(p.y)});
    inked.insert(inked.end(), painter.arrowCorners.begin(), painter.arrowCorners.end());
    for (const ScreenPoint& p : inked)
    {
        // The 2 px pen puts ink a pixel beside the line; the area is the pixel there.
        for (const int dx : {-1, 0, 1})
        {
            // wxRect holds int coordinates, so points near or past that range are skipped before
            // the casts below.
            if (p.x + dx < -2000000000 || p.x + dx > 2000000000 || p.y < -2000000000 ||
                p.y > 2000000000)
                continue;
            const wxRect area(static_cast<int>(p.x + dx), static_cast<int>(p.y), 1, 1);
            EXPECT_TRUE(LinkReaches(c.start, c.end, area)) << "at " << p.x + dx << "," << p.y;
        }
    }
}

// The cases take in a vertical link, one whose end lies above its start, one only 2 by 4 pixels,
// and two far longer than the clip, 600000 across and 2000000 down.
INSTANTIATE_TEST_SUITE_P(Links, LinkBoundsTest,
                         ::testing::Values(LinkCase{"Down", {100, 100}, {100, 300}},
                                           LinkCase{"DownAndAcross", {100, 100}, {900, 180}},
                                           LinkCase{"Up", {500, 600}, {40, 20}},
                                           LinkCase{"Short", {10, 10}, {12, 14}},
                                           LinkCase{"Wide", {-300000, 50}, {300000, 90}},
                                           LinkCase{"Tall", {5, -1000000}, {7, 1000000}}),
                         [](const ::testing::TestParamInfo<LinkCase>& row)
                         { return row.param.name; });
} // namespace
