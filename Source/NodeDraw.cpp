#include "Node.h"

#include <wx/dc.h>

void Node::Draw(wxDC&, const wxPoint&, const wxFont&) {}
void Node::DrawLinks(wxDC&, const wxPoint&) const {}
