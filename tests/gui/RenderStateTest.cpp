// What the canvas keeps for drawing: a node's remembered text extents must give way to every
// change of its texts, however it is made, with sizes those of a node measured afresh; and
// leaving out what cannot reach the view must keep every link that can.
#include "canvas/RenderState.h"
#include "CanvasTestSupport.h"
#include "NodeSizeProbe.h"
#include "canvas/CanvasProbe.h"
#include "canvas/EditorGraph.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <functional>
#include <string>

namespace
{
/// The size Node::Draw gives `node` on a DC of its own, measuring every text afresh.
wxPoint FreshSize(Node* node)
{
    const wxPoint remembered = node->HalfExtent();
    wxBitmap bitmap(8, 8, 24);
    wxMemoryDC dc(bitmap);
    node->Draw(dc, wxPoint(0, 0), gNodeGraph.NodeFont);
    const wxPoint fresh = node->HalfExtent();
    NodeSizeProbe::Set(*node, remembered);
    return fresh;
}

struct TextChange
{
    const char* name;
    /// Changes the texts of `node` (the first of the graph) and returns the node to check.
    std::function<Node*(Node* node)> apply;
};

std::ostream& operator<<(std::ostream& out, const TextChange& c) { return out << c.name; }

class RememberedTextsTest : public CanvasTest, public ::testing::WithParamInterface<TextChange>
{
};

// Narrow and wide letters of the same count: the strings keep their length (and a string
// edited in place its storage), but not their extent.
const std::string kNarrow(24, 'i');
const std::string kWide(24, 'W');

TEST_P(RememberedTextsTest, SizeFollowsTheChangeOnTheNextRepaint)
{
    Node* node = Make("Selector" + kNarrow, 40, 40, kNarrow);
    Node* parent = Make("Selector", 400, 40);
    parent->AddChild(Make("Action", 400, 200));
    RenderImage();
    const wxPoint before = node->HalfExtent();
    ASSERT_EQ(before, FreshSize(node));

    node = GetParam().apply(node);
    RenderImage();
    EXPECT_NE(node->HalfExtent(), before) << "the change must show in the size";
    EXPECT_EQ(node->HalfExtent(), FreshSize(node));

    // Measured again from nothing, the canvas finds the same.
    const wxPoint remembered = node->HalfExtent();
    Canvas()->GetRenderState().Extents().Clear();
    RenderImage();
    EXPECT_EQ(node->HalfExtent(), remembered);
}

const TextChange kTextChanges[] = {
    {"LabelEditedInPlace",
     [](Node* node)
     {
         node->SetNodeText(std::string(node->NodeText().size(), 'W'));
         return node;
     }},
    {"LabelReplacedByOneOfTheSameLength",
     [](Node* node)
     {
         node->SetNodeText(kWide);
         return node;
     }},
    {"TypeEditedInPlace",
     [](Node* node)
     {
         std::string type = node->NodeType();
         std::fill(type.begin() + 8, type.end(), 'W');
         node->SetNodeType(std::move(type));
         return node;
     }},
    {"LinkOrderChanged",
     [](Node* node)
     {
         // Twelfth child of a parent: the title now ends in [11], where [0] was.
         Node* parent = gNodeGraph.Nodes[1].get();
         while (parent->Children().size() < 11)
             parent->AddChild(gNodeGraph.CreateNode("Action"));
         parent->AddChild(node);
         return node;
     }},
    {"GraphReplacedByOneWithAnotherLabelInTheSamePlace",
     [](Node*)
     {
         // As a project load does: the new first node takes the old one's place in the list.
         gNodeGraph.Clear();
         Node* node = gNodeGraph.CreateNode("Selector" + kNarrow);
         node->SetNodeText(kWide);
         return node;
     }},
};

INSTANTIATE_TEST_SUITE_P(Canvas, RememberedTextsTest, ::testing::ValuesIn(kTextChanges),
                         [](const auto& test) { return std::string(test.param.name); });

using CullingTest = CanvasTest;

TEST_F(CullingTest, LinkWhoseArrowheadAloneReachesTheViewIsDrawn)
{
    // The child's top connector sits across the view's top edge, with its centre 8 px above
    // it: of the link from far above, only the arrowhead's tip reaches into the view.
    Node* parent = Make("Selector", 300, -900);
    Node* child = Make("Action", 300, 0);
    parent->AddChild(child);
    Layout();
    child->SetPosition(child->Position() + wxPoint(300, -8) -
                       TopConnectorCentre(*child, wxPoint(0, 0)));
    ASSERT_EQ(TopConnectorCentre(*child, wxPoint(0, 0)), wxPoint(300, -8));

    CanvasProbe(*Canvas()).m_cullToView = false;
    const wxImage full = RenderImage();
    CanvasProbe(*Canvas()).m_cullToView = true;
    const wxImage culled = RenderImage();
    // The tip, 10 px below the centre and drawn 2 px to the right, is black in row 1.
    EXPECT_EQ(PixelAt(full, 302, 1), (Rgb{0, 0, 0}));
    for (int y = 0; y < 4; ++y)
        for (int x = 280; x < 320; ++x)
            ASSERT_EQ(PixelAt(culled, x, y), PixelAt(full, x, y)) << "at " << x << "," << y;
}

TEST(TextBoundsTest, HoldAcrossAClearedGraphAndFollowTheFont)
{
    // Checked against a RenderState that measures them for the first time.
    wxBitmap bitmap(8, 8, 24);
    wxMemoryDC dc(bitmap);
    const auto measuredAfresh = [&dc](const wxFont& font)
    {
        RenderState fresh;
        fresh.PrepareExtents(dc, font);
        return fresh.Bounds(dc);
    };
    const auto same = [](const RenderState::TextBounds& a, const RenderState::TextBounds& b)
    { return a.advance == b.advance && a.height == b.height; };
    const wxFont font = gNodeGraph.NodeFont;
    RenderState kept;
    kept.PrepareExtents(dc, font);
    const RenderState::TextBounds first = kept.Bounds(dc);
    EXPECT_TRUE(same(first, measuredAfresh(font)));
    EXPECT_GT(first.advance, 0);

    kept.Forget();
    kept.PrepareExtents(dc, font);
    EXPECT_TRUE(same(kept.Bounds(dc), first));

    const wxFont larger = font.Scaled(2.5f);
    kept.PrepareExtents(dc, larger);
    const RenderState::TextBounds large = kept.Bounds(dc);
    EXPECT_TRUE(same(large, measuredAfresh(larger)));
    EXPECT_GT(large.advance, first.advance);
    EXPECT_GT(large.height, first.height);
}
} // namespace
