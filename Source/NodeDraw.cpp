// Node drawing: the body with its connectors, the title and label, and the links to the
// children. Sizes come from the texts' extents, so every drawing also updates HalfExtent.
#include "Node.h"

#include "LinkShape.h"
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

namespace
{
// Sizes `node` from its texts' extents and, unless it cannot reach `visible`, draws it.
void DrawMeasured(Node& node, wxDC& dc, const wxPoint& pan, const wxFont& font, unsigned linkOrder,
                  const NodeTextExtents& texts, const wxRect* visible)
{
    const wxSize title = texts.title;
    const wxSize label = texts.label;
    const int w = std::max(static_cast<int>(std::max(100.0, title.x * 1.5)), label.x + 20);
    const int h = title.y + 40 + 2 * label.y;
    node.HalfExtent = wxPoint(w, h);

    const int x = node.Position.x + pan.x;
    const int y = node.Position.y + pan.y;
    if (visible != nullptr)
    {
        // Text may overhang its extent a little; the margin covers that and the pen.
        const int margin = 8 + title.y + label.y;
        if (!BoxMeets(x - margin, y - kConnector - margin, x + w + margin,
                      y + h + kConnector + margin, *visible))
            return;
    }

    const wxPen outline(node.IsSelected ? kSelected : kOutline, 1, wxPENSTYLE_SOLID);
    dc.SetPen(outline);
    wxColour fill = node.IsHead ? kHeadFill : kFill;
    if (node.IsUnlinked())
        fill = kUnlinkedFill;
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetFont(font);

    const int c = node.ConnectorOffset();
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
    dc.DrawText(TextExtentCache::TitleText(node.NodeType, linkOrder),
                x + static_cast<int>((w - title.x) * 0.5), y + 10);
    dc.DrawLine(x + 10, y + title.y + 20, x + w - 10, y + title.y + 20);
    dc.DrawText(ToWide(node.NodeText), x + 10, y + title.y + 30);
}
} // namespace

void Node::Draw(wxDC& dc, const wxPoint& pan, const wxFont& font)
{
    if (IsDeleted)
        return;
    TextExtentCache extents;
    extents.Prepare(dc, font);
    const unsigned linkOrder = LinkOrder();
    const NodeTextExtents texts{extents.Title(dc, NodeType, linkOrder),
                                extents.Label(dc, NodeText)};
    DrawMeasured(*this, dc, pan, font, linkOrder, texts, nullptr);
}

void Node::DrawSized(wxDC& dc, const wxPoint& pan, RenderState& render)
{
    const unsigned linkOrder = render.LinkOrderOf(*this);
    const NodeTextExtents texts = render.MeasureTexts(dc, *this, linkOrder);
    DrawMeasured(*this, dc, pan, render.Font(), linkOrder, texts, render.Visible());
}

void Node::DrawLinks(wxDC& dc, const wxPoint& pan) const { DrawLinksIn(dc, pan, nullptr); }

void Node::DrawLinksIn(wxDC& dc, const wxPoint& pan, const wxRect* visible) const
{
    if (Children.empty())
        return;
    const wxPoint start = BottomConnectorCentre(pan);
    for (const Node* child : Children)
    {
        const wxPoint end = child->TopConnectorCentre(pan);
        if (visible != nullptr && !LinkReaches(start, end, *visible))
            continue;
        dc.SetBrush(wxBrush(kLink, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(IsSelected ? kSelected : kLink, 2, wxPENSTYLE_SOLID));
        DrawLinkShape(dc, start, end);
    }
}
