#include "canvas/NodeGeometry.h"

#include "model/Node.h"

int ConnectorOffset(const Node& node)
{
    return static_cast<int>(static_cast<float>(node.HalfExtent.x - kConnectorSize) * 0.5f);
}

wxRect BodyRect(const Node& node, const wxPoint& pan)
{
    return wxRect(node.Position.x + pan.x, node.Position.y + pan.y, node.HalfExtent.x,
                  node.HalfExtent.y);
}

wxRect TopConnectorRect(const Node& node, const wxPoint& pan)
{
    return wxRect(node.Position.x + pan.x + ConnectorOffset(node),
                  node.Position.y + pan.y - kConnectorSize, kConnectorSize, kConnectorSize);
}

wxRect BottomConnectorRect(const Node& node, const wxPoint& pan)
{
    return wxRect(node.Position.x + pan.x + ConnectorOffset(node),
                  node.Position.y + pan.y + node.HalfExtent.y, kConnectorSize, kConnectorSize);
}

wxPoint TopConnectorCentre(const Node& node, const wxPoint& pan)
{
    const wxRect r = TopConnectorRect(node, pan);
    return wxPoint(r.x + kConnectorSize / 2, r.y + kConnectorSize / 2);
}

wxPoint BottomConnectorCentre(const Node& node, const wxPoint& pan)
{
    const wxRect r = BottomConnectorRect(node, pan);
    return wxPoint(r.x + kConnectorSize / 2, r.y + kConnectorSize / 2);
}
