// The behavior-tree model: one Node per tree node, and the NodeGraph that owns them all.
// It links against wxBase alone: positions are plain wxPoint structs, and the two drawing
// operations are only declared here (the canvas defines them), taking a wxDC& and a font, so
// the model can be tested and benchmarked without a display.
#ifndef KESTREL_NODE_H
#define KESTREL_NODE_H

#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class wxDC;
class wxFont;
class NodeGraph;
namespace ProjectLoading
{
struct Project;
void BuildGraph(const Project& project, NodeGraph& graph);
} // namespace ProjectLoading

/// The one type string that makes a function (leaf) node; every other type is a branch node.
inline constexpr const char* kFunctionNodeType = "Action";

/// The longest NodeText and NodeType, in bytes, that a project file or the properties panel
/// may bring: a repaint with a node of such texts in view stays under 50 ms, the first one
/// (which measures them) included.
inline constexpr std::size_t kMaxNodeTextBytes = 65536;
inline constexpr std::size_t kMaxNodeTypeBytes = 4096;
/// The one tag no link can name: written as a ParentTag it is -1, no parent at all.
inline constexpr std::uint32_t kUnnameableTag = 0xFFFFFFFFu;

class NodeGraph;

/// What changed of a node, as its graph tells its listeners; a change may name several.
enum NodeChange : std::uint8_t
{
    kNodeMoved = 1,    ///< its Position
    kNodeRestyled = 2, ///< its type, label, selection or head flag
    kNodeRelinked = 4, ///< its parent, its place under it, or its list of children
    kNodeDeleted = 8,
    kNodeCreated = 16,
};

/// A node of the tree. What its picture depends on (position, texts, flags and links) is
/// written only through the setters below, each of which tells the graph's listeners what
/// changed (NodeGraphListener::OnNodeChanged), so that nothing that draws the graph can miss a
/// change. Setting a value a node already has tells nobody.
struct Node
{
    explicit Node(std::string_view type);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Node* Parent() const { return m_parent; }
    const std::vector<Node*>& Children() const { return m_children; } ///< in link order
    const std::string& NodeType() const { return m_nodeType; }
    /// The top-left corner of the body in canvas coordinates.
    const wxPoint& Position() const { return m_position; }
    const std::string& NodeText() const { return m_nodeText; }
    bool IsDeleted() const { return m_isDeleted; }
    bool IsSelected() const { return m_isSelected; }
    bool IsHead() const { return m_isHead; }

    void SetNodeType(std::string type);
    void SetPosition(const wxPoint& position);
    void SetNodeText(std::string text);
    void SetSelected(bool selected);
    void SetHead(bool head);
    /// Marks the node deleted: it stays in the graph's Nodes, drawn, saved and exported by
    /// nobody. See NodeGraph::DeleteSelected, which also takes its links away.
    void MarkDeleted();

    /// The whole width and height of the body, despite the name: what the scene's NodeSizes
    /// (scene/NodeSizes.h) last worked out from the node's measured texts, or what a project
    /// file gave it.
    const wxPoint& HalfExtent() const { return m_halfExtent; }
    wxPoint DragOrigin{0, 0};    ///< Position when the current drag began
    std::uint32_t Tag = 0;
    std::int32_t ParentTag = -1; ///< Parent's Tag, or -1 without a parent
    std::uint32_t Index = 0;     ///< link order read from a project file; only the reader uses it
    std::uint32_t Slot = 0;      ///< position in NodeGraph::Nodes, set when the graph creates it

    bool IsFunction() const { return std::string_view(m_nodeType) == kFunctionNodeType; }
    /// Drawn in the unlinked colour and refused by the export: a branch without children,
    /// or a node that is neither linked under a parent nor the head.
    bool IsUnlinked() const
    {
        return (!IsFunction() && m_children.empty()) || (m_parent == nullptr && !m_isHead);
    }

    /// Appends `child` to Children and points it at this node. Checks nothing; see
    /// NodeGraph::CanLink for the rules of a link.
    void AddChild(Node* child);
    /// Takes this node out of its parent's Children (the first listing) and leaves it without
    /// a parent. Returns the former parent, nullptr when there was none.
    Node* DetachFromParent();
    /// Leaves this node without a parent but the parent's list as it is, for a caller that
    /// rewrites that list itself.
    void ForgetParent();
    /// Zero-based position in Parent's Children; 0 without a parent or when not listed.
    unsigned LinkOrder() const;

    // Links the rules refuse, as a damaged project file may hold them; only for building such
    // graphs. ListChild appends `child` to Children without pointing it here; PointAtParent
    // points this node at `parent` without listing it there; UnlistLastChild drops the last
    // entry of Children and leaves that child as it is; SwapChildren exchanges two entries.
    void ListChild(Node* child);
    void PointAtParent(Node* parent);
    void UnlistLastChild();
    void SwapChildren(std::size_t a, std::size_t b);
    /// Makes room for `count` children in all.
    void ReserveChildren(std::size_t count) { m_children.reserve(count); }
    /// Puts Children in the order of `less`, stably.
    void SortChildren(bool (*less)(const Node*, const Node*));

    // Drawing, defined by the canvas (canvas/NodeDraw.cpp).
    /// Sizes this node from its texts in `font` (storing the size in HalfExtent) and draws it.
    void Draw(wxDC& dc, const wxPoint& pan, const wxFont& font);
    /// Draws the links from this node to each of its children, in order.
    void DrawLinks(wxDC& dc, const wxPoint& pan) const;

private:
    friend class NodeGraph;
    /// Tells the graph's listeners.
    void Changed(NodeChange what);

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    std::string m_nodeType;
    wxPoint m_position{0, 0};
    std::string m_nodeText;
    wxPoint m_halfExtent{100, 50};
    NodeGraph* m_graph = nullptr; ///< the graph whose Nodes hold this one
    bool m_isDeleted = false;
    bool m_isSelected = false;
    bool m_isHead = false;

    // Who may set the size: NodeSizes, which sizes a node from its texts, and the two that
    // take a size from a project file, the reader and the merge. Tests that need a size no
    // drawing gives set it through NodeSizeProbe (tests/common/NodeSizeProbe.h).
    friend class NodeSizes;
    friend void ProjectLoading::BuildGraph(const ProjectLoading::Project& project,
                                           NodeGraph& graph);
    friend void TakeMergedSize(Node& made, const Node& side);
    friend class NodeSizeProbe;
};

/// Ends the life of a node in a graph's NodeStorage; the storage frees the memory itself.
struct NodeDestroyer
{
    void operator()(Node* node) const noexcept;
};

/// What NodeGraph::Nodes holds: the node, owned, in the graph's storage.
using NodePtr = std::unique_ptr<Node, NodeDestroyer>;

/// Memory for a graph's nodes: blocks that each hold many nodes side by side, in creation order,
/// so that passes over Nodes read memory in order and nodes cost no heap block each. A node
/// never moves; the blocks are freed only all at once, after every node in them is destroyed.
class NodeStorage
{
public:
    NodeStorage() = default;
    ~NodeStorage() { Release(); }
    NodeStorage(const NodeStorage&) = delete;
    NodeStorage& operator=(const NodeStorage&) = delete;

    /// Makes room for `count` more nodes in one block, so that they lie together.
    void Reserve(std::size_t count);
    /// Builds a node of type `type` in the storage; its owner destroys it (NodeDestroyer).
    Node* Make(std::string_view type);
    /// Frees every block. Every node built in them must have been destroyed.
    void Release() noexcept;
    void Swap(NodeStorage& other) noexcept;

private:
    struct Block
    {
        void* memory;
        std::size_t capacity; ///< in nodes
    };
    void AddBlock(std::size_t capacity);

    std::vector<Block> m_blocks;
    std::size_t m_used = 0; ///< nodes built in the last block
};

/// Told of every change to the graph's nodes: whatever draws the graph keeps up through it.
class NodeGraphListener
{
public:
    /// The graph was emptied: no pointer into the freed nodes may survive.
    virtual void OnNodeGraphCleared() = 0;
    /// `node` changed as `what` says (NodeChange flags).
    virtual void OnNodeChanged(const Node& node, std::uint8_t what)
    {
        static_cast<void>(node);
        static_cast<void>(what);
    }

protected:
    ~NodeGraphListener() = default;
};

class NodeGraph
{
public:
    NodeGraph() = default;
    ~NodeGraph();
    NodeGraph(const NodeGraph&) = delete;
    NodeGraph& operator=(const NodeGraph&) = delete;

    /// Live and deleted, in creation order. The nodes lie in this graph's storage: only
    /// CreateNode adds to it, and nodes move to another graph only through SwapNodes.
    std::vector<NodePtr> Nodes;
    std::uint32_t TagCount = 0; ///< the tag the next created node receives

    /// Gives the new node TagCount and moves TagCount on by one, except that it never gives
    /// kUnnameableTag (it goes on from 0), and once tags at or above TagCount may be held
    /// (after TagCount wrapped, or see TagsChanged) it skips every tag a node of the graph holds.
    Node* CreateNode(std::string_view type);
    /// Makes room for `count` more nodes, which then lie side by side in memory.
    void ReserveNodes(std::size_t count);
    /// Frees every node and resets the canvas's interaction state; TagCount stays.
    void Clear();
    /// Exchanges the nodes and their storage with `other`; tags and listeners stay, and no
    /// listener is told: empty a graph someone draws (Clear) before swapping nodes into it.
    void SwapNodes(NodeGraph& other) noexcept;
    /// To be called after TagCount or node tags were set other than by CreateNode (as the
    /// project reader does): finds out whether CreateNode must look out for tags in use.
    void TagsChanged();
    void DeleteSelected();
    /// First node in Nodes order with this tag, deleted or not; nullptr when none.
    Node* FindByTag(std::uint32_t tag) const;

    /// Every node's LinkOrder, indexed by its place in Nodes, worked out in one pass over all
    /// child lists (LinkOrder itself searches the parent's list, which is quadratic over a
    /// parent of many children). The second form reuses the storage of `orders`.
    std::vector<std::uint32_t> LinkOrders() const;
    void LinkOrders(std::vector<std::uint32_t>& orders) const;

    // The rules of the graph, for every front end.
    /// Whether `node` is one of this graph's Nodes (live or deleted).
    bool Owns(const Node* node) const;
    /// Whether `child` may be linked under `parent`: both live nodes of this graph, the child
    /// without a parent and not already listed, and the link closing no cycle (the child may
    /// not become its own ancestor). False when either is nullptr.
    bool CanLink(const Node* parent, const Node* child) const;
    /// Links `child` under `parent` when CanLink allows it; returns whether it did. Both must
    /// be nodes of this graph (or nullptr); a node of another graph is refused, and asserts in
    /// a debug build.
    bool Link(Node* parent, Node* child);
    /// Makes `node` the head and every other node, deleted ones too, not the head. Only a
    /// live branch node can head the tree: for any other node (or nullptr) nothing changes
    /// and the result is false.
    bool MakeOnlyHead(Node* node);

    /// Adds `listener` to those the graph tells of changes, in the order added; one already
    /// there stays where it is. Every canvas that draws the graph is one.
    void AddListener(NodeGraphListener* listener);
    /// Removes `listener` if it is one of them.
    void RemoveListener(const NodeGraphListener* listener);
    /// Makes `listener` the only one (nullptr: none).
    void SetOnlyListener(NodeGraphListener* listener);

private:
    friend struct Node;
    void TellChanged(const Node& node, std::uint8_t what);

    NodeStorage m_storage;
    std::vector<NodeGraphListener*> m_listeners;
    /// Some node may hold a tag at or above TagCount, so CreateNode consults m_tagsInUse.
    bool m_checkTags = false;
    /// Every tag held in the graph while m_checkTags; filled on first use.
    std::unordered_set<std::uint32_t> m_tagsInUse;
    bool m_tagsIndexed = false;
};

#endif
