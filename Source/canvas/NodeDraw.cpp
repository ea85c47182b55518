// Node drawing: the body with its connectors, the title and label, and the links to the
// children. Sizes come from the texts' extents, so every drawing also updates HalfExtent.
#include "canvas/NodeDraw.h"

#include "canvas/LinkShape.h"
#include "canvas/LongText.h"
#include "canvas/NodeGeometry.h"
#include "canvas/RenderState.h"
#include "text/TextConv.h"
#include "canvas/TextExtentCache.h"
#include "model/Node.h"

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

constexpr int kConnector = kConnectorSize;
} // namespace

void SizeNodeTo(Node& node, const NodeTextExtents& texts)
{
    const wxSize title = texts.title;
    const wxSize label = texts.label;
    const int w = std::max(static_cast<int>(std::max(100.0, title.x * 1.5)), label.x + 20);
    const int h = title.y + 40 + 2 * label.y;
    node.HalfExtent = wxPoint(w, h);
}

wxRect TitleRect(const Node& node, const wxPoint& pan, const NodeTextExtents& texts)
{
    const wxSize title = texts.title;
    return wxRect(node.Position.x + pan.x +
                      static_cast<int>((node.HalfExtent.x - title.x) * 0.5),
                  node.Position.y + pan.y + 10, title.x, title.y);
}

wxRect LabelRect(const Node& node, const wxPoint& pan, const NodeTextExtents& texts)
{
    return wxRect(node.Position.x + pan.x + 10, node.Position.y + pan.y + texts.title.y + 30,
                  texts.label.x, texts.label.y);
}

bool NodeMayReach(const Node& node, const wxPoint& pan, const NodeTextExtents& texts,
                  const wxRect& area)
{
    // Text may overhang its extent a little; the margin covers that and the pen.
    const int margin = 8 + texts.title.y + texts.label.y;
    const int x = node.Position.x + pan.x;
    const int y = node.Position.y + pan.y;
    return BoxMeets(x - margin, y - kConnector - margin, x + node.HalfExtent.x + margin,
                    y + node.HalfExtent.y + kConnector + margin, area);
}

void DrawNodeAsSized(wxDC& dc, const Node& node, const wxPoint& pan, const wxFont& font,
                     unsigned linkOrder, const NodeTextExtents& texts, const wxRect* visible,
                     LongTextLayouts* longTexts)
{
    const int x = node.Position.x + pan.x;
    const int y = node.Position.y + pan.y;
    const int w = node.HalfExtent.x;
    const int h = node.HalfExtent.y;

    const wxPen outline(node.IsSelected ? kSelected : kOutline, 1, wxPENSTYLE_SOLID);
    dc.SetPen(outline);
    wxColour fill = node.IsHead ? kHeadFill : kFill;
    if (node.IsUnlinked())
        fill = kUnlinkedFill;
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetFont(font);

    const int c = ConnectorOffset(node);
    dc.DrawRectangle(x + c, y - kConnector, kConnector, kConnector);
    if (node.IsFunction())
    {
        dc.DrawEllipse(x, y, w, h);
    }
    else
    {
        dc.DrawRectangle(x + c, y + h, kConnector, kConnector);
        dc.DrawRectangle(x, y, w, h);
    }

    dc.SetTextBackground(dc.GetBrush().GetColour());
    dc.SetTextForeground(kText);
    // Long texts are drawn only where they can reach `visible`.
    DrawNodeText(dc, TextExtentCache::TitleText(node.NodeType, linkOrder),
                 TitleRect(node, pan, texts).GetPosition(), visible, longTexts);
    const int separator = y + texts.title.y + 20;
    dc.DrawLine(x + 10, separator, x + w - 10, separator);
    DrawNodeText(dc, ToWide(node.NodeText), LabelRect(node, pan, texts).GetPosition(), visible,
                 longTexts);
}

void Node::Draw(wxDC& dc, const wxPoint& pan, const wxFont& font)
{
    if (IsDeleted)
        return;
    TextExtentCache extents;
    extents.Prepare(dc, font);
    const unsigned linkOrder = LinkOrder();
    const NodeTextExtents texts{extents.Title(dc, NodeType, linkOrder),
                                extents.Label(dc, NodeText)};
    SizeNodeTo(*this, texts);
    DrawNodeAsSized(dc, *this, pan, font, linkOrder, texts);
}

void Node::DrawLinks(wxDC& dc, const wxPoint& pan) const
{
    const wxPoint start = BottomConnectorCentre(*this, pan);
    for (const Node* child : Children)
        DrawNodeLink(dc, *this, start, TopConnectorCentre(*child, pan));
}

void DrawNodeLink(wxDC& dc, const Node& parent, const wxPoint& start, const wxPoint& end)
{
    dc.SetBrush(wxBrush(kLink, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(parent.IsSelected ? kSelected : kLink, 2, wxPENSTYLE_SOLID));
    DrawLinkShape(dc, start, end);
}
