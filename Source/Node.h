// The behavior-tree model: one Node per tree node, and the NodeGraph that owns them all.
// No window classes here; drawing takes a wxDC&, so the model can be tested and
// benchmarked without a window.
#ifndef KESTREL_NODE_H
#define KESTREL_NODE_H

#include <wx/font.h>
#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class wxDC;
class TextExtentCache;

/// The one type string that makes a function (leaf) node; every other type is a branch node.
inline constexpr const char* kFunctionNodeType = "Action";

/// The longest NodeText and NodeType, in bytes, that a project file or the properties panel
/// may bring: a repaint with a node of such texts in view stays under 50 ms, the first one
/// (which measures them) included.
inline constexpr std::size_t kMaxNodeTextBytes = 65536;
inline constexpr std::size_t kMaxNodeTypeBytes = 4096;

struct Node
{
    explicit Node(const std::string& type);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Node* Parent = nullptr;
    std::vector<Node*> Children; ///< in link order
    std::string NodeType;
    wxPoint Position{0, 0};      ///< top-left corner of the body in canvas coordinates
    wxPoint HalfExtent{100, 50}; ///< the whole width and height of the body, despite the name
    wxPoint DragOrigin{0, 0};    ///< Position when the current drag began
    std::string NodeText;
    bool IsDeleted = false;
    bool IsSelected = false;
    bool IsHead = false;
    std::uint32_t Tag = 0;
    std::int32_t ParentTag = -1; ///< Parent's Tag, or -1 without a parent
    std::uint32_t Index = 0;     ///< link order read from a project file; only the reader uses it

    bool IsFunction() const { return NodeType == kFunctionNodeType; }
    /// Drawn in the unlinked colour and refused by the export: a branch without children,
    /// or a node that is neither linked under a parent nor the head.
    bool IsUnlinked() const
    {
        return (!IsFunction() && Children.empty()) || (Parent == nullptr && !IsHead);
    }

    /// Appends `child` to Children and points it at this node. Checks nothing.
    void AddChild(Node* child);
    /// Zero-based position in Parent's Children; 0 without a parent or when not listed.
    unsigned LinkOrder() const;

    // Drawing (NodeDraw.cpp). Draw also stores the node's size in HalfExtent.
    void Draw(wxDC& dc, const wxPoint& pan, const wxFont& font);
    void DrawLinks(wxDC& dc, const wxPoint& pan) const;
    /// Draw for a repaint that has prepared TextExtentCache for `font` and worked out the
    /// link order. HalfExtent is always updated; the drawing itself is skipped when it cannot
    /// reach `visible` (client coordinates; nullptr draws always).
    void DrawSized(wxDC& dc, const wxPoint& pan, const wxFont& font, unsigned linkOrder,
                   const wxRect* visible);
    /// DrawLinks, skipping links that cannot reach `visible` (nullptr draws all).
    void DrawLinksIn(wxDC& dc, const wxPoint& pan, const wxRect* visible) const;

    // Geometry on screen, from Position, HalfExtent and the pan offset.
    /// Horizontal offset of both connector squares from the body's left edge.
    int ConnectorOffset() const;
    wxRect BodyRect(const wxPoint& pan) const;
    wxRect TopConnectorRect(const wxPoint& pan) const;
    wxRect BottomConnectorRect(const wxPoint& pan) const;
    wxPoint TopConnectorCentre(const wxPoint& pan) const;
    wxPoint BottomConnectorCentre(const wxPoint& pan) const;

    // Hit tests and band selection (NodeHitTest.cpp). Points are strict: a point on a border
    // line is outside.
    bool HitBottomConnector(const wxPoint& client, const wxPoint& pan) const;
    bool HitTopConnector(const wxPoint& client, const wxPoint& pan) const;
    /// a, b in canvas coordinates. Updates DragOrigin and IsSelected; returns this node when
    /// the band lies strictly inside its body, else nullptr.
    Node* SelectByBand(const wxPoint& a, const wxPoint& b);

    /// LinkOrder as found by the NodeGraph::StampLinkOrders pass that returned `stamp`.
    unsigned StampedLinkOrder(std::uint32_t stamp) const
    {
        return OrderStamp == stamp ? StampedOrder : 0;
    }
    // Written by NodeGraph::StampLinkOrders only.
    std::uint32_t StampedOrder = 0;
    std::uint32_t OrderStamp = 0; ///< 0: never stamped

    /// The texts this node was last sized from and their extents. Comparing them with the
    /// node's own strings is much cheaper than a lookup in the shared extent cache, which for
    /// a large graph misses the processor's caches on every node of every repaint.
    struct MeasuredTexts
    {
        std::uint32_t generation = 0; ///< the extent cache's Generation(); 0: nothing yet
        unsigned linkOrder = 0;
        std::string type;
        std::string text;
        wxSize title;
        wxSize label;
    };
    MeasuredTexts Measured;
};

/// The link picture from `start` to `end` with the DC's pen and brush: a spline that leaves
/// straight down and arrives from above, and an arrowhead whose tip lies 10 px below `end`.
void DrawLinkShape(wxDC& dc, const wxPoint& start, const wxPoint& end);

/// Told when the graph is emptied, so that no pointer into the freed nodes survives.
class NodeGraphClearListener
{
public:
    virtual void OnNodeGraphCleared() = 0;

protected:
    ~NodeGraphClearListener() = default;
};

class NodeGraph
{
public:
    NodeGraph();
    NodeGraph(const NodeGraph&) = delete;
    NodeGraph& operator=(const NodeGraph&) = delete;

    std::vector<std::unique_ptr<Node>> Nodes; ///< live and deleted, in creation order
    std::uint32_t TagCount = 0;               ///< the tag the next created node receives
    wxFont NodeFont;

    /// Gives the new node TagCount and moves TagCount on by one, except that once tags at or
    /// above TagCount may be held (after TagCount wrapped, or see TagsChanged) it skips every
    /// tag a node of the graph holds.
    Node* CreateNode(const std::string& type);
    /// Frees every node and resets the canvas's interaction state; TagCount stays.
    void Clear();
    /// To be called after TagCount or node tags were set other than by CreateNode (as the
    /// project reader does): finds out whether CreateNode must look out for tags in use.
    void TagsChanged();
    void DeleteSelected();
    /// First node in Nodes order with this tag, deleted or not; nullptr when none.
    Node* FindByTag(std::uint32_t tag) const;

    /// Works out every node's LinkOrder in one pass over all child lists (LinkOrder itself
    /// searches the parent's list, which is quadratic over a parent of many children). Read
    /// the results with Node::StampedLinkOrder(stamp) until the links change.
    std::uint32_t StampLinkOrders() const;

    /// Writes the element of `node` and, below it, of its live children (XmlExport.cpp).
    /// Iterative, so the depth of the tree is not limited by the stack.
    void WriteXmlElement(std::ostream& out, const Node& node, unsigned depth) const;

    /// At most one listener (the canvas); nullptr removes it.
    void SetClearListener(NodeGraphClearListener* listener) { m_clearListener = listener; }
    /// Removes `listener` if it is the one set; a listener that took over since stays.
    void RemoveClearListener(const NodeGraphClearListener* listener)
    {
        if (m_clearListener == listener)
            m_clearListener = nullptr;
    }

private:
    NodeGraphClearListener* m_clearListener = nullptr;
    /// Some node may hold a tag at or above TagCount, so CreateNode consults m_tagsInUse.
    bool m_checkTags = false;
    /// Every tag held in the graph while m_checkTags; filled on first use.
    std::unordered_set<std::uint32_t> m_tagsInUse;
    bool m_tagsIndexed = false;
    mutable std::uint32_t m_lastOrderStamp = 0;
};

/// The process-wide graph, constructed during static initialisation.
extern NodeGraph gNodeGraph;

#endif
