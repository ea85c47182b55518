// Mouse and key handling of the canvas, driven with real events on the real canvas.
#include "CanvasTestSupport.h"
#include "canvas/CanvasProbe.h"
#include "canvas/EditorGraph.h"

#include "app/AppGlobals.h"
#include "app/ControlPanel.h"

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace
{
// Where on a node (or off all nodes) a press or release lands.
enum class Spot
{
    Body,
    Top,
    Bottom,
    BodyLeftBorder, ///< on the body's left border line, half-way down
    BodyLeftInside, ///< one pixel right of that
    BottomLeftBorder,
    BottomLeftInside,
    TopTopBorder, ///< on the top border line of the top connector
    TopTopInside,
    TopBottomBorder, ///< the top connector's bottom line, which is also the body's top line
    Empty,           ///< no node near; the node is ignored
};

/// A fixed scene: R heads the tree R -> A -> (C, F); B and D have no parent.
/// Nodes are named by letter in Nodes order R, A, C, F, B, D.
class CanvasSceneTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_r = Make("Selector", 60, 60);
        m_a = Make("Selector", 60, 220);
        m_c = Make("Action", 20, 400, "c");
        m_f = Make("Action", 200, 400, "f");
        m_b = Make("Selector", 400, 60);
        m_d = Make("Action", 400, 400);
        m_r->SetHead(true);
        m_r->AddChild(m_a);
        m_a->AddChild(m_c);
        m_a->AddChild(m_f);
        Layout();
    }

    static constexpr const char* kNames = "RACFBD";

    Node* N(char name) const
    {
        switch (name)
        {
        case 'R':
            return m_r;
        case 'A':
            return m_a;
        case 'C':
            return m_c;
        case 'F':
            return m_f;
        case 'B':
            return m_b;
        case 'D':
            return m_d;
        default:
            return nullptr;
        }
    }

    char NameOf(const Node* node) const
    {
        for (const char* n = kNames; *n; ++n)
            if (N(*n) == node)
                return *n;
        return node == nullptr ? '-' : '?';
    }

    /// Each node's parent, in the order R, A, C, F, B, D ('-' for none).
    std::string Parents() const
    {
        std::string out;
        for (const char* n = kNames; *n; ++n)
            out += NameOf(N(*n)->Parent());
        return out;
    }

    std::string ChildrenOf(char name) const
    {
        std::string out;
        for (const Node* child : N(name)->Children())
            out += NameOf(child);
        return out;
    }

    /// Which nodes are selected, in the order R, A, C, F, B, D.
    std::string Selected() const
    {
        std::string out;
        for (const char* n = kNames; *n; ++n)
            out += N(*n)->IsSelected() ? *n : '.';
        return out;
    }

    wxPoint At(char name, Spot spot) const
    {
        if (spot == Spot::Empty)
            return wxPoint(760, 300);
        const Node* node = N(name);
        const wxPoint pan = Canvas()->m_panOffset;
        const wxRect body = BodyRect(*node, pan);
        const wxRect top = TopConnectorRect(*node, pan);
        const wxRect bottom = BottomConnectorRect(*node, pan);
        switch (spot)
        {
        case Spot::Body:
            return BodyCentre(node);
        case Spot::Top:
            return TopCentre(node);
        case Spot::Bottom:
            return BottomCentre(node);
        case Spot::BodyLeftBorder:
            return wxPoint(body.x, body.y + body.height / 2);
        case Spot::BodyLeftInside:
            return wxPoint(body.x + 1, body.y + body.height / 2);
        case Spot::BottomLeftBorder:
            return wxPoint(bottom.x, bottom.y + 10);
        case Spot::BottomLeftInside:
            return wxPoint(bottom.x + 1, bottom.y + 10);
        case Spot::TopTopBorder:
            return wxPoint(top.x + 10, top.y);
        case Spot::TopTopInside:
            return wxPoint(top.x + 10, top.y + 1);
        case Spot::TopBottomBorder:
            return wxPoint(top.x + 10, top.y + 20);
        case Spot::Empty:
            break;
        }
        return wxPoint();
    }

    void ExpectParentTagsMirrorParents() const
    {
        for (const char* n = kNames; *n; ++n)
        {
            const Node* node = N(*n);
            const int expected = node->Parent() ? static_cast<int>(node->Parent()->Tag) : -1;
            EXPECT_EQ(node->ParentTag, expected) << "node " << *n;
        }
    }

    Node* m_r = nullptr;
    Node* m_a = nullptr;
    Node* m_c = nullptr;
    Node* m_f = nullptr;
    Node* m_b = nullptr;
    Node* m_d = nullptr;
};

// --- What a left press starts -----------------------------------------------------------

struct PressCase
{
    const char* name;
    char node;
    Spot spot;
    char current; ///< the expected m_currentNode, '-' for none
    bool linking;
    bool relinking;
    bool band;
};

std::ostream& operator<<(std::ostream& out, const PressCase& c) { return out << c.name; }

class PressModeTest : public CanvasSceneTest, public ::testing::WithParamInterface<PressCase>
{
};

TEST_P(PressModeTest, PressChoosesTheMode)
{
    const PressCase& c = GetParam();
    LeftPress(At(c.node, c.spot));
    SpriteSheetPanel* canvas = Canvas();
    EXPECT_EQ(NameOf(canvas->m_currentNode), c.current);
    EXPECT_EQ(CanvasProbe(*canvas).m_linking, c.linking);
    EXPECT_EQ(CanvasProbe(*canvas).m_relinking, c.relinking);
    EXPECT_EQ(CanvasProbe(*canvas).m_bandSelecting, c.band);
    if (c.current != '-')
    {
        EXPECT_TRUE(N(c.current)->IsSelected());
    }
}

const PressCase kPressCases[] = {
    {"BodyClick", 'B', Spot::Body, 'B', false, false, false},
    {"FunctionBodyClick", 'D', Spot::Body, 'D', false, false, false},
    {"BottomConnectorStartsLink", 'A', Spot::Bottom, '-', true, false, false},
    {"TopOfChildStartsRelink", 'C', Spot::Top, '-', false, true, false},
    {"TopOfParentlessIsIdle", 'B', Spot::Top, '-', false, false, false},
    {"EmptyStartsBand", 'B', Spot::Empty, '-', false, false, true},
    {"BelowFunctionNodeStartsBand", 'D', Spot::Bottom, '-', false, false, true},
    {"BodyBorderHitsNothing", 'B', Spot::BodyLeftBorder, '-', false, false, true},
    {"JustInsideBodyHits", 'B', Spot::BodyLeftInside, 'B', false, false, false},
    {"BottomConnectorBorderHitsNothing", 'A', Spot::BottomLeftBorder, '-', false, false, true},
    {"JustInsideBottomConnector", 'A', Spot::BottomLeftInside, '-', true, false, false},
    {"TopConnectorBorderHitsNothing", 'C', Spot::TopTopBorder, '-', false, false, true},
    {"JustInsideTopConnector", 'C', Spot::TopTopInside, '-', false, true, false},
    {"LineBetweenTopConnectorAndBody", 'B', Spot::TopBottomBorder, '-', false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Canvas, PressModeTest, ::testing::ValuesIn(kPressCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CanvasSceneTest, RelinkPressDetachesAtOnceAndDragsFromTheFormerParent)
{
    const wxPoint parentConnector = BottomCentre(m_a);
    LeftPress(TopCentre(m_c));
    EXPECT_EQ(m_c->Parent(), nullptr);
    EXPECT_EQ(m_c->ParentTag, -1);
    EXPECT_EQ(ChildrenOf('A'), "F");
    EXPECT_EQ(m_f->LinkOrder(), 0u);
    EXPECT_EQ(CanvasProbe(*Canvas()).m_relinkSource, m_a);
    EXPECT_EQ(CanvasProbe(*Canvas()).m_anchor, parentConnector);

    LeftDrag(wxPoint(700, 500));
    EXPECT_EQ(CanvasProbe(*Canvas()).m_dragEnd, wxPoint(700, 500));
    EXPECT_EQ(CanvasProbe(*Canvas()).m_anchor, parentConnector);
}

// --- Link drops ----------------------------------------------------------------------------

struct DropCase
{
    const char* name;
    char from;
    Spot fromSpot; ///< Bottom: a new link; Top: a relink of that child
    char to;
    Spot toSpot;
    const char* parents; ///< afterwards, for R, A, C, F, B, D
    char parent;         ///< whose children to check
    const char* children;
};

std::ostream& operator<<(std::ostream& out, const DropCase& c) { return out << c.name; }

class LinkDropTest : public CanvasSceneTest, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(LinkDropTest, DropLinksOnlyWhenAllowed)
{
    const DropCase& c = GetParam();
    ASSERT_EQ(Parents(), "-RAA--");
    const wxPoint from = At(c.from, c.fromSpot);
    const wxPoint to = At(c.to, c.toSpot);
    LeftPress(from);
    LeftDrag(to);
    LeftRelease(to);

    EXPECT_EQ(Parents(), c.parents);
    EXPECT_EQ(ChildrenOf(c.parent), c.children);
    ExpectParentTagsMirrorParents();
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_linking);
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_relinking);
    // The model never holds a cycle made on the canvas.
    EXPECT_EQ(m_r->Parent(), nullptr);
}

const DropCase kDropCases[] = {
    {"NewLinkToParentless", 'A', Spot::Bottom, 'B', Spot::Top, "-RAAA-", 'A', "CFB"},
    {"NewLinkToParentlessFunction", 'A', Spot::Bottom, 'D', Spot::Top, "-RAA-A", 'A', "CFD"},
    {"NewLinkFromRoot", 'R', Spot::Bottom, 'B', Spot::Top, "-RAAR-", 'R', "AB"},
    {"ToItselfRefused", 'A', Spot::Bottom, 'A', Spot::Top, "-RAA--", 'A', "CF"},
    {"ToLinkedNodeRefused", 'B', Spot::Bottom, 'A', Spot::Top, "-RAA--", 'B', ""},
    {"ToOwnChildRefused", 'A', Spot::Bottom, 'C', Spot::Top, "-RAA--", 'A', "CF"},
    {"ToOwnRootRefused", 'A', Spot::Bottom, 'R', Spot::Top, "-RAA--", 'R', "A"},
    {"ToEmptyCanvas", 'A', Spot::Bottom, 'B', Spot::Empty, "-RAA--", 'A', "CF"},
    {"OnConnectorBorderRefused", 'A', Spot::Bottom, 'B', Spot::TopTopBorder, "-RAA--", 'A', "CF"},
    {"JustInsideConnector", 'A', Spot::Bottom, 'B', Spot::TopTopInside, "-RAAA-", 'A', "CFB"},
    {"RelinkBackBecomesLastChild", 'C', Spot::Top, 'C', Spot::Top, "-RAA--", 'A', "FC"},
    {"RelinkDroppedOnEmpty", 'C', Spot::Top, 'C', Spot::Empty, "-R-A--", 'A', "F"},
    {"RelinkToOtherParentless", 'C', Spot::Top, 'B', Spot::Top, "-R-AA-", 'A', "FB"},
    {"RelinkToLinkedRefused", 'C', Spot::Top, 'F', Spot::Top, "-R-A--", 'A', "F"},
    {"RelinkToOwnRootRefused", 'C', Spot::Top, 'R', Spot::Top, "-R-A--", 'A', "F"},
    {"RelinkSubtreeBack", 'A', Spot::Top, 'A', Spot::Top, "-RAA--", 'R', "A"},
    {"RelinkSubtreeElsewhere", 'A', Spot::Top, 'B', Spot::Top, "--AAR-", 'R', "B"},
};

INSTANTIATE_TEST_SUITE_P(Canvas, LinkDropTest, ::testing::ValuesIn(kDropCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CanvasSceneTest, NewLinkShowsItsOrderAndIsDrawnFromThePressPoint)
{
    const wxPoint press = BottomCentre(m_a);
    LeftPress(press);
    LeftDrag(wxPoint(650, 30));
    EXPECT_EQ(CanvasProbe(*Canvas()).m_anchor, press);
    EXPECT_EQ(CanvasProbe(*Canvas()).m_dragEnd, wxPoint(650, 30));
    LeftDrag(TopCentre(m_b));
    LeftRelease(TopCentre(m_b));
    EXPECT_EQ(m_b->LinkOrder(), 2u);
    EXPECT_EQ(m_b->ParentTag, static_cast<int>(m_a->Tag));
}

TEST_F(CanvasSceneTest, RelinkingAChildBackMovesItToTheEndOfTheOrder)
{
    LeftGesture(TopCentre(m_c), TopCentre(m_c));
    EXPECT_EQ(m_f->LinkOrder(), 0u);
    EXPECT_EQ(m_c->LinkOrder(), 1u);
}

TEST_F(CanvasSceneTest, LinkFromANodeDeletedDuringTheDragIsRefused)
{
    // A band selects A (its top-left corner) without making it current.
    const wxRect body = BodyRect(*m_a, Canvas()->m_panOffset);
    LeftGesture(body.GetTopLeft() - wxPoint(5, 5), body.GetTopLeft() + wxPoint(5, 5));
    ASSERT_EQ(Selected(), ".A....");

    LeftPress(BottomCentre(m_a));
    ASSERT_TRUE(CanvasProbe(*Canvas()).m_linking);
    LeftDrag(TopCentre(m_b));
    KeyUp(WXK_DELETE, 0);
    ASSERT_TRUE(m_a->IsDeleted());
    LeftRelease(TopCentre(m_b));

    EXPECT_EQ(m_b->Parent(), nullptr);
    EXPECT_EQ(m_b->ParentTag, -1);
    EXPECT_EQ(ChildrenOf('A').find('B'), std::string::npos);
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_linking);
}

TEST_F(CanvasSceneTest, RelinkToAFormerParentDeletedDuringTheDragIsRefused)
{
    // With C up and to the right of A, the click test that a relink press runs (a band from
    // A's bottom connector to the press point) encloses A's bottom-right corner, so A stays
    // selected while its link to C is dragged, and Delete takes it.
    m_c->SetPosition(wxPoint(250, 200));
    Layout();
    LeftPress(TopCentre(m_c));
    ASSERT_TRUE(CanvasProbe(*Canvas()).m_relinking);
    ASSERT_EQ(CanvasProbe(*Canvas()).m_relinkSource, m_a);
    ASSERT_TRUE(m_a->IsSelected());
    KeyUp(WXK_DELETE, 0);
    ASSERT_TRUE(m_a->IsDeleted());
    ASSERT_FALSE(m_b->IsDeleted());
    LeftDrag(TopCentre(m_b));
    LeftRelease(TopCentre(m_b));

    EXPECT_EQ(m_b->Parent(), nullptr);
    EXPECT_EQ(m_b->ParentTag, -1);
    EXPECT_EQ(ChildrenOf('A').find('B'), std::string::npos);
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_relinking);
}

// --- Selection and moving ------------------------------------------------------------------

TEST_F(CanvasSceneTest, ClickSelectsMakesCurrentAndDeselectsThePrevious)
{
    LeftGesture(BodyCentre(m_b), BodyCentre(m_b));
    EXPECT_EQ(Canvas()->m_currentNode, m_b);
    EXPECT_EQ(Selected(), "....B.");
    LeftGesture(BodyCentre(m_d), BodyCentre(m_d));
    EXPECT_EQ(Canvas()->m_currentNode, m_d);
    EXPECT_EQ(Selected(), ".....D");
    // A press on empty canvas deselects everything and leaves no current node.
    LeftGesture(At('-', Spot::Empty), At('-', Spot::Empty));
    EXPECT_EQ(Canvas()->m_currentNode, nullptr);
    EXPECT_EQ(Selected(), "......");
}

TEST_F(CanvasSceneTest, OverlappingBodiesGiveTheClickToTheEarlierNode)
{
    // B is later in Nodes than A; put it over A's body.
    m_b->SetPosition(m_a->Position() + wxPoint(20, 10));
    Layout();
    const wxPoint shared = Client(m_b->Position() + wxPoint(5, 5));
    LeftGesture(shared, shared);
    EXPECT_EQ(Canvas()->m_currentNode, m_a);
}

TEST_F(CanvasSceneTest, ClickKeepsTheSelectionOfLaterNodesAndDragMovesThemAlong)
{
    // A band over the whole scene selects every node.
    LeftGesture(wxPoint(5, 5), wxPoint(700, 520));
    ASSERT_EQ(Selected(), "RACFBD");
    EXPECT_EQ(Canvas()->m_currentNode, nullptr);

    const wxPoint start[] = {m_r->Position(), m_a->Position(), m_c->Position(),
                             m_f->Position(), m_b->Position(), m_d->Position()};
    const wxPoint press = BodyCentre(m_f);
    LeftPress(press);
    EXPECT_EQ(Canvas()->m_currentNode, m_f);
    EXPECT_EQ(Selected(), "...FBD");

    LeftDrag(press + wxPoint(7, 3));
    LeftDrag(press + wxPoint(15, 25));
    const wxPoint travel(15, 25);
    EXPECT_EQ(m_r->Position(), start[0]);
    EXPECT_EQ(m_a->Position(), start[1]);
    EXPECT_EQ(m_c->Position(), start[2]);
    EXPECT_EQ(m_f->Position(), start[3] + travel);
    EXPECT_EQ(m_b->Position(), start[4] + travel);
    EXPECT_EQ(m_d->Position(), start[5] + travel);

    LeftRelease(press + travel);
    EXPECT_EQ(m_f->DragOrigin, m_f->Position());
    EXPECT_EQ(m_b->DragOrigin, m_b->Position());
    EXPECT_EQ(Canvas()->m_currentNode, m_f);

    // A second drag starts from where the first one left the nodes.
    LeftPress(BodyCentre(m_f));
    LeftDrag(BodyCentre(m_f) + wxPoint(-4, 0));
    EXPECT_EQ(m_d->Position(), start[5] + travel + wxPoint(-4, 0));
}

TEST_F(CanvasSceneTest, MovingALinkSourceLeavesTheNodesWhereTheyAre)
{
    LeftGesture(BodyCentre(m_a), BodyCentre(m_a));
    ASSERT_TRUE(m_a->IsSelected());
    // A press on the selected current node's bottom connector deselects it and moves nothing.
    const wxPoint before = m_a->Position();
    LeftPress(BottomCentre(m_a));
    EXPECT_FALSE(m_a->IsSelected());
    LeftDrag(BottomCentre(m_a) + wxPoint(30, 30));
    EXPECT_EQ(m_a->Position(), before);
}

struct BandCase
{
    const char* name;
    // Corners of the band relative to B's box corners: which corner, and offsets.
    int x0, y0, x1, y1; ///< in units of B's box: 0 = left/top edge, 1 = right/bottom edge
    int dx0, dy0, dx1, dy1;
    bool selected;
};

std::ostream& operator<<(std::ostream& out, const BandCase& c) { return out << c.name; }

class BandSelectTest : public CanvasSceneTest, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(BandSelectTest, NodeIsSelectedWhenACornerLiesStrictlyInsideTheBand)
{
    const BandCase& c = GetParam();
    const wxRect body = BodyRect(*m_b, Canvas()->m_panOffset);
    const auto corner = [&](int ux, int uy, int dx, int dy)
    { return wxPoint(body.x + ux * body.width + dx, body.y + uy * body.height + dy); };
    const wxPoint from = corner(c.x0, c.y0, c.dx0, c.dy0);
    const wxPoint to = corner(c.x1, c.y1, c.dx1, c.dy1);
    LeftPress(from);
    ASSERT_TRUE(CanvasProbe(*Canvas()).m_bandSelecting) << "the press must start a band";
    LeftDrag(to);
    LeftRelease(to);
    EXPECT_EQ(m_b->IsSelected(), c.selected);
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_bandSelecting);
    EXPECT_EQ(Canvas()->m_currentNode, nullptr);
}

const BandCase kBandCases[] = {
    {"OnlyTopRightCorner", 1, 0, 1, 0, 10, 10, -10, -10, true},
    {"OnlyBottomLeftCorner", 0, 1, 0, 1, -10, 10, 10, -10, true},
    {"CrossesWithoutCorner", 0, 0, 1, 0, -10, 10, 10, 20, false},
    {"CornerOnBandBorder", 1, 0, 1, 0, 0, 0, 20, -20, false},
    {"CornerOnePixelInside", 1, 0, 1, 0, 20, -20, -1, 1, true},
    {"WholeBox", 0, 0, 1, 1, -5, -25, 5, 25, true},
};

INSTANTIATE_TEST_SUITE_P(Canvas, BandSelectTest, ::testing::ValuesIn(kBandCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CanvasSceneTest, BandDragFollowsTheMouseAndReleaseSelectsExactlyTheEnclosed)
{
    LeftGesture(BodyCentre(m_b), BodyCentre(m_b));
    ASSERT_EQ(Canvas()->m_currentNode, m_b);
    // Around C and F only.
    LeftPress(wxPoint(10, 380));
    EXPECT_TRUE(CanvasProbe(*Canvas()).m_bandSelecting);
    EXPECT_EQ(CanvasProbe(*Canvas()).m_anchor, wxPoint(10, 380));
    LeftDrag(wxPoint(330, 480));
    EXPECT_EQ(CanvasProbe(*Canvas()).m_dragEnd, wxPoint(330, 480));
    LeftRelease(wxPoint(330, 480));
    EXPECT_EQ(Selected(), "..CF..");
    EXPECT_EQ(Canvas()->m_currentNode, nullptr);
}

TEST_F(CanvasSceneTest, LeftReleaseShowsTheCurrentNodeInThePropertiesPanel)
{
    ControlPanel* panel = Panel();
    const auto shown = [panel]()
    {
        const wxChoice* choice = panel->GetNodeTypeChoice();
        const int selection = choice->GetSelection();
        std::string out =
            selection == wxNOT_FOUND ? "<none>" : choice->GetString(static_cast<unsigned>(selection)).utf8_string();
        return out + "/" + std::to_string(choice->GetCount()) + "/" +
               panel->GetLabelField()->GetValue().utf8_string();
    };
    m_b->SetNodeText("b's label");
    m_b->SetNodeType("sequence");

    // Not at the press: the panel is filled when the button is released.
    LeftPress(BodyCentre(m_c));
    EXPECT_EQ(shown(), "Function/6/");
    LeftRelease(BodyCentre(m_c));
    EXPECT_EQ(shown(), "Action/1/c");

    LeftGesture(BodyCentre(m_b), BodyCentre(m_b) + wxPoint(9, 4));
    EXPECT_EQ(shown(), "Sequence/4/b's label");

    // Releases that leave no current node leave the panel as it was.
    LeftGesture(wxPoint(10, 380), wxPoint(330, 480));  // a band
    LeftGesture(BottomCentre(m_a), TopCentre(m_d));    // a link
    LeftGesture(TopCentre(m_d), At('-', Spot::Empty)); // a relink
    EXPECT_EQ(Canvas()->m_currentNode, nullptr);
    EXPECT_EQ(shown(), "Sequence/4/b's label");
    EXPECT_EQ(m_b->NodeType(), "sequence") << "showing changes nothing";
}

// --- Pan, keys, focus ------------------------------------------------------------------------

TEST_F(CanvasSceneTest, MiddleDragPansTheViewWithoutMovingNodes)
{
    const wxPoint bPosition = m_b->Position();
    Mouse(wxEVT_MIDDLE_DOWN, wxPoint(500, 300), false, true);
    Mouse(wxEVT_MOTION, wxPoint(520, 290), false, true);
    Mouse(wxEVT_MOTION, wxPoint(540, 275), false, true);
    EXPECT_EQ(Canvas()->m_panOffset, wxPoint(40, -25));
    Mouse(wxEVT_MIDDLE_UP, wxPoint(540, 275), false, false);
    Mouse(wxEVT_MOTION, wxPoint(600, 200), false, false);
    EXPECT_EQ(Canvas()->m_panOffset, wxPoint(40, -25));
    EXPECT_EQ(m_b->Position(), bPosition);
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_bandSelecting);

    // Hit tests follow the view.
    LeftGesture(Client(m_b->Position() + wxPoint(3, 3)), Client(m_b->Position() + wxPoint(3, 3)));
    EXPECT_EQ(Canvas()->m_currentNode, m_b);

    // A second pan starts from the first one's end.
    Mouse(wxEVT_MIDDLE_DOWN, wxPoint(100, 100), false, true);
    Mouse(wxEVT_MOTION, wxPoint(90, 100), false, true);
    EXPECT_EQ(Canvas()->m_panOffset, wxPoint(30, -25));
}

TEST_F(CanvasSceneTest, MiddlePressActsAsALeftPressOnlyWhileTheLeftButtonIsHeld)
{
    // Without the left button a middle press starts a pan and nothing else.
    LeftGesture(BodyCentre(m_b), BodyCentre(m_b));
    Mouse(wxEVT_MIDDLE_DOWN, BodyCentre(m_d), false, true);
    EXPECT_EQ(Canvas()->m_currentNode, m_b);
    EXPECT_EQ(Selected(), "....B.");
    Mouse(wxEVT_MIDDLE_UP, BodyCentre(m_d), false, false);

    // With it held, the middle press decides the mode again at its own position.
    LeftPress(At('-', Spot::Empty));
    ASSERT_TRUE(CanvasProbe(*Canvas()).m_bandSelecting);
    Mouse(wxEVT_MIDDLE_DOWN, BodyCentre(m_d), true, true);
    EXPECT_EQ(Canvas()->m_currentNode, m_d);
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_bandSelecting);
    EXPECT_EQ(CanvasProbe(*Canvas()).m_anchor, BodyCentre(m_d));

    // A middle release ends only the pan: the left drag goes on.
    Mouse(wxEVT_MIDDLE_UP, BodyCentre(m_d), true, false);
    const wxPoint before = m_d->Position();
    LeftDrag(BodyCentre(m_d) + wxPoint(6, 8));
    EXPECT_EQ(m_d->Position(), before + wxPoint(6, 8));
}

TEST_F(CanvasSceneTest, GTogglesTheGridOtherKeysDoNothing)
{
    ASSERT_FALSE(CanvasProbe(*Canvas()).m_showGrid);
    KeyUp('G', 'G');
    EXPECT_TRUE(CanvasProbe(*Canvas()).m_showGrid);
    KeyUp('H', 'H');
    EXPECT_TRUE(CanvasProbe(*Canvas()).m_showGrid);
    KeyUp('G', 'G');
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_showGrid);
    EXPECT_EQ(Parents(), "-RAA--");
}

TEST_F(CanvasSceneTest, DeleteRemovesTheSelectedAndKeepsTheCurrentNode)
{
    LeftGesture(BodyCentre(m_a), BodyCentre(m_a));
    ASSERT_EQ(Canvas()->m_currentNode, m_a);
    KeyUp(WXK_DELETE, 0);
    EXPECT_TRUE(m_a->IsDeleted());
    EXPECT_EQ(Canvas()->m_currentNode, m_a);
    EXPECT_EQ(Parents(), "-R----");
    EXPECT_EQ(ChildrenOf('R'), "");
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_bandSelecting);

    // A deleted node is no longer hit.
    LeftPress(BodyCentre(m_a));
    EXPECT_EQ(Canvas()->m_currentNode, nullptr);
    EXPECT_TRUE(CanvasProbe(*Canvas()).m_bandSelecting);
    KeyUp(WXK_DELETE, 0);
    EXPECT_FALSE(CanvasProbe(*Canvas()).m_bandSelecting);
    EXPECT_FALSE(m_b->IsDeleted());
}

TEST_F(CanvasSceneTest, BandSelectionIsDeletedTogether)
{
    LeftGesture(wxPoint(10, 380), wxPoint(330, 480));
    ASSERT_EQ(Selected(), "..CF..");
    KeyUp(WXK_DELETE, 0);
    EXPECT_TRUE(m_c->IsDeleted());
    EXPECT_TRUE(m_f->IsDeleted());
    EXPECT_TRUE(m_a->Children().empty());
    EXPECT_FALSE(m_b->IsDeleted());
}

TEST_F(CanvasSceneTest, MotionTakesTheKeyboardFocus)
{
    Panel()->SetFocus();
    PumpEvents();
    Mouse(wxEVT_MOTION, wxPoint(700, 300), false);
    PumpEvents();
    EXPECT_EQ(wxWindow::FindFocus(), Canvas());
}

// --- A release is the drag's last motion ----------------------------------------------------

// GTK may send a release without the motion to its point just before it, reliably when the
// pointer has just crossed the canvas's edge. The drag ends where the button came up.
enum class Drag
{
    Move, ///< B's body, left button
    Pan,  ///< empty canvas, middle button
    Band, ///< empty canvas up and left of C and F, left button
};

struct LastMotionCase
{
    const char* name;
    Drag drag;
    bool motionToRelease; ///< the toolkit sent the motion to the release point (or dropped it)
};

std::ostream& operator<<(std::ostream& out, const LastMotionCase& c) { return out << c.name; }

class ReleaseIsLastMotionTest : public CanvasSceneTest,
                                public ::testing::WithParamInterface<LastMotionCase>
{
};

TEST_P(ReleaseIsLastMotionTest, DragEndsWhereTheButtonCameUp)
{
    const LastMotionCase& c = GetParam();
    const bool middle = c.drag == Drag::Pan;
    const wxPoint press = c.drag == Drag::Move   ? BodyCentre(m_b)
                          : c.drag == Drag::Band ? wxPoint(10, 380)
                                                 : wxPoint(10, 300);
    // Out over the left edge, then back in to the release point.
    const wxPoint outside(-30, press.y);
    const wxPoint release = c.drag == Drag::Band ? wxPoint(330, 480) : press + wxPoint(10, 0);
    const wxPoint bStart = m_b->Position();

    Mouse(middle ? wxEVT_MIDDLE_DOWN : wxEVT_LEFT_DOWN, press, !middle, middle);
    Mouse(wxEVT_MOTION, outside, !middle, middle);
    if (c.motionToRelease)
        Mouse(wxEVT_MOTION, release, !middle, middle);
    Mouse(middle ? wxEVT_MIDDLE_UP : wxEVT_LEFT_UP, release, false, false);

    switch (c.drag)
    {
    case Drag::Move:
        EXPECT_EQ(m_b->Position(), bStart + wxPoint(10, 0));
        EXPECT_EQ(m_b->DragOrigin, m_b->Position());
        EXPECT_EQ(Canvas()->m_panOffset, wxPoint(0, 0));
        break;
    case Drag::Pan:
        EXPECT_EQ(Canvas()->m_panOffset, wxPoint(10, 0));
        EXPECT_EQ(m_b->Position(), bStart);
        break;
    case Drag::Band:
        EXPECT_EQ(Selected(), "..CF..");
        EXPECT_EQ(CanvasProbe(*Canvas()).m_dragEnd, release);
        break;
    }
    // A motion afterwards, with the button up, changes nothing.
    Mouse(wxEVT_MOTION, wxPoint(600, 100), false, false);
    EXPECT_EQ(Canvas()->m_panOffset, middle ? wxPoint(10, 0) : wxPoint(0, 0));
    EXPECT_EQ(m_b->Position(), bStart + (c.drag == Drag::Move ? wxPoint(10, 0) : wxPoint(0, 0)));
}

const LastMotionCase kLastMotionCases[] = {
    {"MoveWithoutTheLastMotion", Drag::Move, false}, {"MoveAfterTheLastMotion", Drag::Move, true},
    {"PanWithoutTheLastMotion", Drag::Pan, false},   {"PanAfterTheLastMotion", Drag::Pan, true},
    {"BandWithoutTheLastMotion", Drag::Band, false}, {"BandAfterTheLastMotion", Drag::Band, true},
};

INSTANTIATE_TEST_SUITE_P(Canvas, ReleaseIsLastMotionTest, ::testing::ValuesIn(kLastMotionCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CanvasSceneTest, ReleaseOfAPressTheCanvasDidNotSeeMovesNothing)
{
    // B is current and selected; its drag ended. A release from a press elsewhere (a button
    // held down in a dialog that has closed over the canvas, say) must not drag it along.
    LeftGesture(BodyCentre(m_b), BodyCentre(m_b));
    ASSERT_EQ(Canvas()->m_currentNode, m_b);
    const wxPoint before = m_b->Position();
    Mouse(wxEVT_MIDDLE_DOWN, wxPoint(500, 300), false, true);
    Mouse(wxEVT_MIDDLE_UP, wxPoint(520, 300), false, false);
    ASSERT_EQ(Canvas()->m_panOffset, wxPoint(20, 0));

    LeftRelease(wxPoint(700, 500));
    Mouse(wxEVT_MIDDLE_UP, wxPoint(100, 100), false, false);
    EXPECT_EQ(m_b->Position(), before);
    EXPECT_EQ(Canvas()->m_panOffset, wxPoint(20, 0));
    EXPECT_EQ(Canvas()->m_currentNode, m_b);

    // A press on B whose release went elsewhere: the next motion has the button up, and a
    // later stray release does not take B along either.
    LeftPress(BodyCentre(m_b));
    ASSERT_EQ(Canvas()->m_currentNode, m_b);
    Mouse(wxEVT_MOTION, wxPoint(650, 450), false, false);
    LeftRelease(wxPoint(700, 500));
    EXPECT_EQ(m_b->Position(), before);
}

// --- The selection changing while a drag goes on ---------------------------------------------

// B and D are selected and B is dragged; between two steps something changes the selection or
// the nodes. The next step must move exactly the live selected nodes of that moment.
class SelectionChangeDuringDragTest;

struct SelectionChangeCase
{
    const char* name;
    void (*change)(SelectionChangeDuringDragTest& test);
    const char* moved; ///< the nodes the step after the change moves, in the order R, A, C, F, B, D
};

std::ostream& operator<<(std::ostream& out, const SelectionChangeCase& c) { return out << c.name; }

class SelectionChangeDuringDragTest : public CanvasSceneTest,
                                      public ::testing::WithParamInterface<SelectionChangeCase>
{
public:
    void Select(char name, bool selected) { N(name)->SetSelected(selected); }
    /// A click in the properties panel: an event handled outside the canvas.
    void ClickThePanel()
    {
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent event(type);
            event.SetPosition(wxPoint(5, 5));
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            event.SetEventObject(Panel());
            Panel()->HandleWindowEvent(event);
        }
    }
    void RefreshCanvas() { Canvas()->Refresh(); }
    void PressDelete() { KeyUp(WXK_DELETE, 0); }
};

TEST_P(SelectionChangeDuringDragTest, TheNextStepMovesTheNodesSelectedThen)
{
    const SelectionChangeCase& c = GetParam();
    LeftGesture(wxPoint(380, 40), wxPoint(700, 520));
    const wxPoint press = BodyCentre(m_b);
    LeftPress(press);
    ASSERT_EQ(Selected(), "....BD");
    ASSERT_EQ(Canvas()->m_currentNode, m_b);
    std::vector<wxPoint> start;
    for (const char* n = kNames; *n; ++n)
        start.push_back(N(*n)->Position());
    LeftDrag(press + wxPoint(5, 5));
    ASSERT_EQ(m_b->Position(), start[4] + wxPoint(5, 5));

    c.change(*this);
    std::vector<wxPoint> before;
    for (const char* n = kNames; *n; ++n)
        before.push_back(N(*n)->Position());
    LeftDrag(press + wxPoint(20, 10));

    // A node the step moves lands where the pointer's whole travel takes it from where the
    // drag began; every other node stays where it was.
    for (size_t i = 0; i < before.size(); ++i)
    {
        const bool moves = c.moved[i] != '.';
        EXPECT_EQ(N(kNames[i])->Position(), moves ? start[i] + wxPoint(20, 10) : before[i])
            << "node " << kNames[i];
    }
}

const SelectionChangeCase kSelectionChangeCases[] = {
    {"NothingChanged", [](SelectionChangeDuringDragTest&) {}, "....BD"},
    {"AnotherSelectedFromOutside",
     [](SelectionChangeDuringDragTest& test)
     {
         test.Select('A', true);
         test.ClickThePanel();
     },
     ".A..BD"},
    {"DraggedNodeDeselectedFromOutside",
     [](SelectionChangeDuringDragTest& test)
     {
         test.Select('B', false);
         test.ClickThePanel();
     },
     ".....D"},
    {"SelectedAndRefreshed",
     [](SelectionChangeDuringDragTest& test)
     {
         test.Select('C', true);
         test.RefreshCanvas();
     },
     "..C.BD"},
    {"SelectedNodesDeleted", [](SelectionChangeDuringDragTest& test) { test.PressDelete(); },
     "......"},
};

INSTANTIATE_TEST_SUITE_P(Canvas, SelectionChangeDuringDragTest,
                         ::testing::ValuesIn(kSelectionChangeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CanvasSceneTest, ANodeMadeSelectedDuringADragMovesAtTheNextStep)
{
    // Nothing tells the canvas of the node; the graph's longer node list does.
    const wxPoint press = BodyCentre(m_b);
    LeftPress(press);
    LeftDrag(press + wxPoint(5, 5));
    Node* made = gNodeGraph.CreateNode("Action");
    made->SetPosition(made->DragOrigin = wxPoint(600, 300));
    made->SetSelected(true);
    LeftDrag(press + wxPoint(20, 10));
    EXPECT_EQ(made->Position(), wxPoint(620, 310));
}

// --- Emptying the graph in the middle of a drag -----------------------------------------------

struct ClearCase
{
    const char* name;
    char node;
    Spot spot;
};

std::ostream& operator<<(std::ostream& out, const ClearCase& c) { return out << c.name; }

class ClearDuringDragTest : public CanvasSceneTest, public ::testing::WithParamInterface<ClearCase>
{
};

TEST_P(ClearDuringDragTest, ClearEndsEveryDrag)
{
    // The graph is emptied (New or Open, say, from the keyboard) while the button is still
    // down. The drag must end with it: no pointer into the freed nodes may survive, and the
    // rest of the gesture must leave the new graph alone.
    const ClearCase& c = GetParam();
    N('B')->SetNodeText("from the old graph");
    LeftPress(At(c.node, c.spot));
    LeftDrag(At(c.node, c.spot) + wxPoint(-30, 25));
    gNodeGraph.Clear(); // every scene node is gone; m_r and the others dangle from here on
    m_r = m_a = m_c = m_f = m_b = m_d = nullptr;

    SpriteSheetPanel* canvas = Canvas();
    EXPECT_FALSE(CanvasProbe(*canvas).m_linking);
    EXPECT_FALSE(CanvasProbe(*canvas).m_relinking);
    EXPECT_FALSE(CanvasProbe(*canvas).m_bandSelecting);
    EXPECT_EQ(canvas->m_currentNode, nullptr);
    EXPECT_EQ(CanvasProbe(*canvas).m_linkSource, nullptr);
    EXPECT_EQ(CanvasProbe(*canvas).m_relinkSource, nullptr);

    // A new graph in which a drag that went on would show: a parentless node whose top
    // connector takes the drop, and a node with a corner inside any band from the press.
    Node* target = Make("Selector", 600, 360);
    Node* cornered = Make("Action", 700, 305);
    Layout();
    const wxPoint drop = TopCentre(target);
    LeftDrag(drop);
    LeftRelease(drop);

    EXPECT_EQ(target->Parent(), nullptr);
    EXPECT_FALSE(target->IsSelected());
    EXPECT_FALSE(cornered->IsSelected());
    EXPECT_EQ(target->Position(), wxPoint(600, 360));
    EXPECT_EQ(cornered->Position(), wxPoint(700, 305));
    EXPECT_EQ(canvas->m_currentNode, nullptr);
    EXPECT_FALSE(CanvasProbe(*canvas).m_linking || CanvasProbe(*canvas).m_relinking || CanvasProbe(*canvas).m_bandSelecting);
    // The release shows no node in the panel: it still shows what it showed before.
    EXPECT_EQ(Panel()->GetLabelField()->GetValue(), "");
    EXPECT_EQ(Panel()->GetNodeTypeChoice()->GetCount(), 6u);
}

const ClearCase kClearCases[] = {
    {"Link", 'A', Spot::Bottom},
    {"Relink", 'C', Spot::Top},
    {"Move", 'B', Spot::Body},
    {"Band", 'B', Spot::Empty},
};

INSTANTIATE_TEST_SUITE_P(Canvas, ClearDuringDragTest, ::testing::ValuesIn(kClearCases),
                         [](const auto& test) { return std::string(test.param.name); });
} // namespace
