// Node drawing: the body with its connectors, the title and label, and the links to the
// children. Sizes come from the texts' extents, so every drawing also updates HalfExtent.
#include "Node.h"

#include "LongText.h"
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

// Whether the box [left, right] x [top, bottom] (inclusive) meets `area`.
inline bool Meets(double left, double top, double right, double bottom, const wxRect& area)
{
    return right >= area.x && left < area.x + area.width && bottom >= area.y &&
           top < area.y + area.height;
}

struct PointF
{
    double x, y;
};

PointF Mid(const PointF& a, const PointF& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

// Whether the quadratic curve from a over control c to b can come within `margin` of
// `area`. A curve lies inside the hull of its control points; halving it until the hull
// misses the area or is small settles the question without drawing.
bool QuadReaches(const PointF& a, const PointF& c, const PointF& b, const wxRect& area,
                 double margin, int depth)
{
    const double left = std::min({a.x, c.x, b.x}) - margin;
    const double right = std::max({a.x, c.x, b.x}) + margin;
    const double top = std::min({a.y, c.y, b.y}) - margin;
    const double bottom = std::max({a.y, c.y, b.y}) + margin;
    if (!Meets(left, top, right, bottom, area))
        return false;
    if (depth == 0 || (right - left < 64 && bottom - top < 64))
        return true;
    const PointF ac = Mid(a, c);
    const PointF cb = Mid(c, b);
    const PointF m = Mid(ac, cb);
    return QuadReaches(a, ac, m, area, margin, depth - 1) ||
           QuadReaches(m, cb, b, area, margin, depth - 1);
}

// Whether the link picture from s to e can reach `area`. The spline through s, p1, p2, e is
// drawn as a line to the midpoint of s and p1, a quadratic piece to the midpoint of p1 and
// p2 (control p1), another to the midpoint of p2 and e (control p2), and a line to e; the
// arrowhead spans e.x - 5 to e.x + 9 and e.y - 7 to e.y + 10.
bool LinkReaches(const wxPoint& s, const wxPoint& e, const wxRect& area)
{
    constexpr double kMargin = 6; // half the pen, antialiasing, rounding of the midpoints
    // Most links are nowhere near the view: one box around everything settles those.
    const double left = std::min(s.x, e.x - 5) - kMargin;
    const double right = std::max(s.x, e.x + 9) + kMargin;
    const double top = std::min(s.y, e.y - kLinkLead) - kMargin;
    const double bottom = std::max(s.y + kLinkLead, e.y + 10) + kMargin;
    if (!Meets(left, top, right, bottom, area))
        return false;

    if (Meets(e.x - 5 - kMargin, e.y - 7 - kMargin, e.x + 9 + kMargin, e.y + 10 + kMargin, area) ||
        Meets(s.x - kMargin, s.y - kMargin, s.x + kMargin, s.y + kLinkLead / 2 + 1 + kMargin,
              area) ||
        Meets(e.x - kMargin, e.y - kLinkLead / 2 - 1 - kMargin, e.x + kMargin, e.y + kMargin, area))
        return true;
    const PointF p0{double(s.x), double(s.y)};
    const PointF p1{double(s.x), double(s.y + kLinkLead)};
    const PointF p2{double(e.x), double(e.y - kLinkLead)};
    const PointF p3{double(e.x), double(e.y)};
    const PointF m12 = Mid(p1, p2);
    return QuadReaches(Mid(p0, p1), p1, m12, area, kMargin + 1, 16) ||
           QuadReaches(m12, p2, Mid(p2, p3), area, kMargin + 1, 16);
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
    const bool remembered = !extents.Bypassed() && Measured.generation == extents.Generation() &&
                            Measured.linkOrder == linkOrder && Measured.type == NodeType &&
                            Measured.text == NodeText;
    if (!remembered)
    {
        Measured.title = extents.Title(dc, NodeType, linkOrder);
        Measured.label = extents.Label(dc, NodeText);
        Measured.generation = extents.Bypassed() ? 0 : extents.Generation();
        Measured.linkOrder = linkOrder;
        Measured.type = NodeType;
        Measured.text = NodeText;
    }
    const wxSize title = Measured.title;
    const wxSize label = Measured.label;
    const int w = std::max(static_cast<int>(std::max(100.0, title.x * 1.5)), label.x + 20);
    const int h = title.y + 40 + 2 * label.y;
    HalfExtent = wxPoint(w, h);

    const int x = Position.x + pan.x;
    const int y = Position.y + pan.y;
    if (visible != nullptr)
    {
        // Text may overhang its extent a little; the margin covers that and the pen.
        const int margin = 8 + title.y + label.y;
        if (!Meets(x - margin, y - kConnector - margin, x + w + margin, y + h + kConnector + margin,
                   *visible))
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
    DrawNodeText(dc, TextExtentCache::TitleText(NodeType, linkOrder),
                 x + static_cast<int>((w - title.x) * 0.5), y + 10, visible);
    dc.DrawLine(x + 10, y + title.y + 20, x + w - 10, y + title.y + 20);
    DrawNodeText(dc, ToWide(NodeText), x + 10, y + title.y + 30, visible);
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
