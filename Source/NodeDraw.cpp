// Node drawing: the body with its connectors, the title and label, and the links to the
// children. Sizes come from the texts' extents, so every drawing also updates HalfExtent.
#include "Node.h"

#include "LinkShape.h"
#include "LongText.h"
#include "RenderState.h"
#include "TextConv.h"
#include "TextExtentCache.h"

#include <wx/dc.h>

#include <algorithm>

namespace
{
const wxColour kOutline(255, 255, 255);
const wxColour kSelected(255, 100, 100);
const wxColour kHeadFill(100, 150, 100);
const wxColour kFill(100, 100, 100);
const wxColour kUnlinkedFill(150, 100, 100);
const wxColour kText(255, 255, 255);
const wxColour kLink(0, 0, 0);

constexpr int kConnector = 20;
} // namespace

int Node::ConnectorOffset() const
{
    // Centres the square: a body 100 wide gives (100 - 20) * 0.5 = 40. The cast drops the
    // fraction, so a width of 101 gives 40 too.
    return static_cast<int>(static_cast<float>(HalfExtent.x - kConnector) * 0.5f);
}

wxRect Node::BodyRect(const wxPoint& pan) const
{
    return wxRect(Position.x + pan.x, Position.y + pan.y, HalfExtent.x, HalfExtent.y);
}

wxRect Node::TopConnectorRect(const wxPoint& pan) const
{
    return wxRect(Position.x + pan.x + ConnectorOffset(), Position.y + pan.y - kConnector,
                  kConnector, kConnector);
}

wxRect Node::BottomConnectorRect(const wxPoint& pan) const
{
    return wxRect(Position.x + pan.x + ConnectorOffset(), Position.y + pan.y + HalfExtent.y,
                  kConnector, kConnector);
}

wxPoint Node::TopConnectorCentre(const wxPoint& pan) const
{
    const wxRect r = TopConnectorRect(pan);
    return wxPoint(r.x + kConnector / 2, r.y + kConnector / 2);
}

wxPoint Node::BottomConnectorCentre(const wxPoint& pan) const
{
    const wxRect r = BottomConnectorRect(pan);
    return wxPoint(r.x + kConnector / 2, r.y + kConnector / 2);
}

// Everything that places a part of the node reads HalfExtent, so this must run first. The width is
// the largest of 100, one and a half title widths, and the label plus 10 px on each side. A title
// of 80 by 16 with a label of 150 by 16 gives max(120, 170) = 170 wide and 16 + 40 + 32 = 88 high.
void Node::SizeTo(const NodeTextExtents& texts)
{
    const wxSize title = texts.title;
    const wxSize label = texts.label;
    const int w = std::max(static_cast<int>(std::max(100.0, title.x * 1.5)), label.x + 20);
    const int h = title.y + 40 + 2 * label.y;
    HalfExtent = wxPoint(w, h);
}

// Centred across the body, so HalfExtent must already come from the same `texts`.
wxRect Node::TitleRect(const wxPoint& pan, const NodeTextExtents& texts) const
{
    const wxSize title = texts.title;
    return wxRect(Position.x + pan.x + static_cast<int>((HalfExtent.x - title.x) * 0.5),
                  Position.y + pan.y + 10, title.x, title.y);
}

wxRect Node::LabelRect(const wxPoint& pan, const NodeTextExtents& texts) const
{
    return wxRect(Position.x + pan.x + 10, Position.y + pan.y + texts.title.y + 30, texts.label.x,
                  texts.label.y);
}

// Tests the body together with the connector squares above and below it, widened by the margin.
// With title and label both 16 high, the margin is 8 + 16 + 16 = 40 on every side.
bool Node::MayReach(const wxPoint& pan, const NodeTextExtents& texts, const wxRect& area) const
{
    // Text may overhang its extent a little; the margin covers that and the pen.
    const int margin = 8 + texts.title.y + texts.label.y;
    const int x = Position.x + pan.x;
    const int y = Position.y + pan.y;
    return BoxMeets(x - margin, y - kConnector - margin, x + HalfExtent.x + margin,
                    y + HalfExtent.y + kConnector + margin, area);
}

// Leaves the node unchanged and relies on HalfExtent having been set from these same `texts`;
// otherwise title, separator and label would not fit the body. Shapes come first, because the
// filled body would cover any text drawn before it.
void Node::DrawAsSized(wxDC& dc, const wxPoint& pan, const wxFont& font, unsigned linkOrder,
                       const NodeTextExtents& texts, const wxRect* visible,
                       LongTextLayouts* longTexts) const
{
    const int x = Position.x + pan.x;
    const int y = Position.y + pan.y;
    const int w = HalfExtent.x;
    const int h = HalfExtent.y;

    const wxPen outline(IsSelected ? kSelected : kOutline, 1, wxPENSTYLE_SOLID);
    dc.SetPen(outline);
    // Being unlinked outranks being the head: a head that is a branch without children gets
    // kUnlinkedFill.
    wxColour fill = IsHead ? kHeadFill : kFill;
    if (IsUnlinked())
        fill = kUnlinkedFill;
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetFont(font);

    const int c = ConnectorOffset();
    dc.DrawRectangle(x + c, y - kConnector, kConnector, kConnector);
    if (IsFunction())
    {
        // A function node takes no children, so it gets no lower connector, in step with
        // HitBottomConnector.
        dc.DrawEllipse(x, y, w, h);
    }
    else
    {
        dc.DrawRectangle(x + c, y + h, kConnector, kConnector);
        dc.DrawRectangle(x, y, w, h);
    }

    // The brush still holds the body's fill, so the text background blends into it.
    dc.SetTextBackground(dc.GetBrush().GetColour());
    dc.SetTextForeground(kText);
    // Long texts are drawn only where they can reach `visible`.
    DrawNodeText(dc, TextExtentCache::TitleText(NodeType, linkOrder),
                 TitleRect(pan, texts).GetPosition(), visible, longTexts);
    // Halfway between the texts: the title ends 10 px above this line and the label starts 10 px
    // below it.
    const int separator = y + texts.title.y + 20;
    dc.DrawLine(x + 10, separator, x + w - 10, separator);
    DrawNodeText(dc, ToWide(NodeText), LabelRect(pan, texts).GetPosition(), visible, longTexts);
}

// Draws a single node without any preparation by the caller: it measures both texts with a cache
// of its own and finds the link order by searching the parent's list. A deleted node returns early
// and keeps its old HalfExtent.
void Node::Draw(wxDC& dc, const wxPoint& pan, const wxFont& font)
{
    if (IsDeleted)
        return;
    TextExtentCache extents;
    extents.Prepare(dc, font);
    const unsigned linkOrder = LinkOrder();
    const NodeTextExtents texts{extents.Title(dc, NodeType, linkOrder),
                                extents.Label(dc, NodeText)};
    SizeTo(texts);
    DrawAsSized(dc, pan, font, linkOrder, texts);
}

// Connector positions depend on the HalfExtent of this node and of each child, so all of them must
// be sized before their links are drawn.
void Node::DrawLinks(wxDC& dc, const wxPoint& pan) const
{
    const wxPoint start = BottomConnectorCentre(pan);
    for (const Node* child : Children)
        DrawLink(dc, start, child->TopConnectorCentre(pan));
}

void Node::DrawLink(wxDC& dc, const wxPoint& start, const wxPoint& end) const
{
    dc.SetBrush(wxBrush(kLink, wxBRUSHSTYLE_SOLID));
    // `this` is the parent end of the link, so selecting the parent colours the link and selecting
    // only the child does not.
    dc.SetPen(wxPen(IsSelected ? kSelected : kLink, 2, wxPENSTYLE_SOLID));
    DrawLinkShape(dc, start, end);
}
