// Hit tests and band selection. Every test is strict: a point on the border line of a
// square or box lies outside it.
#include "Node.h"

#include <algorithm>

namespace
{
bool StrictlyInside(const wxRect& r, const wxPoint& p)
{
    // With r.x = 10 and a width of 20, x from 11 to 29 is inside, while 10 and 30 are not.
    return p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height;
}
} // namespace

bool Node::HitBottomConnector(const wxPoint& client, const wxPoint& pan) const
{
    return !IsFunction() && StrictlyInside(BottomConnectorRect(pan), client);
}

bool Node::HitTopConnector(const wxPoint& client, const wxPoint& pan) const
{
    return StrictlyInside(TopConnectorRect(pan), client);
}

Node* Node::SelectByBand(const wxPoint& a, const wxPoint& b)
{
    // Recorded whether or not the node ends up selected.
    DragOrigin = Position;

    // The band's corners may come in any order, so they are sorted first.
    const int minX = std::min(a.x, b.x);
    const int maxX = std::max(a.x, b.x);
    const int minY = std::min(a.y, b.y);
    const int maxY = std::max(a.y, b.y);
    const auto inBand = [&](int x, int y) { return minX < x && x < maxX && minY < y && y < maxY; };

    const int left = Position.x;
    const int top = Position.y;
    const int right = left + HalfExtent.x;
    const int bottom = top + HalfExtent.y;
    const bool bandInside = minX > left && maxX < right && minY > top && maxY < bottom;

    // Assigned outright, so a node that the band misses loses its earlier selection. When a equals
    // b no corner can be in the band, and only a point inside the body selects.
    IsSelected = inBand(left, top) || inBand(right, top) || inBand(left, bottom) ||
                 inBand(right, bottom) || bandInside;
    return bandInside ? this : nullptr;
}
