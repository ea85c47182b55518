// What the canvas keeps from one repaint to the next: the picture (KeptLayers),
// what every node and link looked like when it was drawn there, and a spatial index of where
// each can paint. The graph tells the canvas of every change to a node (Note), whoever made
// it: a repaint records those nodes again, compares each new look with the old, and draws
// only what changed, with the links of changed nodes (all links are listed again when a
// change moved one). After a pan it draws the strips that come into view, the kept pixels
// moved along; the first repaint, and the first after Forget, records every node. Each damaged
// rectangle is drawn again with everything that meets it, in the order of a whole repaint
// (background, grid, nodes, then links), clipped to it: the picture is the same as drawing
// everything.
//
// Texts are measured only when needed: a node whose texts cannot reach the view (judged from
// their lengths) keeps its HalfExtent until it can, is hit-tested, or the graph is saved
// (MayMeet, SizeEveryNode, which size it through NodeSizes as a repaint would).
#ifndef KESTREL_KEPTSCENE_H
#define KESTREL_KEPTSCENE_H

#include "canvas/KeptLayers.h"
#include "canvas/RenderState.h"
#include "canvas/SceneIndex.h"
#include "scene/NodePicture.h"
#include "scene/NodeSizes.h"
#include "scene/ScreenGeometry.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <functional>
#include <vector>

class wxDC;
struct Node;
class NodeGraph;

class KeptScene
{
public:
    struct View
    {
        wxPoint pan;
        wxSize size;
    };
    /// Paints the background and the grid of the view on a DC clipped to a damaged area.
    using Background = std::function<void(wxDC&)>;
    struct Counts
    {
        size_t nodes = 0;
        size_t links = 0;
    };

    /// Forgets every record and pixel: the next repaint starts afresh.
    void Forget();
    /// The next repaint draws the whole view again (the records stay).
    void DropPixels() { m_pixelsValid = false; }
    /// `node` changed since the last repaint as `what` says (NodeChange flags).
    void Note(const Node& node, std::uint8_t what);

    /// Brings the layers up to date with `graph` seen through `view` and lays them on `dc`
    /// (unscaled, its origin the view's). False when `dc` cannot take the layers; nothing is
    /// drawn then.
    bool Paint(wxDC& dc, const NodeGraph& graph, RenderState& render, const wxFont& font,
               const View& view, const Background& background, Counts& drew);

    /// Before a hit test in `area` (canvas coordinates): sizes `node` when a repaint would
    /// have sized it, it has not been measured yet and its drawing may meet `area`, so that
    /// the test sees the size a repaint gives it. False when the node is such a one and
    /// cannot meet `area`: the test misses it whatever its HalfExtent says.
    bool MayMeet(Node& node, const SceneBox& area, RenderState& render, const wxFont& font);
    /// Sizes every live node as a repaint would, as a save needs.
    void SizeEveryNode(const NodeGraph& graph, RenderState& render, const wxFont& font);

private:
    enum Flags : std::uint8_t
    {
        kLive = 1,
        kMeasured = 2, ///< `look` is what the node looks like, sized from its measured texts
    };
    /// A node as it was recorded. Its picture is its look, compared whole; the rest bounds
    /// where a node not measured yet can paint.
    struct KeptNode
    {
        NodeLook look;
        const Node* node = nullptr;
        wxPoint position{0, 0};
        std::uint32_t linkOrder = 0;
        std::uint32_t typeLength = 0;
        std::uint32_t textLength = 0;
        std::uint8_t flags = 0;
    };
    struct KeptLink
    {
        std::uint32_t parent = 0;
        std::uint32_t child = 0; ///< RenderState::Listing::child
        /// In canvas coordinates; its ends are known when `exact` (and a foreign child's end
        /// always).
        LinkLook look;
        bool exact = false;
    };

    /// Records `node` (at `slot`) as it is now, sizing it when it is measured or can reach
    /// the view; returns whether its picture or its links may differ from the record.
    bool Record(std::uint32_t slot, unsigned linkOrder);
    void Measure(std::uint32_t slot, Node& node, unsigned linkOrder);
    /// Sizes `node` from its texts and makes `kept` its measured record.
    void MeasureInto(KeptNode& kept, Node& node, NodeSizes& sizes) const;
    /// The bitmap of the DC that texts are measured on.
    wxBitmap& MeasureBitmap();
    SceneBox NodeBox(const KeptNode& kept) const;
    SceneBox LinkBox(const KeptLink& link) const;
    /// Works out the link's ends when both nodes are measured (or not the graph's).
    void SetEnds(KeptLink& link);
    /// Measures what a link needs so that its ends are known.
    void MakeExact(KeptLink& link);
    const Node* ChildOf(const KeptLink& link) const;

    /// Records the noted nodes again (every node after Forget), and their links.
    void RecordNoted();
    /// Lists every link again, damaging those of each parent whose listing or looks changed.
    void RelistLinks();
    /// Works out the link's ends and box again, damaging what changed.
    void UpdateLink(std::uint32_t id);
    void ShiftPixels(const wxPoint& by);
    SceneBox ViewBox() const;
    /// Notes that the pixels of `box` (canvas coordinates) must be drawn again.
    void Damage(const SceneBox& box);
    SceneBox CanvasBox(const wxRect& client) const;
    void MeasureWhatMeets(const wxRect& area);
    void RedrawNodes(wxDC& dc, const wxRect& area);
    void RedrawLinks(wxDC& dc, const wxRect& area);
    static void Coalesce(std::vector<wxRect>& damage);

    KeptLayers m_layers;
    std::vector<KeptNode> m_nodes;          ///< by slot
    std::vector<KeptLink> m_links;          ///< in drawing order
    std::vector<std::uint32_t> m_linkBegin; ///< by slot: its first link, one past for the end
    std::vector<std::uint32_t> m_incomingBegin, m_incoming; ///< links by child slot
    SceneIndex m_nodeIndex, m_linkIndex;
    std::vector<std::uint32_t> m_noted; ///< slots of the nodes changed since the last repaint
    bool m_recordAll = true;            ///< every node is to be recorded, as after Forget
    bool m_relist = false;              ///< some change may have added, moved or taken a link
    bool m_pixelsValid = false;
    wxPoint m_pixelsPan{0, 0};      ///< the pan the kept pixels were drawn with
    std::uint32_t m_generation = 0; ///< the extent cache's, when the records were made

    // This repaint's.
    const NodeGraph* m_graph = nullptr;
    RenderState* m_render = nullptr;
    NodeSizes* m_sizes = nullptr; ///< sizes nodes from texts measured on a DC of m_measureBitmap
    RenderState::TextBounds m_bounds;
    View m_view;
    std::vector<wxRect> m_damage; ///< in client coordinates, within the view
    bool m_damageMerged = false;  ///< m_damage is one box that takes in whatever comes
    Counts m_drew;
    std::vector<std::uint32_t> m_found;
    std::vector<SceneBox> m_ink; ///< where a moved link's ink lies
    wxBitmap m_measureBitmap; ///< for measuring outside a repaint
};

#endif
