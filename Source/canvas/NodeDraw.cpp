// Node drawing: the body with its connectors, the title and label, and the links to the
// children, painted on a wxDC from the node's picture (scene/NodePicture.h). Sizes come from
// the texts' extents, so every drawing also updates HalfExtent.
#include "canvas/NodeDraw.h"

#include "canvas/LinkShape.h"
#include "canvas/LongText.h"
#include "canvas/NodeGeometry.h"
#include "canvas/RenderState.h"
#include "canvas/TextExtentCache.h"
#include "model/Node.h"
#include "scene/Clip.h"
#include "text/TextConv.h"

#include <wx/dc.h>

namespace
{
wxColour ToColour(const Rgb8& c) { return wxColour(c.r, c.g, c.b); }

int I(std::int64_t v) { return SaturateToInt(v); }

/// A filled, outlined rectangle, cut to the clip box.
void DrawRectangle(wxDC& dc, const ScreenBox& r, const ClipBox& clip)
{
    ScreenBox cut;
    if (ClipRectangle(r, clip, cut))
        dc.DrawRectangle(I(cut.left), I(cut.top), I(cut.width), I(cut.height));
}

ScreenBox TextBox(const ScreenPoint& at, const TextSize& size)
{
    return {at.x, at.y, size.width, size.height};
}
} // namespace

NodeTextSizes TextSizesOf(const NodeTextExtents& texts)
{
    return {{texts.title.x, texts.title.y}, {texts.label.x, texts.label.y}};
}

void SizeNodeTo(Node& node, const NodeTextExtents& texts)
{
    const ScreenPoint size = NodeSizeFor(TextSizesOf(texts));
    node.HalfExtent = wxPoint(static_cast<int>(size.x), static_cast<int>(size.y));
}

wxRect TitleRect(const Node& node, const wxPoint& pan, const NodeTextExtents& texts)
{
    const NodePicture p = DescribeNode(node, pan.x, pan.y, TextSizesOf(texts));
    return ToRect(TextBox(p.title, p.texts.title));
}

wxRect LabelRect(const Node& node, const wxPoint& pan, const NodeTextExtents& texts)
{
    const NodePicture p = DescribeNode(node, pan.x, pan.y, TextSizesOf(texts));
    return ToRect(TextBox(p.label, p.texts.label));
}

bool NodeMayReach(const Node& node, const wxPoint& pan, const NodeTextExtents& texts,
                  const wxRect& area)
{
    // Text may overhang its extent a little; the margin covers that and the pen.
    const int margin = 8 + texts.title.y + texts.label.y;
    const ScreenBox reach = NodeReach(node, pan.x, pan.y, margin);
    return BoxMeets(static_cast<double>(reach.left), static_cast<double>(reach.top),
                    static_cast<double>(reach.Right() - 1), static_cast<double>(reach.Bottom() - 1),
                    area);
}

void DrawNodeAsSized(wxDC& dc, const Node& node, const wxPoint& pan, const wxFont& font,
                     unsigned linkOrder, const NodeTextExtents& texts, const wxRect* visible,
                     LongTextLayouts* longTexts)
{
    const NodePicture p = DescribeNode(node, pan.x, pan.y, TextSizesOf(texts));
    const ClipBox clip = DcClipBox(dc);
    const ScreenBox title = TextBox(p.title, p.texts.title);
    const ScreenBox label = TextBox(p.label, p.texts.label);
    if (!Meets(NodeReach(node, pan.x, pan.y, 0), clip) && !Meets(title, clip) &&
        !Meets(label, clip))
        return;

    const wxPen outline(ToColour(p.outline), 1, wxPENSTYLE_SOLID);
    dc.SetPen(outline);
    dc.SetBrush(wxBrush(ToColour(p.fill), wxBRUSHSTYLE_SOLID));
    dc.SetFont(font);

    DrawRectangle(dc, p.top, clip);
    if (p.ellipse)
    {
        if (Meets(p.body, clip))
            dc.DrawEllipse(I(p.body.left), I(p.body.top), I(p.body.width), I(p.body.height));
    }
    else
    {
        DrawRectangle(dc, p.bottom, clip);
        DrawRectangle(dc, p.body, clip);
    }

    dc.SetTextBackground(dc.GetBrush().GetColour());
    dc.SetTextForeground(ToColour(Palette::kText));
    // Long texts are drawn only where they can reach `visible`.
    if (Meets(title, clip))
        DrawNodeText(dc, TextExtentCache::TitleText(node.NodeType, linkOrder),
                     wxPoint(I(p.title.x), I(p.title.y)), visible, longTexts);
    std::int64_t left = p.separatorLeft;
    std::int64_t right = p.separatorRight;
    if (ClipHorizontalLine(left, right, p.separatorY, clip))
        dc.DrawLine(I(left), I(p.separatorY), I(right), I(p.separatorY));
    if (Meets(label, clip))
        DrawNodeText(dc, ToWide(node.NodeText), wxPoint(I(p.label.x), I(p.label.y)), visible,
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
    const ScreenPoint start = LinkStart(*this, pan);
    for (const Node* child : Children)
        DrawNodeLink(dc, *this, start, LinkEnd(*child, pan));
}

void DrawNodeLink(wxDC& dc, const Node& parent, const ScreenPoint& start, const ScreenPoint& end)
{
    const LinkPicture link = DescribeLink(parent, start, end);
    dc.SetBrush(wxBrush(ToColour(Palette::kLink), wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(ToColour(link.pen), 2, wxPENSTYLE_SOLID));
    DrawLinkShape(dc, link.start, link.end);
}
