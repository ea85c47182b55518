// Node drawing: the body with its connectors, the title and label, and the links to the
// children, painted on a wxDC from the node's picture (scene/NodePicture.h). Node::Draw sizes
// the node first (scene/NodeSizes.h), from its texts as the DC measures them.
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

namespace
{
/// Texts measured on a DC through an extent cache of their own, remembering no node.
class ExtentCacheMeasurer final : public EachTextMeasurer
{
public:
    ExtentCacheMeasurer(TextExtentCache& extents, wxDC& dc) : m_extents(extents), m_dc(dc) {}

private:
    TextSize Title(const std::string& type, unsigned linkOrder) override
    {
        const wxSize size = m_extents.Title(m_dc, type, linkOrder);
        return {size.x, size.y};
    }
    TextSize Label(const std::string& text) override
    {
        const wxSize size = m_extents.Label(m_dc, text);
        return {size.x, size.y};
    }

    TextExtentCache& m_extents;
    wxDC& m_dc;
};

bool ReachMeets(const ScreenBox& reach, const wxRect& area)
{
    // Right() and Bottom() are one past the last pixel, and BoxMeets is given the last pixel
    // itself: a box with left 10 and Right() 30 goes in as 10 to 29.
    return BoxMeets(static_cast<double>(reach.left), static_cast<double>(reach.top),
                    static_cast<double>(reach.Right() - 1), static_cast<double>(reach.Bottom() - 1),
                    area);
}
} // namespace

bool NodeMayReach(const Node& node, const wxPoint& pan, const NodeTextSizes& texts,
                  const wxRect& area)
{
    // The ink margin is worked out from both text heights, so the texts have to be measured before
    // this can be asked.
    return ReachMeets(
        NodeReach(node, pan.x, pan.y, NodeInkMargin(texts.title.height, texts.label.height)), area);
}

bool LookMayReach(const NodeLook& look, const wxPoint& pan, const wxRect& area)
{
    // The look's reach carries no pan, so a copy of it is shifted here and the look can be tested
    // again with another pan.
    ScreenBox reach = look.Reach();
    reach.left += pan.x;
    reach.top += pan.y;
    return ReachMeets(reach, area);
}

NodeLook LookWithOwnTexts(const Node& node, unsigned linkOrder, const NodeTextSizes& texts)
{
    // Passes the addresses of the node's own strings, where RenderState::RememberedRuns passes
    // those of the extent cache's copies.
    return LookOfNode(node, linkOrder, {texts, &node.NodeType(), &node.NodeText()});
}

void DrawNodeLook(wxDC& dc, const NodeLook& look, const wxPoint& pan, const wxFont& font,
                  const wxRect* visible, LongTextLayouts* longTexts)
{
    DcPainter painter(dc, &font, visible, longTexts);
    PaintNodeLook(painter, look, pan.x, pan.y, painter.Clip());
}

void Node::Draw(wxDC& dc, const wxPoint& pan, const wxFont& font)
{
    if (IsDeleted())
        return;
    TextExtentCache extents;
    // Sets the font on the DC, so it has to come before anything is measured.
    extents.Prepare(dc, font);
    const unsigned linkOrder = LinkOrder();
    ExtentCacheMeasurer measurer(extents, dc);
    // The node is sized before its look is taken, so that the look shows the size these texts ask
    // for.
    const MeasuredTexts texts = NodeSizes(measurer).Size(*this, linkOrder);
    DrawNodeLook(dc, LookOfNode(*this, linkOrder, texts), pan, font);
}

void Node::DrawLinks(wxDC& dc, const wxPoint& pan) const
{
    // The start is the same for every child and is worked out once, unsaturated, so that a far
    // node keeps the true slope of its links.
    const ScreenPoint start = LinkStart(*this, pan);
    for (const Node* child : Children())
        DrawNodeLink(dc, *this, start, LinkEnd(*child, pan));
}

void DrawNodeLink(wxDC& dc, const Node& parent, const ScreenPoint& start, const ScreenPoint& end)
{
    // A link has no text, so the painter gets no font.
    DcPainter painter(dc, nullptr);
    PaintLink(painter, DescribeLink(parent, start, end), painter.Clip());
}
