// What the canvas paints, read back from a memory bitmap of the canvas's client size.
#include "CanvasTestSupport.h"
#include "NodeSizeProbe.h"
#include "canvas/CanvasProbe.h"
#include "canvas/EditorGraph.h"

#include "files/ProjectReader.h"
#include "text/TextConv.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <clocale>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};
const Rgb kGrid{200, 200, 200};
const Rgb kSelectedRed{255, 100, 100};
const Rgb kHeadGreen{100, 150, 100};
const Rgb kGrey{100, 100, 100};
const Rgb kUnlinkedRed{150, 100, 100};

/// The node font's extent of `text`, measured on a DC of its own.
wxSize Measure(const wxString& text)
{
    wxBitmap bitmap(8, 8, 24);
    wxMemoryDC dc(bitmap);
    dc.SetFont(gNodeGraph.NodeFont);
    wxCoord w = 0;
    wxCoord h = 0;
    dc.GetTextExtent(text, &w, &h);
    return wxSize(w, h);
}

wxString Title(const Node* node)
{
    return ToWide(node->NodeType()) + " [" + std::to_string(node->LinkOrder()) + "]";
}

/// The golden sizes below were worked out by hand from extents measured in the node font
/// (10-point "Tahoma", which is DejaVu Sans on Debian 12): this checks that the fonts still
/// measure so, and so tells a font that changed from sizing that went wrong.
void ExpectExtent(const wxString& text, const wxSize& extent)
{
    EXPECT_EQ(Measure(text), extent)
        << "\"" << text.utf8_string() << "\" no longer measures as the golden sizes assume";
}

using CanvasDrawingTest = CanvasTest;

TEST_F(CanvasDrawingTest, EmptyCanvasIsWhiteWithABlackLineAlongTopAndLeft)
{
    const wxImage image = RenderImage();
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // (The corner pixel itself is a little lighter: the outline's join is antialiased.)
    for (int x = 1; x < w; x += 7)
        EXPECT_EQ(PixelAt(image, x, 0), kBlack) << "top edge at x=" << x;
    for (int y = 1; y < h; y += 7)
        EXPECT_EQ(PixelAt(image, 0, y), kBlack) << "left edge at y=" << y;
    for (int y = 1; y < h; y += 3)
        for (int x = 1; x < w; x += 3)
            ASSERT_EQ(PixelAt(image, x, y), kWhite) << "at " << x << "," << y;
    EXPECT_EQ(PixelAt(image, w - 1, h - 1), kWhite);
}

struct GridCase
{
    const char* name;
    wxPoint pan;
    bool verticalAxis;
    bool horizontalAxis;
};

std::ostream& operator<<(std::ostream& out, const GridCase& c) { return out << c.name; }

class GridTest : public CanvasTest, public ::testing::WithParamInterface<GridCase>
{
};

int Mod(int a, int m) { return ((a % m) + m) % m; }

TEST_P(GridTest, LinesEvery64PixelsFromLeftAndBottomWithAxesAtTheGridOrigin)
{
    const GridCase& c = GetParam();
    CanvasProbe(*Canvas()).m_showGrid = true;
    Canvas()->m_panOffset = c.pan;
    const wxImage image = RenderImage();
    const int cw = image.GetWidth();
    const int ch = image.GetHeight();
    const int px = c.pan.x;
    const int py = c.pan.y;
    const auto onVertical = [&](int x)
    { return Mod(x - px, 64) == 0 || (c.verticalAxis && x >= px - 1 && x <= px + 1); };
    const auto onHorizontal = [&](int y) {
        return Mod(ch + py - y, 64) == 0 ||
               (c.horizontalAxis && y >= ch + py - 1 && y <= ch + py + 1);
    };

    // A row and a column off every horizontal or vertical line, and away from the "0".
    int row = ch / 2;
    while (onHorizontal(row) || std::abs(row - (ch + py)) < 16)
        ++row;
    int column = cw / 2;
    while (onVertical(column) || std::abs(column - px) < 16)
        ++column;

    for (int x = 1; x < cw; ++x)
        EXPECT_EQ(PixelAt(image, x, row), onVertical(x) ? kGrid : kWhite) << "x=" << x;
    for (int y = 1; y < ch; ++y)
        EXPECT_EQ(PixelAt(image, column, y), onHorizontal(y) ? kGrid : kWhite) << "y=" << y;
}

const GridCase kGridCases[] = {
    {"NotPanned", wxPoint(0, 0), true, true},
    {"PannedLeftHidesVerticalAxis", wxPoint(-30, 0), false, true},
    {"PannedDownHidesHorizontalAxis", wxPoint(0, 20), true, false},
    {"PannedIntoView", wxPoint(300, -200), true, true},
    {"PannedFar", wxPoint(-1000, 1000), false, false},
};

INSTANTIATE_TEST_SUITE_P(Canvas, GridTest, ::testing::ValuesIn(kGridCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CanvasDrawingTest, ZeroLabelSitsOnTheGridOrigin)
{
    CanvasProbe(*Canvas()).m_showGrid = true;
    Canvas()->m_panOffset = wxPoint(300, -200);
    const wxImage image = RenderImage();
    const int ox = 300;
    const int oy = image.GetHeight() - 200;
    const auto darkAround = [&](int cx, int cy)
    {
        int dark = 0;
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x)
                if (image.GetRed(x, y) < 128)
                    ++dark;
        return dark;
    };
    EXPECT_GT(darkAround(ox, oy), 5);
    EXPECT_EQ(darkAround(ox + 64, oy), 0);
    EXPECT_EQ(darkAround(ox, oy - 64), 0);
}

TEST_F(CanvasDrawingTest, GridOffDrawsNoLines)
{
    Canvas()->m_panOffset = wxPoint(10, -10);
    const wxImage image = RenderImage();
    for (int x = 1; x < image.GetWidth(); ++x)
        ASSERT_EQ(PixelAt(image, x, image.GetHeight() / 2), kWhite) << "x=" << x;
}

// --- Nodes ---------------------------------------------------------------------------------

/// Samples of a node's picture, in client coordinates, from its drawn geometry.
struct NodeSamples
{
    Rgb fill;            ///< inside the body, clear of the texts
    Rgb outline;         ///< the body's left border line
    Rgb topConnector;    ///< inside the top connector, clear of any link
    Rgb bottomConnector; ///< inside where a bottom connector would be
    Rgb boxCorner;       ///< just inside the body box's top-left corner
    Rgb separator;
};

NodeSamples Sample(const wxImage& image, const Node* node, const wxPoint& pan)
{
    const wxRect body = BodyRect(*node, pan);
    const wxRect top = TopConnectorRect(*node, pan);
    const wxRect bottom = BottomConnectorRect(*node, pan);
    const int th = Measure(Title(node)).y;
    NodeSamples s;
    // Low in the body, centred: inside the ellipse too, and below the label line.
    s.fill = PixelAt(image, body.x + body.width / 2, body.y + body.height - 4);
    s.outline = PixelAt(image, body.x, body.y + body.height / 2);
    s.topConnector = PixelAt(image, top.x + 3, top.y + 3);
    s.bottomConnector = PixelAt(image, bottom.x + 3, bottom.y + 17);
    s.boxCorner = PixelAt(image, body.x + 1, body.y + 1);
    s.separator = PixelAt(image, body.x + body.width / 2, body.y + th + 20);
    return s;
}

/// Nodes of every colour, each clear of the others: H heads the tree H -> (K -> L, M);
/// E is an empty head; U is a parentless branch with a child V; W a parentless function node.
class NodeColourTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        h = Make("Selector", 40, 40);
        k = Make("Sequence", 40, 180);
        l = Make("Action", 40, 320);
        m = Make("Selector", 220, 180);
        e = Make("Selector", 400, 40);
        u = Make("Selector", 400, 180);
        v = Make("Action", 400, 320);
        w = Make("Action", 600, 40);
        h->SetHead(true);
        e->SetHead(true);
        h->AddChild(k);
        h->AddChild(m);
        k->AddChild(l);
        u->AddChild(v);
    }

    Node *h, *k, *l, *m, *e, *u, *v, *w;
};

TEST_F(NodeColourTest, FillsOutlinesAndConnectorsFollowTheNodeState)
{
    l->SetSelected(true);
    const wxImage image = RenderImage();
    struct Expect
    {
        const char* name;
        const Node* node;
        Rgb fill;
        Rgb outline;
        bool function;
    };
    const Expect cases[] = {
        {"head with a child", h, kHeadGreen, kWhite, false},
        {"linked branch with a child", k, kGrey, kWhite, false},
        {"linked function node, selected", l, kGrey, kSelectedRed, true},
        {"linked branch without children", m, kUnlinkedRed, kWhite, false},
        {"head without children", e, kUnlinkedRed, kWhite, false},
        {"parentless branch with a child", u, kUnlinkedRed, kWhite, false},
        {"function node under a parentless branch", v, kGrey, kWhite, true},
        {"parentless function node", w, kUnlinkedRed, kWhite, true},
    };
    for (const Expect& c : cases)
    {
        SCOPED_TRACE(c.name);
        const NodeSamples s = Sample(image, c.node, wxPoint(0, 0));
        EXPECT_EQ(s.fill, c.fill);
        EXPECT_EQ(s.topConnector, c.fill);
        EXPECT_EQ(s.bottomConnector, c.function ? kWhite : c.fill);
        EXPECT_EQ(s.separator, c.outline);
        if (c.function)
        {
            // An ellipse leaves the box's corners white and touches its left edge only
            // half-way down.
            EXPECT_EQ(s.boxCorner, kWhite);
        }
        else
        {
            EXPECT_EQ(s.boxCorner, c.fill);
            EXPECT_EQ(s.outline, c.outline);
        }
    }
}

TEST_F(NodeColourTest, NodesMoveWithThePanOffset)
{
    Canvas()->m_panOffset = wxPoint(37, -21);
    const wxImage image = RenderImage();
    EXPECT_EQ(Sample(image, h, Canvas()->m_panOffset).fill, kHeadGreen);
    EXPECT_EQ(Sample(image, k, Canvas()->m_panOffset).fill, kGrey);
    EXPECT_EQ(Sample(image, m, Canvas()->m_panOffset).fill, kUnlinkedRed);
    EXPECT_EQ(h->Position(), wxPoint(40, 40));
}

TEST_F(NodeColourTest, LinksRunFromBottomConnectorToTopConnectorInTheParentsColour)
{
    k->SetSelected(true); // links out of k are red, the link into k keeps h's black
    l->SetSelected(true);
    const wxImage image = RenderImage();
    const wxPoint pan(0, 0);
    struct Link
    {
        const char* name;
        const Node* parent;
        const Node* child;
        Rgb colour;
    };
    const Link links[] = {
        {"h to k", h, k, kBlack},
        {"h to m", h, m, kBlack},
        {"k to l", k, l, kSelectedRed},
        {"u to v", u, v, kBlack},
    };
    for (const Link& link : links)
    {
        SCOPED_TRACE(link.name);
        const wxPoint from = BottomConnectorCentre(*link.parent, pan);
        const wxPoint to = TopConnectorCentre(*link.child, pan);
        // The curve leaves straight down, two pixels wide.
        EXPECT_EQ(PixelAt(image, from.x - 1, from.y + 13), link.colour);
        EXPECT_EQ(PixelAt(image, from.x, from.y + 13), link.colour);
        // The arrowhead is filled black whatever the pen, shifted 2 px to the right: its
        // tip touches the child's body.
        EXPECT_EQ(PixelAt(image, to.x + 2, to.y - 3), kBlack);
        EXPECT_EQ(PixelAt(image, to.x + 2, to.y + 2), kBlack);
        // Left of the arrowhead the child's top connector shows its fill.
        EXPECT_EQ(PixelAt(image, to.x - 7, to.y + 5), Sample(image, link.child, pan).fill);
    }
}

TEST_F(NodeColourTest, DeletedNodesAndTheirLinksAreNotDrawn)
{
    const wxPoint pan(0, 0);
    const wxPoint linkPixel = BottomConnectorCentre(*k, pan) + wxPoint(0, 13);
    k->SetSelected(true);
    gNodeGraph.DeleteSelected();
    const wxImage image = RenderImage();
    const wxRect body = BodyRect(*k, pan);
    for (int y = body.y - 20; y < body.y + body.height + 20; y += 2)
        for (int x = body.x; x < body.x + body.width; x += 2)
            ASSERT_EQ(PixelAt(image, x, y), kWhite) << "at " << x << "," << y;
    EXPECT_EQ(PixelAt(image, linkPixel.x, linkPixel.y), kWhite);
    // l lost its parent and is drawn unlinked.
    EXPECT_EQ(Sample(image, l, pan).fill, kUnlinkedRed);
}

// --- Sizes from text extents -------------------------------------------------------------
//
// A node is the larger of 100, 1.5 times its title's width (truncated) and its label's width
// plus 20 wide, and its title's height plus 40 plus twice its label's height high. The sizes
// here are worked out from measured extents by hand, as the comments show.

struct SizeCase
{
    const char* name;
    const char* type;
    const char* label;
    wxSize titleExtent; ///< of "<type> [0]"
    wxSize labelExtent;
    wxPoint size;
};

std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.name; }

class NodeSizeTest : public CanvasTest, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(NodeSizeTest, HalfExtentComesFromTheMeasuredTexts)
{
    const SizeCase& c = GetParam();
    Node* node = Make(c.type, 50, 60, c.label);
    RenderImage();
    ExpectExtent(ToWide(c.type) + " [0]", c.titleExtent);
    ExpectExtent(wxString::FromUTF8(c.label), c.labelExtent);
    EXPECT_EQ(node->HalfExtent(), c.size);
}

// clang-format off
const SizeCase kSizeCases[] = {
    // 63 * 1.5 = 94.5 and 0 + 20 are below 100; 17 + 40 + 0.
    {"ShortTitleEmptyLabelIs100Wide", "Action", "", {63, 17}, {0, 0}, {100, 57}},
    // 75 * 1.5 = 112.5, truncated; 17 + 40 + 0.
    {"TitleWidthTimesOneAndAHalf", "Selector", "", {75, 17}, {0, 0}, {112, 57}},
    // 304 + 20 beats 94; 17 + 40 + 2 * 17.
    {"LongLabelSetsTheWidth", "Action", "a label that is much wider than the node's title",
     {63, 17}, {304, 17}, {324, 91}},
    // 306 * 1.5 = 459 beats 8 + 20.
    {"LongTitleSetsTheWidth", "RandomSequenceWithAVeryLongTypeName", "x",
     {306, 17}, {8, 17}, {459, 91}},
    // 83 + 20 = 103 beats 94.
    {"NonAsciiLabel", "Action", "Gr\xc3\xb6\xc3\x9f" "e \xe2\x86\x92 Ziel",
     {63, 17}, {83, 17}, {103, 91}},
    // Two lines measure 34 high: 17 + 40 + 2 * 34; 112 beats 74 + 20.
    {"TwoLineLabel", "Selector", "first\nsecond line", {75, 17}, {74, 34}, {112, 125}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Canvas, NodeSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CanvasDrawingTest, EmptySelectorIsAtLeast100WideAndTitlePlus40High)
{
    Node* node = Make("Selector", 10, 30);
    RenderImage();
    ExpectExtent("", wxSize(0, 0)); // an empty label adds no height here
    ExpectExtent("Selector [0]", wxSize(75, 17));
    EXPECT_EQ(node->HalfExtent(), wxPoint(112, 57)); // 75 * 1.5 truncated; 17 + 40
}

TEST_F(CanvasDrawingTest, TitlesCarryTheLinkOrderOfEveryChild)
{
    // Wide enough that the title decides the width, so the number in it shows in HalfExtent:
    // "RandomSequence [0]" to "[9]" measure 139 wide, "[10]" and "[11]" 147.
    ExpectExtent("RandomSequence [9]", wxSize(139, 17));
    ExpectExtent("RandomSequence [10]", wxSize(147, 17));
    Node* parent = Make("Selector", 10, 30);
    std::vector<Node*> children;
    for (int i = 0; i < 12; ++i)
    {
        children.push_back(Make("RandomSequence", 10 + 200 * i, 200));
        parent->AddChild(children.back());
    }
    RenderImage();
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(children[i]->HalfExtent().x, i < 10 ? 208 : 220) << "child " << i;

    // Unlinking the second child moves the later ones up one place: the child that was tenth
    // [10] is now ninth [9].
    children[1]->SetSelected(true);
    gNodeGraph.DeleteSelected();
    RenderImage();
    EXPECT_EQ(children[9]->HalfExtent().x, 208);
    EXPECT_EQ(children[10]->HalfExtent().x, 208);
    EXPECT_EQ(children[11]->HalfExtent().x, 220);
}

TEST_F(CanvasDrawingTest, SizesFollowTextAndFontChanges)
{
    ExpectExtent("a considerably longer label than before", wxSize(255, 17));
    Node* node = Make("Action", 10, 30, "short");
    RenderImage();
    node->SetNodeText("a considerably longer label than before");
    RenderImage();
    EXPECT_EQ(node->HalfExtent(), wxPoint(275, 91)); // 255 + 20; 17 + 40 + 2 * 17

    // At twice the size "Action [0]" measures 128 x 32 and the label 516 x 32.
    const wxFont original = gNodeGraph.NodeFont;
    gNodeGraph.NodeFont = original.Scaled(2.0f);
    RenderImage();
    gNodeGraph.NodeFont = original;
    EXPECT_EQ(node->HalfExtent(), wxPoint(536, 136)); // 516 + 20; 32 + 40 + 2 * 32
    RenderImage();
    EXPECT_EQ(node->HalfExtent(), wxPoint(275, 91));
}

TEST_F(CanvasDrawingTest, SizesFollowTheTextLocale)
{
    // Under the "C" locale the non-ASCII label cannot be converted and is measured empty.
    const char* label = "Gr\xc3\xb6\xc3\x9f"
                        "e, a label wider than the title";
    ExpectExtent(wxString::FromUTF8(label), wxSize(219, 17));
    Node* node = Make("Action", 10, 30, label);
    RenderImage();
    EXPECT_EQ(node->HalfExtent(), wxPoint(239, 91)); // 219 + 20; 17 + 40 + 2 * 17

    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    RenderImage();
    const wxPoint drawnUnderC = node->HalfExtent();
    std::setlocale(LC_CTYPE, "C.UTF-8");
    EXPECT_EQ(drawnUnderC, wxPoint(100, 57)); // as an empty label

    RenderImage();
    EXPECT_EQ(node->HalfExtent(), wxPoint(239, 91));
}

TEST_F(CanvasDrawingTest, ScaledDcMeasuresInTheNodeFontWhateverFontItHeld)
{
    // A scaled DC measures in its own units, so sizes come straight from it; they must still
    // be measured in the node font, not in whatever font the DC held before. At a scale of 2
    // "RandomSequence [0]" measures 143 x 17 and the label 146 x 17 (in the DC's units).
    Node* node = Make("RandomSequence", 10, 30, "a label of some length");
    wxBitmap bitmap(400, 300, 24);
    wxMemoryDC dc(bitmap);
    dc.SetUserScale(2.0, 2.0);
    const auto measure = [&](const wxString& text)
    {
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent(text, &w, &h, nullptr, nullptr, &gNodeGraph.NodeFont);
        return wxSize(w, h);
    };
    EXPECT_EQ(measure("RandomSequence [0]"), wxSize(143, 17));
    EXPECT_EQ(measure("a label of some length"), wxSize(146, 17));
    const wxPoint expected(214, 91); // 143 * 1.5 truncated; 17 + 40 + 2 * 17

    const wxFont other = gNodeGraph.NodeFont.Scaled(3.0f);
    dc.SetFont(other);
    node->Draw(dc, wxPoint(0, 0), gNodeGraph.NodeFont);
    EXPECT_EQ(node->HalfExtent(), expected) << "Node::Draw";

    NodeSizeProbe::Set(*node, wxPoint(1, 1));
    dc.SetFont(other);
    Canvas()->Paint(dc);
    EXPECT_EQ(node->HalfExtent(), expected) << "Render";
}

TEST_F(CanvasDrawingTest, NodeTextsAreDrawnInTheNodeFont)
{
    // The title "Selector [0]" measures 75 x 17 in the node font and is drawn centred 10
    // pixels below the top of its 112 x 57 body: its white ink must lie inside that box and
    // fill most of its width. A larger, bolder or other font would overflow or fall short.
    ExpectExtent("Selector [0]", wxSize(75, 17));
    Make("Selector", 40, 40);
    const wxImage image = RenderImage();
    const wxRect box(40 + (112 - 75) / 2, 40 + 10, 75, 17);
    wxRect ink;
    for (int y = 41; y < 40 + 17 + 20; ++y) // above the separator line
        for (int x = 41; x < 40 + 111; ++x)
            if (image.GetGreen(x, y) > 200) // white text on the red fill
                ink = ink.IsEmpty() ? wxRect(x, y, 1, 1) : ink.Union(wxRect(x, y, 1, 1));
    EXPECT_TRUE(box.Contains(ink))
        << "ink " << ink.x << "," << ink.y << " " << ink.width << "x" << ink.height;
    EXPECT_GT(ink.width, 65);
    EXPECT_GT(ink.height, 8);
}

TEST_F(CanvasDrawingTest, NodesAtTheEdgesOfTheCoordinateRangeAreHandledSafely)
{
    // A hand-edited project may place nodes anywhere a 32-bit number reaches, with any size
    // until they are first drawn; screen geometry then leaves the range and wraps.
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    Node* a = Make("Selector", big - 5, big - 5, "far");
    Node* b = Make("Action", small, small);
    Node* c = Make("Selector", big, small);
    Node* d = Make("Action", small + 3, big);
    a->AddChild(b);
    c->AddChild(d);
    NodeSizeProbe::Set(*a, wxPoint(small, big));
    NodeSizeProbe::Set(*c, wxPoint(big, small));

    // Presses, drags and releases over the view hit-test and band-select all of them.
    for (const wxPoint& at : {wxPoint(5, 5), wxPoint(300, 200)})
        LeftGesture(at, at + wxPoint(40, 40));
    Canvas()->m_panOffset = wxPoint(70, -30);
    const wxImage image = RenderImage();
    for (const Node* node : {a, b, c, d})
    {
        EXPECT_FALSE(node->IsSelected());
        EXPECT_GE(node->HalfExtent().x, 100);
    }
    EXPECT_EQ(PixelAt(image, 300, 300), (Rgb{255, 255, 255})); // none of them is in view
}

TEST_F(CanvasDrawingTest, NodeNeverDrawnKeepsItsSize)
{
    // A node keeps the size it was loaded with until it is first drawn, and hit tests use
    // that size meanwhile.
    std::string project = "{\"TagCount\": 1, \"Nodes\": [{\"NodeType\": \"Selector\", "
                          "\"NodeText\": \"\", \"Position\": [30, 40], \"HalfExtent\": [300, "
                          "200], \"IsHead\": false, \"Tag\": 0, \"ParentTag\": -1}]}";
    ASSERT_TRUE(LoadProjectText(project, gNodeGraph).ok);
    Node* node = gNodeGraph.Nodes[0].get();
    EXPECT_EQ(node->HalfExtent(), wxPoint(300, 200));
    LeftGesture(wxPoint(30 + 280, 40 + 190), wxPoint(30 + 280, 40 + 190));
    EXPECT_EQ(Canvas()->m_currentNode, node) << "hit inside the loaded size";
    EXPECT_EQ(node->HalfExtent(), wxPoint(300, 200));

    RenderImage();
    EXPECT_EQ(node->HalfExtent(), wxPoint(112, 57)); // its drawn size, from its texts

    // A deleted node is never drawn again and keeps the size of its last drawing.
    NodeSizeProbe::Set(*node, wxPoint(300, 200));
    node->SetSelected(true);
    gNodeGraph.DeleteSelected();
    RenderImage();
    EXPECT_EQ(node->HalfExtent(), wxPoint(300, 200));
}

// --- Band and dragged link -----------------------------------------------------------------

TEST_F(CanvasDrawingTest, BandInvertsWhatLiesBeneathAlongItsDashedBorder)
{
    CanvasProbe(*Canvas()).m_showGrid = true;
    Make("Selector", 100, 100);
    const wxImage before = RenderImage();
    SpriteSheetPanel* canvas = Canvas();
    CanvasProbe(*canvas).m_bandSelecting = true;
    CanvasProbe(*canvas).m_anchor = wxPoint(300, 260);
    CanvasProbe(*canvas).m_dragEnd = wxPoint(140, 120); // the band runs up and to the left
    const wxImage after = RenderImage();
    const wxRect band(wxPoint(140, 120), wxPoint(300, 260));
    ASSERT_EQ(band, wxRect(140, 120, 161, 141));

    int inverted = 0;
    int kept = 0;
    int fillInverted = 0;
    int whiteToBlack = 0;
    for (int y = 0; y < after.GetHeight(); ++y)
        for (int x = 0; x < after.GetWidth(); ++x)
        {
            const Rgb was = PixelAt(before, x, y);
            const Rgb now = PixelAt(after, x, y);
            const bool nearBorder =
                (std::abs(x - band.x) <= 1 || std::abs(x - band.GetRight()) <= 1 ||
                 std::abs(y - band.y) <= 1 || std::abs(y - band.GetBottom()) <= 1) &&
                x >= band.x - 1 && x <= band.GetRight() + 1 && y >= band.y - 1 &&
                y <= band.GetBottom() + 1;
            if (now == was)
            {
                if (nearBorder)
                    ++kept;
                continue;
            }
            ASSERT_TRUE(nearBorder) << "changed away from the band's border at " << x << "," << y;
            ASSERT_EQ(now, (Rgb{255 - was.r, 255 - was.g, 255 - was.b}))
                << "not an inversion at " << x << "," << y;
            ++inverted;
            if (was == kUnlinkedRed)
                ++fillInverted;
            if (was == kWhite)
                ++whiteToBlack;
        }
    // Dashes: much of the border is inverted, with gaps between.
    EXPECT_GT(inverted, 2 * (band.width + band.height));
    EXPECT_GT(kept, 2 * (band.width + band.height) / 4);
    EXPECT_GT(fillInverted, 10) << "the band crosses the node's fill";
    EXPECT_GT(whiteToBlack, 100);
}

TEST_F(CanvasDrawingTest, LinkBeingDrawnEndsInAnArrowheadBelowThePointer)
{
    SpriteSheetPanel* canvas = Canvas();
    CanvasProbe(*canvas).m_linking = true;
    CanvasProbe(*canvas).m_anchor = wxPoint(300, 100);
    CanvasProbe(*canvas).m_dragEnd = wxPoint(500, 300);
    const wxImage image = RenderImage();
    EXPECT_EQ(PixelAt(image, 299, 113), kBlack);
    EXPECT_EQ(PixelAt(image, 300, 113), kBlack);
    EXPECT_EQ(PixelAt(image, 502, 307), kBlack); // inside the arrowhead, near its tip
    EXPECT_EQ(PixelAt(image, 502, 313), kWhite); // past the tip
    EXPECT_EQ(PixelAt(image, 490, 307), kWhite); // left of the arrowhead

    CanvasProbe(*canvas).m_linking = false;
    CanvasProbe(*canvas).m_relinking = true;
    EXPECT_EQ(PixelAt(RenderImage(), 502, 307), kBlack);
}

// --- Leaving out what cannot be seen ---------------------------------------------------------

TEST_F(CanvasDrawingTest, LeavingOutOffViewNodesChangesNoPixelAndNoSize)
{
    // Nodes and links all around and across the edges of the view, and far away.
    const wxSize client = Canvas()->GetClientSize();
    std::vector<Node*> nodes;
    for (int y = -180; y < client.y + 180; y += 61)
        for (int x = -170; x < client.x + 170; x += 97)
            nodes.push_back(
                Make((x / 97) % 3 == 0 ? "Action" : "Selector", x, y, (y / 61) % 2 ? "label" : ""));
    Node* far = Make("Selector", 5000, -4000);
    for (size_t i = 1; i < nodes.size(); i += 2)
        if (nodes[i - 1]->NodeType() != "Action")
            nodes[i - 1]->AddChild(nodes[i]);
    // Links between the far node and nodes in view cross the whole canvas.
    far->AddChild(nodes[nodes.size() / 2 + 1]);
    nodes[3]->SetSelected(true);
    CanvasProbe(*Canvas()).m_showGrid = true;

    // Links between nodes outside the view on all sides, many of which cross it. A simple
    // generator keeps the scene the same on every run.
    unsigned seed = 12345;
    const auto next = [&seed](int range)
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
    };
    const auto outside = [&]()
    {
        const int x = next(client.x + 1200) - 600;
        const int y = next(client.y + 1200) - 600;
        return next(2) ? wxPoint(x, next(2) ? -250 - next(300) : client.y + 40 + next(300))
                       : wxPoint(next(2) ? -250 - next(300) : client.x + 40 + next(300), y);
    };
    for (int i = 0; i < 150; ++i)
    {
        const wxPoint p = outside();
        const wxPoint c = outside();
        Node* parent = Make("Selector", p.x, p.y);
        Node* child = Make("Action", c.x, c.y);
        parent->AddChild(child);
        nodes.push_back(parent);
        nodes.push_back(child);
    }

    // Nodes of which a single row or column of pixels reaches into the view, one per edge.
    Node* left = Make("Selector", 0, 200);
    Node* right = Make("Selector", client.x - 1, 220);
    Node* top = Make("Selector", 300, 0);
    Node* bottom = Make("Action", 320, client.y + 19);
    RenderImage();
    left->SetPosition(wxPoint(-(left->HalfExtent().x - 1), left->Position().y));
    top->SetPosition(wxPoint(top->Position().x, -(top->HalfExtent().y + 19)));
    for (Node* node : {left, right, top, bottom})
        nodes.push_back(node);

    for (const wxPoint pan : {wxPoint(0, 0), wxPoint(-33, 47), wxPoint(120, -95)})
    {
        if (pan != wxPoint(0, 0))
        {
            // The edge nodes keep their place in the view.
            left->SetPosition(left->Position() - wxPoint(pan.x - Canvas()->m_panOffset.x, 0));
            top->SetPosition(top->Position() - wxPoint(0, pan.y - Canvas()->m_panOffset.y));
        }
        SCOPED_TRACE(::testing::Message() << "pan " << pan.x << "," << pan.y);
        Canvas()->m_panOffset = pan;
        CanvasProbe(*Canvas()).m_cullToView = false;
        const wxImage full = RenderImage();
        std::vector<wxPoint> sizes;
        for (const Node* node : nodes)
            sizes.push_back(node->HalfExtent());
        for (Node* node : nodes)
            NodeSizeProbe::Set(*node, wxPoint(1, 1));

        CanvasProbe(*Canvas()).m_cullToView = true;
        const wxImage culled = RenderImage();
        for (size_t i = 0; i < nodes.size(); ++i)
            ASSERT_EQ(nodes[i]->HalfExtent(), sizes[i]) << "node " << i;
        ASSERT_EQ(full.GetWidth(), culled.GetWidth());
        EXPECT_EQ(0, memcmp(full.GetData(), culled.GetData(),
                            static_cast<size_t>(full.GetWidth()) * static_cast<size_t>(full.GetHeight()) * 3));
    }
}

// --- Leaving out what lies hidden ------------------------------------------------------------

/// How a repaint's picture compares with one of everything drawn one by one.
struct Comparison
{
    int differing = 0;
    int awayFromEdges = 0; ///< differing pixels inside a solid area of the repaint: must be 0
};

class HiddenObjectsTest : public CanvasTest
{
protected:
    Comparison CompareWithEverythingDrawn()
    {
        CanvasProbe(*Canvas()).m_cullToView = false;
        const wxImage full = RenderImage();
        allDrawn = Canvas()->LastPaint();
        // Every node, shown or hidden, must get the size that drawing it gives.
        std::vector<wxPoint> sizes;
        for (const auto& node : gNodeGraph.Nodes)
        {
            sizes.push_back(node->HalfExtent());
            if (!node->IsDeleted())
                NodeSizeProbe::Set(*node, wxPoint(1, 1));
        }
        CanvasProbe(*Canvas()).m_cullToView = true;
        const wxImage culled = RenderImage();
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_EQ(gNodeGraph.Nodes[i]->HalfExtent(), sizes[i]) << "node " << i;
        Comparison result;
        for (int y = 0; y < full.GetHeight(); ++y)
            for (int x = 0; x < full.GetWidth(); ++x)
            {
                const Rgb a = PixelAt(full, x, y);
                const Rgb b = PixelAt(culled, x, y);
                if (a == b)
                    continue;
                ++result.differing;
                if (!OnAnEdge(full, x, y) && !OnAnEdge(culled, x, y) && result.awayFromEdges++ < 5)
                    ADD_FAILURE() << "pixel away from any edge changed at " << x << "," << y << ": "
                                  << a << " drawn one by one, " << b << " in the repaint";
            }
        return result;
    }

    SpriteSheetPanel::PaintCounts allDrawn;
};

TEST_F(HiddenObjectsTest, PiledNodesDrawOnlyWhatShows)
{
    // 40 spots, each holding a pile of 12 nodes of varied kinds and sizes, linked as
    // copies of one tree between the spots; some selected, one head.
    const char* const labels[] = {"", "Patrol", "a label wide enough to widen its node", "Flee"};
    constexpr int kSpots = 40;
    constexpr int kCopies = 12;
    std::vector<Node*> nodes;
    for (int copy = 0; copy < kCopies; ++copy)
        for (int k = 0; k < kSpots; ++k)
        {
            Node* node = Make(3 * k + 1 >= kSpots ? "Action" : (copy % 2 ? "Sequence" : "Selector"),
                              5 + (k % 8) * 128, 25 + (k / 8) * 115, labels[(copy * 7 + k) % 4]);
            if (k > 0)
                nodes[static_cast<size_t>(copy * kSpots + (k - 1) / 3)]->AddChild(node);
            node->SetSelected((copy + k) % 5 == 0);
            nodes.push_back(node);
        }
    nodes[0]->SetHead(true);

    const Comparison c = CompareWithEverythingDrawn();
    EXPECT_EQ(c.awayFromEdges, 0);
    EXPECT_GT(c.differing, 0) << "the hidden nodes' edges blend differently";
    EXPECT_EQ(allDrawn.nodes, nodes.size());
    // Of each pile, no more than one node per size and kind can show.
    EXPECT_LT(Canvas()->LastPaint().nodes, nodes.size() / 3);
    EXPECT_LT(Canvas()->LastPaint().links, allDrawn.links / 2);
}

TEST_F(HiddenObjectsTest, FanOfLinksDrawsEachCurveOnce)
{
    // One parent with children all around the view, many of them on the same spot, so that
    // their links coincide; a selected second parent with links over the same spots.
    Node* parent = Make("Selector", 300, 40);
    Node* selected = Make("Sequence", 310, 40);
    selected->SetSelected(true);
    const wxSize client = Canvas()->GetClientSize();
    std::vector<Node*> children;
    for (int i = 0; i < 240; ++i)
    {
        const int spot = i % 24;
        Node* child = Make("Action", -300 + (spot % 8) * 230, 200 + (spot / 8) * 190 - (i % 3),
                           i % 2 ? "" : "x");
        (i % 7 == 0 ? selected : parent)->AddChild(child);
        children.push_back(child);
    }
    // The same children again at the ends of links from the other parent.
    for (int i = 0; i < 20; ++i)
        parent->AddChild(Make("Action", 50 + 40 * i, client.y - 60));

    const Comparison c = CompareWithEverythingDrawn();
    EXPECT_EQ(c.awayFromEdges, 0);
    EXPECT_GT(c.differing, 0);
    EXPECT_LT(Canvas()->LastPaint().links, allDrawn.links / 2);
}

TEST_F(HiddenObjectsTest, NodesOverlappingWithoutHidingAreAllDrawnExactly)
{
    // Overlapping but never wholly covered: each node shifted by a pixel from the last.
    for (int i = 0; i < 30; ++i)
        Make(i % 2 ? "Action" : "Selector", 100 + i, 100 + 2 * i, "label");
    CanvasProbe(*Canvas()).m_cullToView = false;
    const wxImage full = RenderImage();
    CanvasProbe(*Canvas()).m_cullToView = true;
    const wxImage culled = RenderImage();
    EXPECT_EQ(Canvas()->LastPaint().nodes, 30u);
    EXPECT_EQ(0, memcmp(full.GetData(), culled.GetData(),
                        static_cast<size_t>(full.GetWidth()) * static_cast<size_t>(full.GetHeight()) * 3));
}
} // namespace

TEST_F(HiddenObjectsTest, IrregularChildListsAreDrawnAndNumberedAsListed)
{
    // A child listed twice, a child listed under a parent that is not its own, a child from
    // another graph, and the children of a deleted parent.
    NodeGraph other;
    Node* a = Make("Selector", 40, 40);
    Node* b = Make("Selector", 400, 40);
    Node* twice = Make("Action", 40, 250);
    Node* elsewhere = Make("Action", 250, 250);
    Node* second = Make("Action", 460, 250);
    Node* gone = Make("Selector", 700, 40);
    Node* orphan = Make("Action", 700, 250);
    Node* foreign = other.CreateNode("Action");
    foreign->SetPosition(wxPoint(250, 420));
    a->AddChild(twice);
    a->AddChild(elsewhere);
    a->ListChild(twice);
    a->AddChild(foreign);
    b->AddChild(second);
    b->ListChild(elsewhere); // listed under b, but its parent is a
    gone->AddChild(orphan);
    gone->MarkDeleted();

    const Comparison c = CompareWithEverythingDrawn();
    EXPECT_EQ(c.awayFromEdges, 0);
    // a: 4 listings (one repeated), b: 2; none from the deleted node.
    EXPECT_EQ(allDrawn.links, 6u);
    EXPECT_EQ(Canvas()->LastPaint().links, 5u);
    for (const auto& node : gNodeGraph.Nodes)
        EXPECT_EQ(Canvas()->GetRenderState().LinkOrderOf(*node), node->LinkOrder())
            << node->NodeType() << " at " << node->Position().x << "," << node->Position().y;
    a->UnlistLastChild(); // the foreign child goes with its graph
}

TEST_F(HiddenObjectsTest, AScaledDcHidesNothing)
{
    // What hides what is worked out one pixel per unit; at another scale edges fall elsewhere.
    for (int i = 0; i < 3; ++i)
        Make("Selector", 20, 30, "pile");
    RenderImage();
    EXPECT_EQ(Canvas()->LastPaint().nodes, 1u);
    wxBitmap bitmap(400, 300, 24);
    wxMemoryDC dc(bitmap);
    dc.SetUserScale(2, 2);
    Canvas()->Paint(dc);
    EXPECT_EQ(Canvas()->LastPaint().nodes, 3u);
}

// --- Kept drawing: random edits, pans and drags -------------------------------------------

/// The canvas keeps its picture between paints and draws only what changed; after every step
/// of a random sequence of edits (through events, or written to the nodes, as the side panels
/// write them), pans and drags, what a paint event shows must be what a
/// canvas of its own, drawing everything one by one, shows.
class KeptDrawingTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_referenceFrame = new wxFrame(nullptr, wxID_ANY, "reference");
        m_reference = new SpriteSheetPanel(m_referenceFrame);
        m_referenceFrame->SetClientSize(Canvas()->GetClientSize());
        m_referenceFrame->Show();
        wxYield();
        // The second canvas took over the graph's clear listener; the editor's keeps it.
        gNodeGraph.SetOnlyListener(Canvas());
    }

    void TearDown() override
    {
        gNodeGraph.SetOnlyListener(Canvas());
        m_referenceFrame->Destroy();
        wxTheApp->ProcessIdle();
        CanvasTest::TearDown();
    }

    int Next(int range)
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return static_cast<int>((m_seed >> 8) % static_cast<unsigned>(range));
    }

    /// What a paint event shows now.
    wxImage Painted()
    {
        const wxSize size = Canvas()->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            Canvas()->Paint(dc);
        }
        return bitmap.ConvertToImage();
    }

    /// Everything drawn one by one, in the Nodes order, by the reference canvas.
    wxImage Reference()
    {
        SpriteSheetPanel* canvas = Canvas();
        m_reference->m_panOffset = canvas->m_panOffset;
        CanvasProbe(*m_reference).m_showGrid = CanvasProbe(*canvas).m_showGrid;
        CanvasProbe(*m_reference).m_gridSpacing = CanvasProbe(*canvas).m_gridSpacing;
        CanvasProbe(*m_reference).m_bandSelecting = CanvasProbe(*canvas).m_bandSelecting;
        CanvasProbe(*m_reference).m_linking = CanvasProbe(*canvas).m_linking;
        CanvasProbe(*m_reference).m_relinking = CanvasProbe(*canvas).m_relinking;
        CanvasProbe(*m_reference).m_anchor = CanvasProbe(*canvas).m_anchor;
        CanvasProbe(*m_reference).m_dragEnd = CanvasProbe(*canvas).m_dragEnd;
        CanvasProbe(*m_reference).m_cullToView = false;
        const wxSize size = canvas->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            m_reference->Paint(dc);
        }
        return bitmap.ConvertToImage();
    }

    /// Compares the painted picture with the reference; a differing pixel must lie on an
    /// antialiased edge (where hidden nodes and repeated links blend differently).
    void ExpectSamePicture(const std::string& step)
    {
        const wxImage painted = Painted();
        const wxImage reference = Reference();
        ASSERT_EQ(painted.GetSize(), reference.GetSize());
        int away = 0;
        for (int y = 0; y < painted.GetHeight(); ++y)
            for (int x = 0; x < painted.GetWidth(); ++x)
            {
                const Rgb a = PixelAt(reference, x, y);
                const Rgb b = PixelAt(painted, x, y);
                // The grid is never left out: a grid pixel where the other picture has a
                // solid colour is stale, not an edge that blends differently.
                const auto solid = [](const Rgb& c)
                {
                    for (const Rgb& each : {kWhite, kBlack, kSelectedRed, kHeadGreen, kGrey,
                                            kUnlinkedRed})
                        if (c == each)
                            return true;
                    return false;
                };
                const bool staleGrid = (a == kGrid && solid(b)) || (b == kGrid && solid(a));
                if (a == b ||
                    (!staleGrid && (OnAnEdge(reference, x, y) || OnAnEdge(painted, x, y))))
                    continue;
                if (away++ < 3)
                    ADD_FAILURE() << "after " << step << ": stale pixel at " << x << "," << y
                                  << ": " << b << " painted, " << a << " in the reference";
            }
        ++m_steps;
        if (away > 0)
            m_failed = true;
    }

    /// Nodes in and around the view: a fan of children under one parent, a few trees, and
    /// loose nodes, with labels of several lengths.
    void BuildScene()
    {
        const char* const labels[] = {"", "Patrol", "Attack", "a label wide enough to widen it"};
        const wxSize client = Canvas()->GetClientSize();
        Node* fan = Make("Selector", client.x / 2 - 50, 20, "fan");
        fan->SetHead(true);
        for (int i = 0; i < 14; ++i)
            fan->AddChild(Make("Action", -200 + i * 110, client.y - 120 + (i % 3) * 40,
                               labels[i % 4]));
        for (int i = 0; i < 40; ++i)
        {
            const int x = Next(client.x + 800) - 400;
            const int y = Next(client.y + 600) - 300;
            Node* node = Make(Next(3) == 0 ? "Action" : (Next(2) ? "Selector" : "Sequence"), x, y,
                              labels[Next(4)]);
            m_nodes.push_back(node);
            if (i > 0 && Next(3) != 0)
                gNodeGraph.Link(m_nodes[static_cast<size_t>(Next(i))], node);
        }
        m_nodes.push_back(fan);
    }

    wxPoint RandomPoint()
    {
        const wxSize client = Canvas()->GetClientSize();
        return wxPoint(Next(client.x), Next(client.y));
    }

    Node* RandomNode()
    {
        const auto& nodes = gNodeGraph.Nodes;
        return nodes[static_cast<size_t>(Next(static_cast<int>(nodes.size())))].get();
    }

    /// A press, a few motions and a release of the left button, comparing after each.
    void LeftGestureFrom(const wxPoint& from, const std::string& what)
    {
        LeftPress(from);
        ExpectSamePicture(what + ": press");
        wxPoint at = from;
        for (int k = Next(3) + 1; k > 0; --k)
        {
            at += wxPoint(Next(161) - 80, Next(121) - 60);
            LeftDrag(at);
            ExpectSamePicture(what + ": motion");
        }
        LeftRelease(at);
        ExpectSamePicture(what + ": release");
    }

    void Step()
    {
        const wxSize client = Canvas()->GetClientSize();
        switch (Next(9))
        {
        case 0: // drag a node by its body, or whatever lies there
        {
            Node* node = RandomNode();
            const wxPoint centre = BodyCentre(node);
            if (wxRect(client).Contains(centre))
                LeftGestureFrom(centre, "a drag of a node");
            break;
        }
        case 1: // a band, a link, a relink or nothing, from anywhere
            LeftGestureFrom(RandomPoint(), "a left drag");
            break;
        case 2: // pan with the middle button, by a little or a lot
        {
            const wxPoint from = RandomPoint();
            const int reach = Next(2) ? 20 : 500;
            const wxPoint to = from + wxPoint(Next(2 * reach + 1) - reach, Next(2 * reach + 1) - reach);
            Mouse(wxEVT_MIDDLE_DOWN, from, false, true);
            Mouse(wxEVT_MOTION, to, false, true);
            ExpectSamePicture("a pan");
            Mouse(wxEVT_MIDDLE_UP, to, false, false);
            break;
        }
        case 3: // texts edited, as the properties panel does
        {
            Node* node = RandomNode();
            const char* const labels[] = {"", "Flee", "Find", "a longer label than most"};
            if (Next(2))
                node->SetNodeText(labels[Next(4)]);
            else if (!node->IsFunction())
                node->SetNodeType(Next(2) ? "Sequence" : "Selector");
            Canvas()->Refresh();
            ExpectSamePicture("a text edit");
            break;
        }
        case 4: // a node moved, selected, made head, linked or unlinked from outside
        {
            Node* node = RandomNode();
            switch (Next(5))
            {
            case 0:
                node->SetPosition(
                    wxPoint(Next(client.x + 1600) - 800, Next(client.y + 1200) - 600));
                break;
            case 1:
                node->SetSelected(!node->IsSelected());
                break;
            case 2:
                gNodeGraph.MakeOnlyHead(node);
                break;
            case 3:
                gNodeGraph.Link(node, RandomNode());
                break;
            default:
                node->DetachFromParent();
                break;
            }
            Canvas()->Refresh();
            ExpectSamePicture("an edit from outside");
            break;
        }
        case 5: // a new node in the middle of the view, as the toolbar makes it
        {
            Node* node = gNodeGraph.CreateNode(Next(2) ? "Action" : "Selector");
            node->SetPosition(wxPoint(client.x / 2, client.y / 2) - Canvas()->m_panOffset);
            node->DragOrigin = node->Position();
            Canvas()->Refresh();
            ExpectSamePicture("a new node");
            break;
        }
        case 6:
            KeyUp('G', 'G');
            ExpectSamePicture("the grid toggled");
            break;
        case 7:
            if (Next(4) == 0)
            {
                KeyUp(WXK_DELETE, WXK_NONE);
                ExpectSamePicture("a delete");
            }
            break;
        default: // nothing changed: a paint as when the window is uncovered
            ExpectSamePicture("nothing");
            break;
        }
    }

    unsigned m_seed = 1;
    int m_steps = 0;
    bool m_failed = false;
    std::vector<Node*> m_nodes;
    wxFrame* m_referenceFrame = nullptr;
    SpriteSheetPanel* m_reference = nullptr;
};

TEST_F(KeptDrawingTest, RandomEditsPansAndDragsNeverLeaveStalePixels)
{
    for (const unsigned seed : {7u, 1234u, 99991u})
    {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        gNodeGraph.Clear();
        m_nodes.clear();
        Canvas()->m_panOffset = wxPoint(0, 0);
        CanvasProbe(*Canvas()).m_showGrid = false;
        m_seed = seed;
        BuildScene();
        ExpectSamePicture("the first paint");
        for (int step = 0; step < 60 && !m_failed; ++step)
            Step();
    }
    EXPECT_GT(m_steps, 150);
}

TEST_F(KeptDrawingTest, NodesNeverMeasuredAreSizedWhenHitOrSaved)
{
    // Far from the view a node keeps its loaded size until a hit test or a save needs the
    // one a repaint gives; in view it is sized by the paint.
    std::string project =
        "{\"TagCount\": 2, \"Nodes\": [{\"NodeType\": \"Selector\", \"NodeText\": \"\", "
        "\"Position\": [30, 40], \"HalfExtent\": [300, 200], \"IsHead\": true, \"Tag\": 0, "
        "\"ParentTag\": -1}, {\"NodeType\": \"Selector\", \"NodeText\": \"far\", "
        "\"Position\": [30000, 40], \"HalfExtent\": [300, 200], \"IsHead\": false, "
        "\"Tag\": 1, \"ParentTag\": -1}]}";
    ASSERT_TRUE(LoadProjectText(project, gNodeGraph).ok);
    Node* near = gNodeGraph.Nodes[0].get();
    Node* far = gNodeGraph.Nodes[1].get();
    Painted();
    EXPECT_EQ(near->HalfExtent(), wxPoint(112, 57));
    EXPECT_EQ(far->HalfExtent(), wxPoint(300, 200)) << "measured though it cannot be seen";

    // A band around where the far node's loaded size would reach, not its drawn size.
    Canvas()->m_panOffset = wxPoint(-30000, 0);
    const wxPoint inLoaded(30000 + 250, 40 + 150);
    EXPECT_EQ(Canvas()->SelectNodesInBand(inLoaded, inLoaded + wxPoint(10, 10)), nullptr);
    EXPECT_FALSE(far->IsSelected());
    EXPECT_EQ(far->HalfExtent(), wxPoint(112, 91))
        << "the hit test sizes it first"; // 17 + 40 + 2 * 17

    // Its label taken away, as the properties panel would: the size of the near node, whose
    // label is empty too.
    far->SetNodeText("");
    Canvas()->m_panOffset = wxPoint(0, 0);
    Painted();
    EXPECT_EQ(far->HalfExtent(), wxPoint(112, 57)) << "once measured, a repaint sizes it again";
}
