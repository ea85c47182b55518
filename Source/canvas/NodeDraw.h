// The parts of a node's drawing, for a repaint that measures texts once and leaves out what
// cannot be seen. Node::Draw and Node::DrawLinks (declared with the node) are built from them.
// What a node looks like is described in scene/NodePicture.h; this is its painter on a wxDC.
#ifndef KESTREL_NODEDRAW_H
#define KESTREL_NODEDRAW_H

#include "scene/NodePicture.h"

#include <wx/gdicmn.h>

class wxDC;
class wxFont;
struct Node;
class LongTextLayouts;

/// Draws `look` seen with `pan`. Texts too long to draw whole at every repaint are drawn in the
/// pieces of `longTexts` (the canvas's extent cache), only where they can reach `visible`;
/// without both, whole. Only what can reach the DC's area is handed to the toolkit, cut to a
/// box a little larger than it (scene/Clip.h).
void DrawNodeLook(wxDC& dc, const NodeLook& look, const wxPoint& pan, const wxFont& font,
                  const wxRect* visible = nullptr, LongTextLayouts* longTexts = nullptr);
/// The look of a node drawn with its own strings (not remembered between repaints).
NodeLook LookWithOwnTexts(const Node& node, unsigned linkOrder, const NodeTextSizes& texts);
/// Whether a drawing at the node's HalfExtent could put a pixel into `area`.
bool NodeMayReach(const Node& node, const wxPoint& pan, const NodeTextSizes& texts,
                  const wxRect& area);
/// Whether `look`, seen with `pan`, could put a pixel into `area`.
bool LookMayReach(const NodeLook& look, const wxPoint& pan, const wxRect& area);
/// One link from `parent` to a child, in the parent's link colour.
void DrawNodeLink(wxDC& dc, const Node& parent, const ScreenPoint& start, const ScreenPoint& end);
inline void DrawNodeLink(wxDC& dc, const Node& parent, const wxPoint& start, const wxPoint& end)
{
    DrawNodeLink(dc, parent, ScreenPoint{start.x, start.y}, ScreenPoint{end.x, end.y});
}

#endif
