// Node drawing: the body with its connectors, the title and label, and the links to the
// children. Sizes come from the texts' extents, so every drawing also updates HalfExtent.
#include "Node.h"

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
// How far a link's curve runs straight out of its connector before it bends.
constexpr int kLinkLead = 30;

// The smallest rectangle that holds the points, grown by `margin` on every side.
wxRect Hull(std::initializer_list<wxPoint> points, int margin)
{
    int left = points.begin()->x;
    int right = left;
    int top = points.begin()->y;
    int bottom = top;
    for (const wxPoint& p : points)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return wxRect(left - margin, top - margin, right - left + 1 + 2 * margin,
                  bottom - top + 1 + 2 * margin);
}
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

void Node::Draw(wxDC& dc, const wxPoint& pan, const wxFont& font)
{
    if (IsDeleted)
        return;
    TextExtentCache::Instance().Prepare(dc, font);
    DrawSized(dc, pan, font, LinkOrder(), nullptr);
}

void Node::DrawSized(wxDC& dc, const wxPoint& pan, const wxFont& font, unsigned linkOrder,
                     const wxRect* visible)
{
    TextExtentCache& extents = TextExtentCache::Instance();
    const wxSize title = extents.Title(dc, NodeType, linkOrder);
    const wxSize label = extents.Label(dc, NodeText);
    const int w = std::max(static_cast<int>(std::max(100.0, title.x * 1.5)), label.x + 20);
    const int h = title.y + 40 + 2 * label.y;
    HalfExtent = wxPoint(w, h);

    const int x = Position.x + pan.x;
    const int y = Position.y + pan.y;
    if (visible != nullptr)
    {
        // Text may overhang its extent a little; the margin covers that and the pen.
        const int margin = 8 + title.y + label.y;
        const wxRect picture(x - margin, y - kConnector - margin, w + 2 * margin,
                             h + 2 * kConnector + 2 * margin);
        if (!picture.Intersects(*visible))
            return;
    }

    const wxPen outline(IsSelected ? kSelected : kOutline, 1, wxPENSTYLE_SOLID);
    dc.SetPen(outline);
    wxColour fill = IsHead ? kHeadFill : kFill;
    if (IsUnlinked())
        fill = kUnlinkedFill;
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetFont(font);

    const int c = ConnectorOffset();
    dc.DrawRectangle(x + c, y - kConnector, kConnector, kConnector);
    if (IsFunction())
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
    dc.DrawText(TextExtentCache::TitleText(NodeType, linkOrder),
                x + static_cast<int>((w - title.x) * 0.5), y + 10);
    dc.DrawLine(x + 10, y + title.y + 20, x + w - 10, y + title.y + 20);
    dc.DrawText(ToWide(NodeText), x + 10, y + title.y + 30);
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
        if (visible != nullptr)
        {
            // The curve stays inside the hull of its control points; the arrowhead reaches
            // 7 px to the sides (shifted right by 2) and 10 px below the end.
            const wxRect picture =
                Hull({start, wxPoint(start.x, start.y + kLinkLead), wxPoint(end.x - 5, end.y - 7),
                      wxPoint(end.x + 9, end.y + 10), wxPoint(end.x, end.y - kLinkLead)},
                     6);
            if (!picture.Intersects(*visible))
                continue;
        }
        dc.SetBrush(wxBrush(kLink, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(IsSelected ? kSelected : kLink, 2, wxPENSTYLE_SOLID));
        DrawLinkShape(dc, start, end);
    }
}

void DrawLinkShape(wxDC& dc, const wxPoint& start, const wxPoint& end)
{
    const wxPoint curve[4] = {start, wxPoint(start.x, start.y + kLinkLead),
                              wxPoint(end.x, end.y - kLinkLead), end};
    dc.DrawSpline(4, curve);

    // The tip is the downward unit vector scaled by 10; the back corners are that vector
    // turned by 2.3565 and 3.9275 rad, scaled by 10 and truncated: (-7, -7) and (7, -7).
    const wxPoint arrow[3] = {wxPoint(end.x, end.y + 10), wxPoint(end.x - 7, end.y - 7),
                              wxPoint(end.x + 7, end.y - 7)};
    dc.DrawPolygon(3, arrow, 2, 0, wxODDEVEN_RULE);
}
