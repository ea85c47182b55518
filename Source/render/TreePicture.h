// A whole graph as one picture: every live node sized and measured as the canvas does it,
// framed to the drawing's bounds plus a margin, and painted in the canvas's order (all nodes
// in Nodes order, then every live node's links to its children) with the grid off and nothing
// selected.
#ifndef KESTREL_TREEPICTURE_H
#define KESTREL_TREEPICTURE_H

#include "scene/ScenePainter.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class NodeGraph;
class PangoTextMeasurer;
struct SvgTextLayout;

class TreePicture
{
public:
    /// Space around the drawing.
    static constexpr std::int64_t kMargin = 10;

    /// Sizes every live node of `graph` through NodeSizes with `measurer` (HalfExtent is
    /// replaced: the file's is not trusted) and works out the frame. The graph must outlive the
    /// picture.
    TreePicture(NodeGraph& graph, PangoTextMeasurer& measurer);

    std::int64_t Width() const { return m_frame.width; }
    std::int64_t Height() const { return m_frame.height; }

    /// Whether a painting leaves out what cannot be seen: nodes hidden under later ones and
    /// all but the last of links with the same ends. Only for a painter of pixels, one per
    /// unit: a document keeps every shape.
    enum class Unseen
    {
        kPainted,
        kLeftOut
    };
    /// Paints the picture with its top-left corner at (0, 0), cutting away what cannot reach
    /// (0, 0, Width(), Height()). More may be painted through `painter` afterwards.
    void Paint(ScenePainter& painter, Unseen unseen = Unseen::kPainted) const
    {
        PaintIn(painter, m_frame, unseen);
    }
    /// Where the picture lies in canvas coordinates.
    const ScreenBox& Frame() const { return m_frame; }
    /// Paints the tree in `frame`, a box of canvas coordinates drawn with its top-left corner at
    /// (0, 0), for a larger picture that holds this one.
    void PaintIn(ScenePainter& painter, const ScreenBox& frame,
                 Unseen unseen = Unseen::kPainted) const;

private:
    NodeGraph& m_graph;
    std::vector<std::uint32_t> m_linkOrders; ///< by place in Nodes
    std::vector<NodeTextSizes> m_texts;      ///< by place in Nodes
    ScreenBox m_frame;
};

/// Writes `picture` to `out` as an SVG document, its texts placed by `measurer`'s baseline and
/// line height.
void WriteTreeSvg(const TreePicture& picture, PangoTextMeasurer& measurer, std::ostream& out);

/// How the SVG writer places texts as `measurer` lays them out: the face it measures with
/// first, and its tab stops.
SvgTextLayout SvgTextLayoutOf(PangoTextMeasurer& measurer);

#endif
