// Cutting shapes to what a painter can hold: rectangles and lines cut to the clip box, and
// link curves far out of range halved until every piece handed over is in range.
#include "scene/Clip.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// The area painted is 1000 x 600 at the origin; the clip box reaches 64 px beyond it.
const ClipBox kClip = ClipBoxAround(0, 0, 1000, 600);

TEST(ClipBoxAround, ReachesTheMarginBeyondTheArea)
{
    EXPECT_EQ(kClip.left, -64.0);
    EXPECT_EQ(kClip.top, -64.0);
    EXPECT_EQ(kClip.right, 1064.0);
    EXPECT_EQ(kClip.bottom, 664.0);
}

TEST(ClipRectangle, KeepsWhatLiesInTheBoxAndCutsTheRestAtItsEdges)
{
    struct Case
    {
        const char* what;
        ScreenBox in;
        bool kept;
        ScreenBox out;
    };
    const std::int64_t far = std::int64_t{1} << 40;
    const Case cases[] = {
        {"inside", {10, 20, 100, 50}, true, {10, 20, 100, 50}},
        {"over the left edge", {-200, 20, 300, 50}, true, {-64, 20, 164, 50}},
        {"over every edge", {-far, -far, 2 * far, 2 * far}, true, {-64, -64, 1128, 728}},
        {"starting on the box's far edge", {1064, 0, 10, 10}, false, {}},
        {"left of the box", {-300, 20, 100, 50}, false, {}},
        {"below the box", {0, 700, 10, 10}, false, {}},
        {"empty", {10, 10, 0, 10}, false, {}},
    };
    for (const Case& c : cases)
    {
        ScreenBox out;
        const bool kept = ClipRectangle(c.in, kClip, out);
        EXPECT_EQ(kept, c.kept) << c.what;
        if (c.kept)
        {
            EXPECT_EQ(out.left, c.out.left) << c.what;
            EXPECT_EQ(out.top, c.out.top) << c.what;
            EXPECT_EQ(out.width, c.out.width) << c.what;
            EXPECT_EQ(out.height, c.out.height) << c.what;
        }
    }
}

TEST(ClipHorizontalLine, CutsEitherDirectionToTheBoxAndKeepsTheDirection)
{
    struct Case
    {
        std::int64_t left, right, y;
        bool kept;
        std::int64_t cutLeft, cutRight;
    };
    const std::int64_t far = std::int64_t{1} << 40;
    const Case cases[] = {
        {10, 200, 30, true, 10, 200},     {-far, far, 30, true, -64, 1064},
        {far, -far, 30, true, 1064, -64}, {10, 200, 665, false, 0, 0},
        {-500, -65, 30, false, 0, 0},     {2000, 1065, 30, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::int64_t left = c.left;
        std::int64_t right = c.right;
        ASSERT_EQ(ClipHorizontalLine(left, right, c.y, kClip), c.kept) << c.left << ".." << c.right;
        if (c.kept)
        {
            EXPECT_EQ(left, c.cutLeft);
            EXPECT_EQ(right, c.cutRight);
        }
    }
}

TEST(ClipPath, HalvesAFarCurveUntilEveryPieceHandedOverIsInRange)
{
    // A link from the view to a child 2^33 px away: its curve runs through the view, but its
    // control points lie far beyond what the painter can hold.
    const ScreenPoint start{500, 300};
    const ScreenPoint end{std::int64_t{1} << 33, std::int64_t{1} << 32};
    const Path curve = LinkCurve(start, end);
    ASSERT_FALSE(PathInRange(curve, kClip));

    const Path cut = ClipPath(curve, kClip, 4);
    ASSERT_FALSE(cut.empty());
    EXPECT_TRUE(PathInRange(cut, kClip)) << "a piece out of range would wrap around";
    ASSERT_EQ(cut.front().kind, PathStep::kMove);
    EXPECT_EQ(cut.front().to.x, 500.0);
    EXPECT_EQ(cut.front().to.y, 300.0);

    // One piece, from the start on until the curve has left the box and a pen's reach beyond
    // it: all of the curve that the area can show is drawn.
    bool leftTheBox = false;
    for (size_t i = 1; i < cut.size(); ++i)
    {
        EXPECT_NE(cut[i].kind, PathStep::kMove) << "a gap at step " << i;
        leftTheBox = leftTheBox || cut[i].to.x > kClip.right + 4 || cut[i].to.y > kClip.bottom + 4;
    }
    EXPECT_TRUE(leftTheBox);
}

TEST(ClipPath, LeavesOutACurveThatMissesTheBoxAndKeepsOneInRangeAsItIs)
{
    const Path far = LinkCurve({-(std::int64_t{1} << 33), 5000}, {-(std::int64_t{1} << 32), 9000});
    EXPECT_TRUE(ClipPath(far, kClip, 4).empty());

    const Path near = LinkCurve({100, 100}, {400, 500});
    ASSERT_TRUE(PathInRange(near, kClip));
    const Path cut = ClipPath(near, kClip, 4);
    ASSERT_EQ(cut.size(), near.size());
    for (size_t i = 0; i < cut.size(); ++i)
    {
        EXPECT_EQ(cut[i].kind, near[i].kind);
        EXPECT_EQ(cut[i].to.x, near[i].to.x);
        EXPECT_EQ(cut[i].to.y, near[i].to.y);
    }
}
} // namespace
