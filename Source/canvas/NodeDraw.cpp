// Node drawing: the body with its connectors, the title and label, and the links to the
// children, painted on a wxDC from the node's picture (scene/NodePicture.h). Sizes come from
// the texts' extents, so every drawing also updates HalfExtent.
#include "canvas/NodeDraw.h"

#include "canvas/DcPainter.h"
#include "canvas/LinkShape.h"
#include "canvas/LongText.h"
#include "canvas/NodeGeometry.h"
#include "canvas/RenderState.h"
#include "canvas/TextExtentCache.h"
#include "model/Node.h"
#include "text/TextConv.h"

#include <wx/dc.h>

void SizeNodeTo(Node& node, const NodeTextExtents& texts) { SizeNode(node, TextSizesOf(texts)); }

namespace
{
bool ReachMeets(const ScreenBox& reach, const wxRect& area)
{
    return BoxMeets(static_cast<double>(reach.left), static_cast<double>(reach.top),
                    static_cast<double>(reach.Right() - 1), static_cast<double>(reach.Bottom() - 1),
                    area);
}
} // namespace

bool NodeMayReach(const Node& node, const wxPoint& pan, const NodeTextExtents& texts,
                  const wxRect& area)
{
    return ReachMeets(NodeReach(node, pan.x, pan.y, NodeInkMargin(texts.title.y, texts.label.y)),
                      area);
}

bool LookMayReach(const NodeLook& look, const wxPoint& pan, const wxRect& area)
{
    ScreenBox reach = look.Reach();
    reach.left += pan.x;
    reach.top += pan.y;
    return ReachMeets(reach, area);
}

NodeLook LookWithOwnTexts(const Node& node, unsigned linkOrder, const NodeTextExtents& texts)
{
    return LookOfNode(node, linkOrder, {TextSizesOf(texts), &node.NodeType(), &node.NodeText()});
}

void DrawNodeLook(wxDC& dc, const NodeLook& look, const wxPoint& pan, const wxFont& font,
                  const wxRect* visible, LongTextLayouts* longTexts)
{
    DcPainter painter(dc, &font, visible, longTexts);
    PaintNodeLook(painter, look, pan.x, pan.y, painter.Clip());
}

void DrawNodeAsSized(wxDC& dc, const Node& node, const wxPoint& pan, const wxFont& font,
                     unsigned linkOrder, const NodeTextExtents& texts, const wxRect* visible,
                     LongTextLayouts* longTexts)
{
    DrawNodeLook(dc, LookWithOwnTexts(node, linkOrder, texts), pan, font, visible, longTexts);
}

void Node::Draw(wxDC& dc, const wxPoint& pan, const wxFont& font)
{
    if (IsDeleted())
        return;
    TextExtentCache extents;
    extents.Prepare(dc, font);
    const unsigned linkOrder = LinkOrder();
    const NodeTextExtents texts{extents.Title(dc, NodeType(), linkOrder),
                                extents.Label(dc, NodeText())};
    SizeNodeTo(*this, texts);
    DrawNodeAsSized(dc, *this, pan, font, linkOrder, texts);
}

void Node::DrawLinks(wxDC& dc, const wxPoint& pan) const
{
    const ScreenPoint start = LinkStart(*this, pan);
    for (const Node* child : Children())
        DrawNodeLink(dc, *this, start, LinkEnd(*child, pan));
}

void DrawNodeLink(wxDC& dc, const Node& parent, const ScreenPoint& start, const ScreenPoint& end)
{
    DcPainter painter(dc, nullptr);
    PaintLink(painter, DescribeLink(parent, start, end), painter.Clip());
}
