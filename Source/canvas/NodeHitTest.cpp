// Hit tests and band selection. Every test is strict: a point on the border line of a
// square or box lies outside it. All in 64 bits: a node's far edge may lie beyond the int
// range.
#include "canvas/NodeGeometry.h"

#include "model/Node.h"

#include <algorithm>
#include <cstdint>

namespace
{
bool StrictlyInside(const ScreenBox& r, const wxPoint& p)
{
    return p.x > r.left && p.x < r.Right() && p.y > r.top && p.y < r.Bottom();
}
} // namespace

bool HitBottomConnector(const Node& node, const wxPoint& client, const wxPoint& pan)
{
    return !node.IsFunction() && StrictlyInside(BottomConnectorBox(node, pan.x, pan.y), client);
}

bool HitTopConnector(const Node& node, const wxPoint& client, const wxPoint& pan)
{
    return StrictlyInside(TopConnectorBox(node, pan.x, pan.y), client);
}

Node* SelectByBand(Node& node, const wxPoint& a, const wxPoint& b)
{
    node.DragOrigin = node.Position();

    const std::int64_t minX = std::min(a.x, b.x);
    const std::int64_t maxX = std::max(a.x, b.x);
    const std::int64_t minY = std::min(a.y, b.y);
    const std::int64_t maxY = std::max(a.y, b.y);
    const auto inBand = [&](std::int64_t x, std::int64_t y)
    { return minX < x && x < maxX && minY < y && y < maxY; };

    const ScreenBox body = BodyBox(node, 0, 0);
    const std::int64_t left = body.left;
    const std::int64_t top = body.top;
    const std::int64_t right = body.Right();
    const std::int64_t bottom = body.Bottom();
    const bool bandInside = minX > left && maxX < right && minY > top && maxY < bottom;

    node.SetSelected(inBand(left, top) || inBand(right, top) || inBand(left, bottom) ||
                     inBand(right, bottom) || bandInside);
    return bandInside ? &node : nullptr;
}
