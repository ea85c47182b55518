// Where a node's parts lie on screen, from its Position and HalfExtent and the pan offset, and
// the hit tests on them. Every hit test is strict: a point on the border line of a square or
// box lies outside it.
#ifndef KESTREL_NODEGEOMETRY_H
#define KESTREL_NODEGEOMETRY_H

#include <wx/gdicmn.h>

struct Node;

/// The side of both connector squares.
inline constexpr int kConnectorSize = 20;

/// Horizontal offset of both connector squares from the body's left edge.
int ConnectorOffset(const Node& node);
wxRect BodyRect(const Node& node, const wxPoint& pan);
wxRect TopConnectorRect(const Node& node, const wxPoint& pan);
wxRect BottomConnectorRect(const Node& node, const wxPoint& pan);
wxPoint TopConnectorCentre(const Node& node, const wxPoint& pan);
wxPoint BottomConnectorCentre(const Node& node, const wxPoint& pan);

/// Only a branch node has a bottom connector to hit.
bool HitBottomConnector(const Node& node, const wxPoint& client, const wxPoint& pan);
bool HitTopConnector(const Node& node, const wxPoint& client, const wxPoint& pan);
/// a, b in canvas coordinates. Updates the node's DragOrigin and IsSelected; returns the node
/// when the band lies strictly inside its body, else nullptr.
Node* SelectByBand(Node& node, const wxPoint& a, const wxPoint& b);

#endif
