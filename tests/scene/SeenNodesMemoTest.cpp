// A repaint that keeps what hides what from one search to the next paints exactly what a
// fresh search leaves to paint, through looks that move, pans, views that change and texts
// replaced where they are kept.
#include "scene/SeenPaint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// Writes down where each painted node's body is, in painting order.
class BodyList : public ScenePainter
{
public:
    std::string bodies;

    void BeginNode(const NodePicture& node) override
    {
        std::ostringstream out;
        out << node.body.left << "," << node.body.top << " ";
        bodies += out.str();
    }
    void Rectangle(const ScreenBox&) override {}
    void Ellipse(const ScreenBox&) override {}
    void Separator(std::int64_t, std::int64_t, std::int64_t) override {}
    void Text(const wxString&, const ScreenPoint&, const TextSize&) override {}
    void BeginLink(const LinkPicture&) override {}
    void Spline(const ScreenPoint*) override {}
    void Stroke(const Path&) override {}
    void Arrow(const ScreenPoint*) override {}
};

std::string gType = "Selector";
std::string gLabel = "Patrol";

/// A branch node of the usual size at (x, y), its title 75 and its label 40 px wide.
NodeLook Look(std::int64_t x, std::int64_t y)
{
    NodeLook look;
    look.origin = {x, y};
    look.texts = {{75, 17}, {40, 17}};
    look.type = &gType;
    look.label = &gLabel;
    look.width = 100;
    look.height = 91;
    return look;
}

struct Painted
{
    std::string bodies;
    std::size_t count = 0;
};

Painted Fresh(const std::vector<NodeLook>& looks, std::int64_t panX, std::int64_t panY,
              const wxRect& view)
{
    BodyList painter;
    const std::size_t count = PaintSeenNodes(
        painter, looks.size(), [&looks](std::size_t i) { return looks[i]; }, panX, panY, &view,
        ClipBoxAround(view.x, view.y, view.width, view.height));
    return {painter.bodies, count};
}

Painted Kept(const std::vector<NodeLook>& looks, std::int64_t panX, std::int64_t panY,
             const wxRect& view, std::uint32_t generation, SeenNodesMemo& memo)
{
    std::vector<const NodeLook*> pointers;
    for (const NodeLook& look : looks)
        pointers.push_back(&look);
    BodyList painter;
    const std::size_t count =
        PaintSeenNodes(painter, pointers, panX, panY, view,
                       ClipBoxAround(view.x, view.y, view.width, view.height), generation, memo);
    return {painter.bodies, count};
}

TEST(SeenNodesMemo, PaintsWhatAFreshSearchWouldThroughEveryKindOfChange)
{
    // Piles on a few spots near the view's edges, so that pans and views move nodes in and
    // out of what hides them.
    std::mt19937 random(7);
    std::vector<NodeLook> looks;
    for (int i = 0; i < 60; ++i)
        looks.push_back(Look(40 + 250 * (i % 3), 30 + 200 * (i % 2)));
    std::int64_t panX = 0, panY = 0;
    wxRect view(0, 0, 600, 400);
    std::uint32_t generation = 1;
    SeenNodesMemo memo;
    std::uniform_int_distribution<int> change(0, 8);
    std::uniform_int_distribution<int> anyNode(0, 59);
    std::uniform_int_distribution<int> step(-60, 60);
    for (int round = 0; round < 400; ++round)
    {
        std::string what;
        switch (change(random))
        {
        case 0:
            what = "a node moved";
            looks[static_cast<size_t>(anyNode(random))].origin.x += step(random);
            break;
        case 6:
            what = "a node moved up or down";
            looks[static_cast<size_t>(anyNode(random))].origin.y += step(random);
            break;
        case 1:
            what = "a node moved back onto its pile";
            looks[static_cast<size_t>(anyNode(random))].origin = {40, 30};
            break;
        case 2:
            what = "the pan";
            panX += step(random);
            panY += step(random);
            break;
        case 3:
            what = "the view";
            view = wxRect(step(random) + 60, step(random) + 60, 500 + step(random), 300);
            break;
        case 4:
            what = "a node's colour";
            looks[static_cast<size_t>(anyNode(random))].fill.r ^= 1;
            break;
        case 5:
            what = "a node's title widened";
            looks[static_cast<size_t>(anyNode(random))].texts.title.width += 3;
            break;
        default:
            what = "nothing";
        }
        const Painted kept = Kept(looks, panX, panY, view, generation, memo);
        const Painted fresh = Fresh(looks, panX, panY, view);
        ASSERT_EQ(kept.bodies, fresh.bodies) << "round " << round << ", after " << what;
        ASSERT_EQ(kept.count, fresh.count) << "round " << round << ", after " << what;
    }
}

TEST(SeenNodesMemo, SearchesAgainWhenTheTextsAreReplacedWhereTheyAreKept)
{
    // Two nodes on one spot: the lower one is hidden while its texts are printable ASCII,
    // whose glyphs stay near their boxes, and drawn once its label holds other bytes.
    std::string label = "Patrol";
    std::vector<NodeLook> looks = {Look(40, 30), Look(40, 30)};
    for (NodeLook& look : looks)
        look.label = &label;
    const wxRect view(0, 0, 600, 400);
    SeenNodesMemo memo;
    EXPECT_EQ(Kept(looks, 0, 0, view, 1, memo).count, 1u);
    label = "Patr\xc3\xb6l";
    EXPECT_EQ(Fresh(looks, 0, 0, view).count, 2u);
    EXPECT_EQ(Kept(looks, 0, 0, view, 2, memo).count, 2u);
    // Forgotten, it searches again whatever it is told.
    label = "Patrol";
    memo.Forget();
    EXPECT_EQ(Kept(looks, 0, 0, view, 2, memo).count, 1u);
}
} // namespace
