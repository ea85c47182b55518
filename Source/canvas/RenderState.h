// What the canvas keeps for drawing the graph, apart from the graph itself: the text extent
// cache and what each node's texts measured, kept from one repaint to the next, and what a
// repaint works out before it draws (every node's link order, the area worth drawing).
// None of it is the model's: each canvas that draws the graph has its own, and forgets it when
// the graph is cleared (the graph tells every canvas).
#ifndef KESTREL_RENDERSTATE_H
#define KESTREL_RENDERSTATE_H

#include "canvas/TextExtentCache.h"
#include "scene/NodePicture.h"
#include "scene/NodeSizes.h"
#include "scene/SeenPaint.h"

#include <wx/font.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

class wxDC;
struct Node;
class NodeGraph;

/// The extents of a node's two texts in the node font.
struct NodeTextExtents
{
    wxSize title;
    wxSize label;
};

/// The scene's form of the extents.
NodeTextSizes TextSizesOf(const NodeTextExtents& texts);

class RenderState
{
public:
    /// Starts a repaint of `graph` on `dc`: prepares the extent cache for the node font `font`
    /// (which it sets on the DC), works out every node's link order, and notes the DC's area
    /// as the one worth drawing, unless `cull` is false (then everything is drawn).
    void BeginPaint(wxDC& dc, const NodeGraph& graph, const wxFont& font, bool cull);

    /// Prepares the extent cache for `font` (which it sets on the DC) without listing links.
    void PrepareExtents(wxDC& dc, const wxFont& font);
    /// Lists every link and link order (NodeGraph::LinkOrders) of `graph`, as BeginPaint does.
    void ListLinks(const NodeGraph& graph);
    /// The extents the node's texts measured in an earlier repaint, while they are still what
    /// MeasureTexts would give; false when they would have to be measured.
    bool Remembered(const Node& node, unsigned linkOrder, NodeTextExtents& texts) const;

    /// Bounds on the extent of a text in the node font, from its length alone: no printable
    /// ASCII character is wider than `advance` or taller than `height`.
    struct TextBounds
    {
        int advance = 0;
        int height = 0;
    };
    /// Measured once per font and locale.
    const TextBounds& Bounds(wxDC& dc);

    /// The area worth drawing in client coordinates; nullptr: draw everything.
    const wxRect* Visible() const { return m_culling ? &m_visible : nullptr; }
    const wxFont& Font() const { return m_font; }
    /// The link order of a node of the graph being painted.
    unsigned LinkOrderOf(const Node& node) const;

    /// One listing of a child in a live parent's Children, by positions in Nodes.
    struct Listing
    {
        std::uint32_t parent;
        std::uint32_t child; ///< with kForeign set: a node that is not the graph's own
    };
    static constexpr std::uint32_t kForeign = 0x80000000u;
    /// The node of a Listing::child marked kForeign.
    const Node* ForeignChild(std::uint32_t child) const;
    /// Every link of the graph being painted, in drawing order: live parents in Nodes order,
    /// each with its children in link order.
    const std::vector<Listing>& Links() const { return m_links; }
    /// The extents of the node's title (with `linkOrder`) and label. Taken from what this
    /// node measured in an earlier repaint while its type, label and link order are the same
    /// and the extent cache has kept its entries (same font, locale and DC scale).
    NodeTextExtents MeasureTexts(wxDC& dc, const Node& node, unsigned linkOrder);

    /// As MeasureTexts, with the strings measured: the extent cache's own copies, so that
    /// texts that differ never share one.
    MeasuredTexts MeasureRuns(wxDC& dc, const Node& node, unsigned linkOrder);
    /// As Remembered, with the strings measured.
    bool RememberedRuns(const Node& node, unsigned linkOrder, MeasuredTexts& texts) const;
    /// Forgets everything kept for the graph's nodes and texts, storage and all: the graph was
    /// cleared, and a large project's caches must not outlive it.
    void Forget();

    /// The shared extents; clearing them makes every node measure its texts again.
    TextExtentCache& Extents() { return m_extents; }
    /// What the last repaint found hidden among the nodes it looked at.
    SeenNodesMemo& SeenNodes() { return m_seenNodes; }

private:
    /// What a node's texts measured, by reference into the extent cache, whose entries hold
    /// the texts too: comparing them with the node's strings is exact and much cheaper than
    /// a lookup, which for a large graph misses the processor's caches on every node.
    struct MeasuredNode
    {
        const TextExtentCache::TitleEntry* title = nullptr;
        const TextExtentCache::LabelEntry* label = nullptr;
        std::uint32_t generation = 0; ///< the extent cache's Generation(); 0: nothing yet
        std::uint32_t linkOrder = 0;
    };

    static constexpr std::uint32_t kNotInGraph = 0xffffffffu;

    TextExtentCache m_extents;
    std::vector<MeasuredNode> m_measured; ///< by Node::Slot
    SeenNodesMemo m_seenNodes;

    // This repaint's.
    std::vector<std::uint32_t> m_linkOrders; ///< by Node::Slot
    std::vector<Listing> m_links;
    std::vector<const Node*> m_foreignChildren;
    wxFont m_font;
    TextBounds m_bounds;
    std::uint32_t m_boundsGeneration = 0; ///< the extent cache's FontGeneration() they hold for
    wxRect m_visible;
    bool m_culling = false;
};

/// The canvas's texts as NodeSizes measures them: on `dc`, through the canvas's RenderState,
/// which remembers what each node measured and the extent of every text measured.
class CanvasTextMeasurer final : public NodeTextMeasurer
{
public:
    CanvasTextMeasurer(RenderState& render, wxDC& dc) : m_render(render), m_dc(dc) {}

    MeasuredTexts Measure(const Node& node, unsigned linkOrder) override
    {
        return m_render.MeasureRuns(m_dc, node, linkOrder);
    }
    bool Remembered(const Node& node, unsigned linkOrder, MeasuredTexts& texts) const override
    {
        return m_render.RememberedRuns(node, linkOrder, texts);
    }

private:
    RenderState& m_render;
    wxDC& m_dc;
};

#endif
