/*
 * Turns a node's place and size plus the pan into screen boxes and points. The wxRect and wxPoint
 * forms let the scene functions do the sums and narrow only the result, while LinkStart and
 * LinkEnd hand it on as it is.
 */
#include "canvas/NodeGeometry.h"

#include "model/Node.h"

int ConnectorOffset(const Node& node) { return ConnectorOffsetFor(node.HalfExtent().x); }

wxRect BodyRect(const Node& node, const wxPoint& pan) { return ToRect(BodyBox(node, pan.x, pan.y)); }

wxRect TopConnectorRect(const Node& node, const wxPoint& pan)
{
    return ToRect(TopConnectorBox(node, pan.x, pan.y));
}

wxRect BottomConnectorRect(const Node& node, const wxPoint& pan)
{
    return ToRect(BottomConnectorBox(node, pan.x, pan.y));
}

wxPoint TopConnectorCentre(const Node& node, const wxPoint& pan)
{
    return ToPoint(LinkEnd(node, pan));
}

wxPoint BottomConnectorCentre(const Node& node, const wxPoint& pan)
{
    return ToPoint(LinkStart(node, pan));
}

ScreenPoint LinkEnd(const Node& child, const wxPoint& pan)
{
    return TopConnectorMiddle(child, pan.x, pan.y);
}

ScreenPoint LinkStart(const Node& parent, const wxPoint& pan)
{
    return BottomConnectorMiddle(parent, pan.x, pan.y);
}

wxPoint SaturatingDifference(const wxPoint& a, const wxPoint& b)
{
    // Widening a.x first keeps the subtraction out of int, where 2147483647 - (-1) would overflow;
    // here it gives 2147483648, which is then cut to 2147483647.
    return wxPoint(SaturateToInt(Wide(a.x) - b.x), SaturateToInt(Wide(a.y) - b.y));
}

wxPoint SaturatingSum(const wxPoint& a, const wxPoint& b)
{
    return wxPoint(SaturateToInt(Wide(a.x) + b.x), SaturateToInt(Wide(a.y) + b.y));
}
