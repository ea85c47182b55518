// Which nodes of a repaint lie hidden under later ones. Footprints are written out by hand:
// a branch node of width 100 at (x, y) has its connectors at x + 40, 20 px above and below.
#include "scene/CoveredNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const wxRect kView(0, 0, 400, 300);

NodeFootprint Branch(int x, int y, int w = 100, int h = 57)
{
    NodeFootprint node;
    node.body = wxRect(x, y, w, h);
    const int c = (w - 20) / 2;
    node.topConnector = wxRect(x + c, y - 20, 20, 20);
    node.bottomConnector = wxRect(x + c, y + h, 20, 20);
    node.title = wxRect(x + (w - 75) / 2, y + 10, 75, 17);
    node.knownInk = true;
    return node;
}

NodeFootprint Leaf(int x, int y, int w = 100, int h = 57)
{
    NodeFootprint node = Branch(x, y, w, h);
    node.ellipse = true;
    node.bottomConnector = wxRect();
    return node;
}

/// A bare box with nothing else, to place pixels exactly.
NodeFootprint Box(int x, int y, int w, int h)
{
    NodeFootprint node;
    node.body = wxRect(x, y, w, h);
    node.knownInk = true;
    return node;
}

struct CoverCase
{
    const char* name;
    std::vector<NodeFootprint> nodes; ///< in drawing order
    std::vector<bool> covered;
};

class CoveredNodesTest : public ::testing::TestWithParam<CoverCase>
{
};

TEST_P(CoveredNodesTest, ReportsExactlyTheNodesHiddenByLaterOnes)
{
    const CoverCase& c = GetParam();
    EXPECT_EQ(FindCoveredNodes(c.nodes, kView), c.covered);
}

NodeFootprint WithLabel(NodeFootprint node, const wxRect& label)
{
    node.label = label;
    return node;
}

NodeFootprint UnknownInk(NodeFootprint node)
{
    node.knownInk = false;
    return node;
}

const CoverCase kCoverCases[] = {
    {"PileOfEqualNodes", {Branch(50, 50), Branch(50, 50), Branch(50, 50)}, {true, true, false}},
    {"EqualEllipses", {Leaf(50, 50), Leaf(50, 50)}, {true, false}},
    // The taller node's body reaches over the shorter one's bottom connector (rows 107-126
    // inside a body that ends at row 140).
    {"TallerOnTopHidesShorter", {Branch(50, 50), Branch(50, 50, 100, 91)}, {true, false}},
    {"ShorterOnTopHidesNothing", {Branch(50, 50, 100, 91), Branch(50, 50)}, {false, false}},
    // One pixel to the side: the earlier node's left column and connector edge show.
    {"ShiftedByOnePixel", {Branch(50, 50), Branch(51, 50)}, {false, false}},
    // A wider node's connectors sit elsewhere: the narrower node's top connector shows.
    {"WiderOnTopLeavesTheConnectorShowing", {Branch(50, 50), Branch(50, 50, 112)}, {false, false}},
    {"LaterNodeDoesNotHideALaterOne", {Branch(50, 50), Branch(50, 50)}, {true, false}},
    {"SmallNodeInsideABigBody", {Branch(100, 100), Box(60, 60, 200, 120)}, {true, false}},
    // The big body's corner pixel is antialiased, but so is the small box's corner under it.
    {"SharedCornerIsOnlyAntialiased", {Box(60, 60, 10, 10), Box(60, 60, 200, 120)}, {true, false}},
    // The small box's second pixel of its top row is opaque; the corner above it is not.
    {"OpaquePixelUnderAnAntialiasedCorner",
     {Box(59, 60, 10, 10), Box(60, 59, 200, 120)},
     {false, false}},
    {"TwoNodesTogetherHideOne",
     {Box(100, 100, 100, 40), Box(90, 90, 60, 60), Box(148, 90, 60, 60)},
     {true, false, false}},
    {"GapBetweenTwoNodesShows",
     {Box(100, 100, 100, 40), Box(90, 90, 60, 60), Box(151, 90, 60, 60)},
     {false, false, false}},
    // A box as large as the ellipse's box leaves the ellipse's outer antialiased pixels
    // uncovered.
    {"EllipseNeedsItsOuterPixelCovered", {Leaf(100, 100), Box(100, 80, 100, 77)}, {false, false}},
    {"EllipseInsideALargerBox", {Leaf(100, 100), Box(98, 78, 104, 81)}, {true, false}},
    // A box inside an ellipse but near its outline lies under its antialiased edge.
    {"BoxNearAnEllipsesOutline", {Box(100, 125, 4, 4), Leaf(100, 100)}, {false, false}},
    {"BoxWellInsideAnEllipse", {Box(140, 120, 20, 10), Leaf(100, 100)}, {true, false}},
    {"UnknownInkIsNeverHidden", {UnknownInk(Branch(50, 50)), Branch(50, 50)}, {false, false}},
    // A label that pokes out of an ellipse must be covered as well.
    {"LabelOutsideTheEllipseShows",
     {WithLabel(Leaf(100, 100), wxRect(96, 130, 108, 17)), Leaf(100, 100)},
     {false, false}},
    {"EqualLabelsPokingOutHideTogether",
     {WithLabel(Leaf(100, 100), wxRect(96, 130, 108, 17)),
      WithLabel(Leaf(100, 100), wxRect(96, 130, 108, 17))},
     {true, false}},
    // Only the view's pixels count: above it, the top connector need not be covered.
    {"OutsideTheViewNeedsNoCover", {Branch(50, 10), Box(40, 0, 120, 100)}, {true, false}},
    {"InsideTheViewItDoes", {Branch(50, 30), Box(40, 20, 120, 100)}, {false, false}},
};

INSTANTIATE_TEST_SUITE_P(Nodes, CoveredNodesTest, ::testing::ValuesIn(kCoverCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CoveredNodes, ADeepPileKeepsOnlyTheTopOfEachShape)
{
    // 3,000 nodes on two spots in two sizes, in a mixed order: per spot, the last node of
    // the taller size stays, and the last of the shorter size only if it comes after it.
    std::vector<NodeFootprint> nodes;
    for (int i = 0; i < 3000; ++i)
        nodes.push_back(Branch(i % 2 ? 50 : 200, 50, 100, i % 3 ? 57 : 91));
    const std::vector<bool> covered = FindCoveredNodes(nodes, kView);
    std::vector<size_t> shown;
    for (size_t i = 0; i < covered.size(); ++i)
        if (!covered[i])
            shown.push_back(i);
    // Last tall (i % 3 == 0) per spot: 2994 (even) and 2997 (odd); the last short ones
    // 2998 and 2999 come after them.
    EXPECT_EQ(shown, (std::vector<size_t>{2994, 2997, 2998, 2999}));
}

TEST(CoveredNodes, HasKnownInkOnlyForPrintableAscii)
{
    EXPECT_TRUE(HasKnownInk(""));
    EXPECT_TRUE(HasKnownInk("Find target [12] ~!"));
    EXPECT_FALSE(HasKnownInk("tab\there"));
    EXPECT_FALSE(HasKnownInk("caf\xc3\xa9"));
    EXPECT_FALSE(HasKnownInk("\x7f"));
}
} // namespace
