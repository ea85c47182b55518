// Nodes and links at the ends of the 32-bit range. Position plus pan leaves the int range and
// cairo holds only about 2^23 px, so a far shape must be cut before it is drawn: the view
// then shows what the same scene shows within range, and culled and reference drawing agree.
#include "CanvasTestSupport.h"
#include "canvas/CanvasProbe.h"
#include "canvas/EditorGraph.h"

#include <wx/dcmemory.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace
{
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

/// Pixels that differ where neither picture has an edge.
int DifferAwayFromEdges(const wxImage& a, const wxImage& b)
{
    int count = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (!(PixelAt(a, x, y) == PixelAt(b, x, y)) && !OnAnEdge(a, x, y) && !OnAnEdge(b, x, y))
                ++count;
    return count;
}

class FarGeometryTest : public CanvasTest
{
protected:
    wxImage Render(const wxSize& size, bool cull)
    {
        CanvasProbe(*Canvas()).m_cullToView = cull;
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            Canvas()->Paint(dc);
        }
        return bitmap.ConvertToImage();
    }

    bool Same(const wxImage& a, const wxImage& b)
    {
        return a.GetSize() == b.GetSize() &&
               std::memcmp(a.GetData(), b.GetData(),
                           static_cast<size_t>(a.GetWidth()) * static_cast<size_t>(a.GetHeight()) * 3) == 0;
    }
};

TEST_F(FarGeometryTest, ASceneAtTheEndsOfTheRangeLooksAsItDoesNearTheOrigin)
{
    // A small tree, drawn near the origin, then moved to each corner of the range with a pan
    // that brings it back: every sum of position and pan leaves the int range on the way.
    Node* head = Make("Selector", 40, 40, "head");
    Node* a = Make("Sequence", 20, 190, "a");
    Node* b = Make("Action", 260, 190, "b");
    Node* c = Make("Action", 20, 330, "c");
    head->SetHead(true);
    head->AddChild(a);
    head->AddChild(b);
    a->AddChild(c);
    a->SetSelected(true);
    const wxSize view(420, 460);
    const wxImage nearOrigin = Render(view, true);
    ASSERT_TRUE(Same(nearOrigin, Render(view, false)));
    const std::vector<Node*> nodes{head, a, b, c};
    std::vector<wxPoint> home;
    for (const Node* node : nodes)
        home.push_back(node->Position());

    for (const wxPoint shift : {wxPoint(kMax - 400, kMax - 400), wxPoint(kMin + 10, kMin + 10),
                                wxPoint(kMax - 400, kMin + 10), wxPoint(kMin + 10, kMax - 400)})
    {
        SCOPED_TRACE(::testing::Message() << "shift " << shift);
        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i]->SetPosition(home[i] + shift);
        Canvas()->m_panOffset = wxPoint(-shift.x, -shift.y);
        EXPECT_TRUE(Same(nearOrigin, Render(view, true)));
        EXPECT_TRUE(Same(nearOrigin, Render(view, false)));
        // Hit tests see the nodes where they are drawn, and a band drawn around a node's
        // body in the view selects it.
        const wxPoint pan = Canvas()->m_panOffset;
        EXPECT_TRUE(HitTopConnector(*c, TopCentre(c), pan));
        EXPECT_TRUE(HitBottomConnector(*a, BottomCentre(a), pan));
        EXPECT_FALSE(HitBottomConnector(*a, BottomCentre(a) + wxPoint(0, 10), pan));
        const wxPoint inside = BodyCentre(b);
        EXPECT_EQ(SelectByBand(*b, SaturatingDifference(inside - wxPoint(2, 2), pan),
                               SaturatingDifference(inside + wxPoint(2, 2), pan)),
                  b);
        b->SetSelected(false);
    }
}

TEST_F(FarGeometryTest, ALinkFromFarAwayCrossesTheViewWhereItsCurveRuns)
{
    // A parent straight above its child: the link is a vertical line, wherever the parent is.
    // Far away it must still be that line, not wrapped across the view.
    Node* child = Make("Action", 100, 200, "child");
    Node* parent = Make("Selector", 100, -3000, "parent");
    parent->AddChild(child);
    parent->SetHead(true);
    const wxSize view(320, 320);
    const wxImage inRange = Render(view, false);
    const int column = TopCentre(child).x;
    EXPECT_EQ(PixelAt(inRange, column, 100), (Rgb{0, 0, 0}));

    for (const int y : {kMin, kMin + 77, -(1 << 24) - 100})
    {
        SCOPED_TRACE(::testing::Message() << "parent at y " << y);
        parent->SetPosition(wxPoint(parent->Position().x, y));
        for (const bool cull : {false, true})
        {
            const wxImage far = Render(view, cull);
            EXPECT_EQ(DifferAwayFromEdges(inRange, far), 0) << (cull ? "culled" : "reference");
        }
    }
}

TEST_F(FarGeometryTest, RandomScenesOverTheWholeRangeDrawAlikeCulledAndNot)
{
    // Small views, so that a few hundred scenes stay fast; nodes spread over the whole range,
    // around the view and across its edges, and links between any of them.
    std::mt19937 random(20240517);
    const auto any = [&]() { return static_cast<int>(random()); };
    const auto around = [&](int centre, int spread)
    {
        const std::int64_t v = static_cast<std::int64_t>(centre) +
                                static_cast<int>(random() % static_cast<unsigned>(2 * spread)) -
                                spread;
        return static_cast<int>(std::clamp<std::int64_t>(v, kMin, kMax));
    };
    const wxSize view(96, 72);
    int scenes = 0;
    for (int scene = 0; scene < 300; ++scene)
    {
        gNodeGraph.Clear();
        const wxPoint pan(any(), any());
        Canvas()->m_panOffset = pan;
        std::vector<Node*> nodes;
        const int count = 4 + static_cast<int>(random() % 10);
        for (int i = 0; i < count; ++i)
        {
            // Within a few hundred pixels of the view, or anywhere.
            const bool near = random() % 3 != 0;
            const wxPoint at = near ? wxPoint(around(SaturatingDifference(wxPoint(0, 0), pan).x, 300),
                                              around(SaturatingDifference(wxPoint(0, 0), pan).y, 300))
                                    : wxPoint(any(), any());
            nodes.push_back(Make(random() % 2 ? "Action" : "Selector", at.x, at.y,
                                 random() % 2 ? "x" : ""));
        }
        for (int i = 0; i < count; ++i)
        {
            Node* parent = nodes[random() % nodes.size()];
            Node* child = nodes[random() % nodes.size()];
            if (parent != child && !parent->IsFunction() && child->Parent() == nullptr &&
                parent->Parent() != child)
                parent->AddChild(child);
        }
        const wxImage reference = Render(view, false);
        const wxImage culled = Render(view, true);
        ASSERT_EQ(DifferAwayFromEdges(reference, culled), 0) << "scene " << scene;
        ++scenes;
    }
    EXPECT_EQ(scenes, 300);
}
} // namespace
