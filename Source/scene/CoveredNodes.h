// Which nodes of a repaint are hidden under nodes drawn after them, so that a pile of nodes
// costs no more to paint than its top. Works on the pixels of the view only: what lies
// outside is not painted anyway.
//
// What a node paints, as drawn through Cairo with integer coordinates:
// - a rectangle (body or connector) paints exactly its w x h pixels, all opaque but the four
//   corner pixels, where the outline's join is antialiased;
// - an ellipse paints within its box grown by one pixel, opaque inside, antialiased along
//   its outline;
// - a text paints its extent's box opaquely (the background), and printable ASCII glyphs
//   stay within a pixel of that box.
// A node is hidden when the pixels it paints opaquely all lie where later nodes paint
// opaquely, and its antialiased pixels where later nodes paint at all. Leaving it out then
// changes no pixel except its own antialiased edges under later ones.
#ifndef KESTREL_COVEREDNODES_H
#define KESTREL_COVEREDNODES_H

#include "scene/NodePicture.h"

#include <wx/gdicmn.h>

#include <string>
#include <vector>

/// The screen shapes of one drawn node.
struct NodeFootprint
{
    wxRect body;
    bool ellipse = false; ///< a function node's body
    wxRect topConnector;
    wxRect bottomConnector; ///< empty for a function node
    wxRect title;           ///< the title's text box
    wxRect label;           ///< the label's text box
    /// The texts' glyphs are known to stay near their boxes (printable ASCII). A node whose
    /// ink is not known is never reported hidden.
    bool knownInk = false;
};

/// The footprint of a node's picture on screen.
NodeFootprint FootprintOf(const NodePicture& picture, bool knownInk);

/// For each footprint, in drawing order, whether later ones hide it within `view`.
std::vector<bool> FindCoveredNodes(const std::vector<NodeFootprint>& nodes, const wxRect& view);

#endif
