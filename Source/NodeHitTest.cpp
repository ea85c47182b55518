#include "Node.h"

bool Node::HitBottomConnector(const wxPoint&, const wxPoint&) const { return false; }
bool Node::HitTopConnector(const wxPoint&, const wxPoint&) const { return false; }
Node* Node::SelectByBand(const wxPoint&, const wxPoint&) { return nullptr; }
