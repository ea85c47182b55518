// Where a node's parts lie on screen, from its Position and HalfExtent and the pan offset, and
// the hit tests on them. Every hit test is strict: a point on the border line of a square or
// box lies outside it. The sums of position and pan are worked out in 64 bits
// (scene/NodePicture.h); the wxRect and wxPoint forms are for the view and its neighbourhood
// and saturate at the ends of the int range.
#ifndef KESTREL_NODEGEOMETRY_H
#define KESTREL_NODEGEOMETRY_H

#include "scene/NodePicture.h"

#include <wx/gdicmn.h>

struct Node;

/// Horizontal offset of both connector squares from the body's left edge.
int ConnectorOffset(const Node& node);
wxRect BodyRect(const Node& node, const wxPoint& pan);
wxRect TopConnectorRect(const Node& node, const wxPoint& pan);
wxRect BottomConnectorRect(const Node& node, const wxPoint& pan);
wxPoint TopConnectorCentre(const Node& node, const wxPoint& pan);
wxPoint BottomConnectorCentre(const Node& node, const wxPoint& pan);
/// The same centres without saturation: where links start and end.
ScreenPoint LinkEnd(const Node& child, const wxPoint& pan);
ScreenPoint LinkStart(const Node& parent, const wxPoint& pan);


/// Only a branch node has a bottom connector to hit.
bool HitBottomConnector(const Node& node, const wxPoint& client, const wxPoint& pan);
bool HitTopConnector(const Node& node, const wxPoint& client, const wxPoint& pan);
/// a, b in canvas coordinates. Updates the node's DragOrigin and IsSelected; returns the node
/// when the band lies strictly inside its body, else nullptr.
Node* SelectByBand(Node& node, const wxPoint& a, const wxPoint& b);

/// a - b and a + b, each coordinate saturating at the ends of the int range.
wxPoint SaturatingDifference(const wxPoint& a, const wxPoint& b);
wxPoint SaturatingSum(const wxPoint& a, const wxPoint& b);

#endif
