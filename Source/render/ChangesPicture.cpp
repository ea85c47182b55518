/*
 * Lays out and paints a tree with its differences marked. The constructor does the layout: it
 * collects boxes in canvas coordinates, widens one frame until it covers them all, and hangs the
 * legend below. Paint and PaintLegend then only subtract that frame's corner and draw, building
 * bars, dashes and samples from filled rectangles, so any ScenePainter can take the result.
 * WriteSvg runs Paint on an SvgPainter of the frame's size.
 */
#include "render/ChangesPicture.h"

#include "model/Node.h"
#include "render/PangoText.h"
#include "render/SvgPainter.h"
#include "scene/NodeSizes.h"

#include <algorithm>

namespace
{
/// The marks' frames stand this far outside the node's reach and are this thick.
constexpr std::int64_t kMarkGap = 4;
constexpr std::int64_t kMarkWidth = 3;
/// A changed node's frame: runs this long, with gaps this long.
constexpr std::int64_t kDash = 8;
constexpr std::int64_t kDashGap = 5;
constexpr std::int64_t kRemovedWidth = 2;
/// A toolkit rectangle one pixel across is a line with soft ends: shorter dashes are left out.
constexpr std::int64_t kShortestRun = 2;
constexpr std::int64_t kLegendPadding = 8;
constexpr std::int64_t kSampleWidth = 28;
constexpr std::int64_t kSampleHeight = 16;
/// Dark enough for the white text, and no fill a node has.
constexpr Rgb8 kLegendFill{60, 60, 70};
// In the order in which PaintLegend tells the samples apart by index.
const char* const kLegendWords[] = {"added", "changed", "removed"};

// Grows on both sides, hence twice in size: a box at 10 of width 20 grown by 7 starts at 3 and is
// 34 wide.
ScreenBox Grown(const ScreenBox& box, std::int64_t by)
{
    return {box.left - by, box.top - by, box.width + 2 * by, box.height + 2 * by};
}

ScreenBox Shifted(const ScreenBox& box, const ScreenBox& frame)
{
    return {box.left - frame.left, box.top - frame.top, box.width, box.height};
}

ScreenBox Union(const ScreenBox& a, const ScreenBox& b)
{
    const std::int64_t left = std::min(a.left, b.left);
    const std::int64_t top = std::min(a.top, b.top);
    return {left, top, std::max(a.Right(), b.Right()) - left,
            std::max(a.Bottom(), b.Bottom()) - top};
}

/// Fills `box` in `colour` through the painter's rectangle, outline and fill alike.
void Fill(ScenePainter& painter, const ScreenBox& box, const Rgb8& colour)
{
    // A frame no taller than its two horizontal bars asks for side bars of zero or negative
    // height.
    if (box.width <= 0 || box.height <= 0)
        return;
    NodePicture look;
    look.outline = colour;
    look.fill = colour;
    painter.BeginNode(look);
    painter.Rectangle(box);
}

/// One side of a frame, filled, or cut into dashes when `dashed`.
void Bar(ScenePainter& painter, const ScreenBox& bar, bool horizontal, bool dashed,
         const Rgb8& colour)
{
    if (!dashed)
    {
        Fill(painter, bar, colour);
        return;
    }
    const std::int64_t length = horizontal ? bar.width : bar.height;
    // A dash starts every 13 pixels: a length of 30 gives runs of 8, 8 and 4, while one of 27
    // leaves a single pixel at 26, which is dropped.
    for (std::int64_t at = 0; at < length; at += kDash + kDashGap)
    {
        const std::int64_t run = std::min(kDash, length - at);
        if (run < kShortestRun)
            break;
        Fill(painter,
             horizontal ? ScreenBox{bar.left + at, bar.top, run, bar.height}
                        : ScreenBox{bar.left, bar.top + at, bar.width, run},
             colour);
    }
}

/// A frame `width` thick just inside `box`.
void Frame(ScenePainter& painter, const ScreenBox& box, std::int64_t width, bool dashed,
           const Rgb8& colour)
{
    Bar(painter, {box.left, box.top, box.width, width}, true, dashed, colour);
    Bar(painter, {box.left, box.Bottom() - width, box.width, width}, true, dashed, colour);
    // The side bars start below the top bar and end above the bottom one, so they do not fill the
    // corners again.
    Bar(painter, {box.left, box.top + width, width, box.height - 2 * width}, false, dashed, colour);
    Bar(painter, {box.Right() - width, box.top + width, width, box.height - 2 * width}, false,
        dashed, colour);
}

// Frame draws just inside this box, so 7 pixels outward make a 3 pixel frame with a gap of 4 to
// the node's reach.
ScreenBox MarkBox(const ScreenBox& reach) { return Grown(reach, kMarkGap + kMarkWidth); }
} // namespace

ChangesPicture::ChangesPicture(NodeGraph& now, NodeGraph& old, const ChangeMarks& marks,
                               PangoTextMeasurer& measurer)
    : m_tree(now, measurer), m_measurer(measurer)
{
    ScreenBox frame = m_tree.Frame();
    const auto mark = [&](std::vector<ScreenBox>& boxes, const std::vector<std::size_t>& places)
    {
        for (const std::size_t place : places)
        {
            boxes.push_back(NodeReach(*now.Nodes[place], 0, 0, 0));
            frame = Union(frame, Grown(MarkBox(boxes.back()), TreePicture::kMargin));
        }
    };
    mark(m_added, marks.added);
    mark(m_changed, marks.changed);
    const std::vector<std::uint32_t> oldOrders = old.LinkOrders();
    NodeSizes sizes(measurer);
    for (const std::size_t place : marks.removed)
    {
        Node& node = *old.Nodes[place];
        // Sized with its link order in the old graph, before its box is taken.
        sizes.Size(node, oldOrders[place]);
        m_removed.push_back(BodyBox(node, 0, 0));
        m_removedNames.push_back(
            NodeWideText(node.NodeText().empty() ? node.NodeType() : node.NodeText()));
        // The three vectors for removed nodes grow together; Paint reads them by one index.
        m_removedNameSizes.push_back(measurer.Measure(m_removedNames.back()));
        frame = Union(frame, Grown(m_removed.back(), TreePicture::kMargin));
    }

    std::int64_t legendWidth = 0;
    std::int64_t rowHeight = kSampleHeight;
    for (const char* word : kLegendWords)
    {
        m_legendTexts.push_back(measurer.Measure(word));
        legendWidth = std::max<std::int64_t>(legendWidth, m_legendTexts.back().width);
        rowHeight = std::max<std::int64_t>(rowHeight, m_legendTexts.back().height);
    }
    const std::int64_t rows = static_cast<std::int64_t>(m_legendTexts.size());
    // Three paddings across: before the sample, between it and the word, and after the word. Down,
    // with rows 16 high: 8 + 3 * (16 + 8) = 80.
    m_legend = {frame.left + TreePicture::kMargin, frame.Bottom(),
                3 * kLegendPadding + kSampleWidth + legendWidth,
                kLegendPadding + rows * (rowHeight + kLegendPadding)};
    // The legend starts one margin in, so the left edge stays put and the picture grows downwards,
    // and to the right where the legend is wider than the tree.
    frame = Union(frame, Grown(m_legend, TreePicture::kMargin));
    m_frame = frame;
}

void ChangesPicture::Paint(ScenePainter& painter, TreePicture::Unseen unseen) const
{
    // Passing the widened frame gives the tree the same origin as the marks drawn over it.
    m_tree.PaintIn(painter, m_frame, unseen);
    for (const ScreenBox& box : m_added)
        Frame(painter, Shifted(MarkBox(box), m_frame), kMarkWidth, false, kAdded);
    for (const ScreenBox& box : m_changed)
        Frame(painter, Shifted(MarkBox(box), m_frame), kMarkWidth, true, kChanged);
    NodePicture name;
    name.outline = kRemoved;
    // The painters lay the fill colour behind a text, so the label stands on the outline's colour.
    name.fill = kRemoved;
    for (std::size_t i = 0; i < m_removed.size(); ++i)
    {
        const ScreenBox box = Shifted(m_removed[i], m_frame);
        Frame(painter, box, kRemovedWidth, true, kRemoved);
        // Cut short by the picture's clip, not by the outline: a long label runs on past it.
        painter.BeginNode(name);
        painter.Text(m_removedNames[i], {box.left + kLegendPadding, box.top + kLegendPadding},
                     m_removedNameSizes[i]);
    }
    PaintLegend(painter);
}

void ChangesPicture::PaintLegend(ScenePainter& painter) const
{
    const ScreenBox legend = Shifted(m_legend, m_frame);
    Fill(painter, legend, kLegendFill);
    // Here a row includes its padding: a legend 80 high gives (80 - 8) / 3 = 24.
    const std::int64_t rowHeight =
        (legend.height - kLegendPadding) / static_cast<std::int64_t>(m_legendTexts.size());
    for (std::size_t i = 0; i < m_legendTexts.size(); ++i)
    {
        const std::int64_t top =
            legend.top + kLegendPadding + static_cast<std::int64_t>(i) * rowHeight;
        const ScreenBox sample{legend.left + kLegendPadding, top, kSampleWidth, kSampleHeight};
        Fill(painter, sample, Palette::kOutline);
        // Same widths and dashes as in Paint, so that a sample looks like its mark; change both
        // together.
        if (i == 0)
            Frame(painter, sample, kMarkWidth, false, kAdded);
        else if (i == 1)
            Frame(painter, sample, kMarkWidth, true, kChanged);
        else
            Frame(painter, sample, kRemovedWidth, true, kRemoved);
        NodePicture look;
        look.outline = Palette::kOutline;
        look.fill = kLegendFill;
        // The frame left the mark's colour as the fill, which would show behind the word.
        painter.BeginNode(look);
        painter.Text(kLegendWords[i], {sample.Right() + kLegendPadding, top}, m_legendTexts[i]);
    }
}

void ChangesPicture::WriteSvg(std::ostream& out) const
{
    SvgPainter painter(out, Width(), Height(), m_measurer.Baseline(),
                       m_measurer.MeasureWhole("X").height, SvgTextLayoutOf(m_measurer));
    Paint(painter);
    // Writes what is still buffered and the closing tags; without it the document is cut short.
    painter.Finish();
}
