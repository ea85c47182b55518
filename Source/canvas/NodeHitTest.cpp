// Hit tests and band selection. Every test is strict: a point on the border line of a
// square or box lies outside it.
#include "canvas/NodeGeometry.h"

#include "model/Node.h"

#include <algorithm>

namespace
{
bool StrictlyInside(const wxRect& r, const wxPoint& p)
{
    return p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height;
}
} // namespace

bool HitBottomConnector(const Node& node, const wxPoint& client, const wxPoint& pan)
{
    return !node.IsFunction() && StrictlyInside(BottomConnectorRect(node, pan), client);
}

bool HitTopConnector(const Node& node, const wxPoint& client, const wxPoint& pan)
{
    return StrictlyInside(TopConnectorRect(node, pan), client);
}

Node* SelectByBand(Node& node, const wxPoint& a, const wxPoint& b)
{
    node.DragOrigin = node.Position;

    const int minX = std::min(a.x, b.x);
    const int maxX = std::max(a.x, b.x);
    const int minY = std::min(a.y, b.y);
    const int maxY = std::max(a.y, b.y);
    const auto inBand = [&](int x, int y) { return minX < x && x < maxX && minY < y && y < maxY; };

    const int left = node.Position.x;
    const int top = node.Position.y;
    const int right = left + node.HalfExtent.x;
    const int bottom = top + node.HalfExtent.y;
    const bool bandInside = minX > left && maxX < right && minY > top && maxY < bottom;

    node.IsSelected = inBand(left, top) || inBand(right, top) || inBand(left, bottom) ||
                      inBand(right, bottom) || bandInside;
    return bandInside ? &node : nullptr;
}
