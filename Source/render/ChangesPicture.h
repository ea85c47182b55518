// A project drawn as render draws it, with what changed since an older version marked on top:
// a frame around each added node and a dashed one around each changed node, both outside the
// node (its fill colours tell its link state and stay in view), the outline of each removed
// node where it stood with its label (or type) inside, and a legend below. Only the marks, outlines
// and legend are drawn over or beside the tree: every other pixel is the tree's.
#ifndef KESTREL_CHANGESPICTURE_H
#define KESTREL_CHANGESPICTURE_H

#include "render/TreePicture.h"

#include <cstddef>
#include <ostream>
#include <vector>

struct ChangeMarks
{
    std::vector<std::size_t> added;   ///< places in the new version's Nodes
    std::vector<std::size_t> changed; ///< places in the new version's Nodes
    std::vector<std::size_t> removed; ///< places in the old version's Nodes
};

class ChangesPicture
{
public:
    /// The colours of the marks; none is a fill colour of the canvas.
    static constexpr Rgb8 kAdded{0, 110, 230};
    static constexpr Rgb8 kChanged{240, 140, 0};
    static constexpr Rgb8 kRemoved{210, 0, 40};

    /// Sizes `now`'s nodes as TreePicture does, and the removed nodes of `old` likewise. Both
    /// graphs must outlive the picture.
    ChangesPicture(NodeGraph& now, NodeGraph& old, const ChangeMarks& marks,
                   PangoTextMeasurer& measurer);

    std::int64_t Width() const { return m_frame.width; }
    std::int64_t Height() const { return m_frame.height; }
    /// Paints the tree, then the marks, outlines and legend, with the top-left corner at (0, 0).
    void Paint(ScenePainter& painter,
               TreePicture::Unseen unseen = TreePicture::Unseen::kPainted) const;
    /// The picture as an SVG document.
    void WriteSvg(std::ostream& out) const;

private:
    void PaintLegend(ScenePainter& painter) const;

    TreePicture m_tree;
    PangoTextMeasurer& m_measurer;
    std::vector<ScreenBox> m_added; ///< the boxes the marks go around, in canvas coordinates
    std::vector<ScreenBox> m_changed;
    std::vector<ScreenBox> m_removed;
    std::vector<wxString> m_removedNames; ///< each removed node's label, or its type
    std::vector<TextSize> m_removedNameSizes;
    std::vector<TextSize> m_legendTexts;
    ScreenBox m_legend; ///< in canvas coordinates
    ScreenBox m_frame;
};

#endif
