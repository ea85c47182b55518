#include "model/Node.h"

#include "model/SystemBlocks.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

namespace
{
/// Blocks grow from a few nodes, for small graphs, to this many.
constexpr std::size_t kFirstBlockNodes = 16;
constexpr std::size_t kLargestGrownBlockNodes = 8192;

/// Room for one more element in `list`, growing it as push_back would.
template <typename T> void RoomForOneMore(std::vector<T>& list)
{
    if (list.size() == list.capacity())
        list.reserve(std::max<std::size_t>(2 * list.capacity(), 16));
}
} // namespace

Node::Node(std::string_view type) : m_nodeType(type) {}

void Node::Changed(NodeChange what)
{
    if (m_graph != nullptr)
        m_graph->TellChanged(*this, what);
}

void Node::SetNodeType(std::string type)
{
    if (type == m_nodeType)
        return;
    m_nodeType = std::move(type);
    Changed(kNodeRestyled);
}

void Node::SetPosition(const wxPoint& position)
{
    if (position == m_position)
        return;
    m_position = position;
    Changed(kNodeMoved);
}

void Node::SetNodeText(std::string text)
{
    if (text == m_nodeText)
        return;
    m_nodeText = std::move(text);
    Changed(kNodeRestyled);
}

void Node::SetSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    Changed(kNodeRestyled);
}

void Node::SetHead(bool head)
{
    if (head == m_isHead)
        return;
    m_isHead = head;
    Changed(kNodeRestyled);
}

void Node::MarkDeleted()
{
    if (m_isDeleted)
        return;
    m_isDeleted = true;
    Changed(kNodeDeleted);
}

void NodeDestroyer::operator()(Node* node) const noexcept { std::destroy_at(node); }

void NodeStorage::AddBlock(std::size_t capacity)
{
    // Room in the list first, so that a failure leaves no block unlisted.
    RoomForOneMore(m_blocks);
    m_blocks.push_back({AllocateSystemBlock(capacity * sizeof(Node)), capacity});
    m_used = 0;
}

void NodeStorage::Reserve(std::size_t count)
{
    if (count == 0 || (!m_blocks.empty() && m_blocks.back().capacity - m_used >= count))
        return;
    AddBlock(count);
}

Node* NodeStorage::Make(std::string_view type)
{
    if (m_blocks.empty() || m_used == m_blocks.back().capacity)
        AddBlock(m_blocks.empty()
                     ? kFirstBlockNodes
                     : std::min(2 * m_blocks.back().capacity, kLargestGrownBlockNodes));
    Node* place = static_cast<Node*>(m_blocks.back().memory) + m_used;
    Node* node = ::new (static_cast<void*>(place)) Node(type);
    ++m_used;
    return node;
}

void NodeStorage::Release() noexcept
{
    for (const Block& block : m_blocks)
        FreeSystemBlock(block.memory, block.capacity * sizeof(Node));
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_used = 0;
}

void NodeStorage::Swap(NodeStorage& other) noexcept
{
    m_blocks.swap(other.m_blocks);
    std::swap(m_used, other.m_used);
}

NodeGraph::~NodeGraph()
{
    // The nodes first, then the blocks they lie in.
    Nodes.clear();
}

void NodeGraph::ReserveNodes(std::size_t count)
{
    Nodes.reserve(Nodes.size() + count);
    m_storage.Reserve(count);
}

void NodeGraph::SwapNodes(NodeGraph& other) noexcept
{
    Nodes.swap(other.Nodes);
    m_storage.Swap(other.m_storage);
    for (const auto& node : Nodes)
        node->m_graph = this;
    for (const auto& node : other.Nodes)
        node->m_graph = &other;
}

void Node::AddChild(Node* child)
{
    m_children.push_back(child);
    child->m_parent = this;
    child->ParentTag = static_cast<std::int32_t>(Tag);
    Changed(kNodeRelinked);
    child->Changed(kNodeRelinked);
}

Node* Node::DetachFromParent()
{
    Node* formerParent = m_parent;
    if (formerParent == nullptr)
        return nullptr;
    auto& siblings = formerParent->m_children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
    {
        // Every sibling after it moves up one place, which its title shows.
        const auto from = siblings.erase(it);
        for (auto later = from; later != siblings.end(); ++later)
            (*later)->Changed(kNodeRelinked);
    }
    formerParent->Changed(kNodeRelinked);
    ForgetParent();
    return formerParent;
}

void Node::ForgetParent()
{
    const bool had = m_parent != nullptr || ParentTag != -1;
    m_parent = nullptr;
    ParentTag = -1;
    if (had)
        Changed(kNodeRelinked);
}

void Node::ListChild(Node* child)
{
    m_children.push_back(child);
    Changed(kNodeRelinked);
    child->Changed(kNodeRelinked);
}

void Node::PointAtParent(Node* parent)
{
    m_parent = parent;
    Changed(kNodeRelinked);
}

void Node::UnlistLastChild()
{
    if (m_children.empty())
        return;
    Node* child = m_children.back();
    m_children.pop_back();
    Changed(kNodeRelinked);
    child->Changed(kNodeRelinked);
}

void Node::SwapChildren(std::size_t a, std::size_t b)
{
    if (a == b)
        return;
    std::swap(m_children.at(a), m_children.at(b));
    Changed(kNodeRelinked);
    m_children[a]->Changed(kNodeRelinked);
    m_children[b]->Changed(kNodeRelinked);
}

void Node::SortChildren(bool (*less)(const Node*, const Node*))
{
    if (std::is_sorted(m_children.begin(), m_children.end(), less))
        return;
    std::stable_sort(m_children.begin(), m_children.end(), less);
    Changed(kNodeRelinked);
    for (Node* child : m_children)
        child->Changed(kNodeRelinked);
}

unsigned Node::LinkOrder() const
{
    if (m_parent == nullptr)
        return 0;
    const auto& siblings = m_parent->m_children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : static_cast<unsigned>(it - siblings.begin());
}

Node* NodeGraph::CreateNode(std::string_view type)
{
    // Room in Nodes first, so that the new node has its owner as soon as it exists.
    RoomForOneMore(Nodes);
    std::uint32_t tag = TagCount;
    // The largest tag is never handed out: as a ParentTag it reads -1, "no parent", so its
    // children would come back from a file without it. Past it the counter has wrapped.
    if (tag == kUnnameableTag)
    {
        tag = 0;
        m_checkTags = true;
    }
    if (m_checkTags)
    {
        if (!m_tagsIndexed)
        {
            for (const auto& node : Nodes)
                m_tagsInUse.insert(node->Tag);
            m_tagsIndexed = true;
        }
        // The graph holds fewer than 2^32 - 1 nodes, so some tag is always free.
        while (m_tagsInUse.count(tag) != 0 || tag == kUnnameableTag)
            ++tag;
        m_tagsInUse.insert(tag);
    }
    Node* node = m_storage.Make(type);
    Nodes.emplace_back(node);
    node->Tag = tag;
    node->Slot = static_cast<std::uint32_t>(Nodes.size() - 1);
    node->m_graph = this;
    TagCount = tag + 1;
    // Wrapped: the tags from 0 up may be held by older nodes.
    if (TagCount == 0)
        m_checkTags = true;
    TellChanged(*node, kNodeCreated);
    return node;
}

void NodeGraph::TagsChanged()
{
    m_tagsInUse.clear();
    m_tagsIndexed = false;
    m_checkTags = false;
    for (const auto& node : Nodes)
    {
        if (node->Tag >= TagCount)
        {
            m_checkTags = true;
            break;
        }
    }
}

void NodeGraph::Clear()
{
    Nodes.clear();
    Nodes.shrink_to_fit();
    m_storage.Release();
    m_tagsInUse.clear();
    m_tagsIndexed = false;
    m_checkTags = false;
    // A copy: a listener may add or remove listeners while it is told.
    const std::vector<NodeGraphListener*> listeners = m_listeners;
    for (NodeGraphListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->OnNodeGraphCleared();
}

void NodeGraph::TellChanged(const Node& node, std::uint8_t what)
{
    // By index: a listener may add or remove listeners while it is told.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->OnNodeChanged(node, what);
}

void NodeGraph::AddListener(NodeGraphListener* listener)
{
    if (listener != nullptr &&
        std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void NodeGraph::RemoveListener(const NodeGraphListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}

void NodeGraph::SetOnlyListener(NodeGraphListener* listener)
{
    m_listeners.clear();
    AddListener(listener);
}

void NodeGraph::DeleteSelected()
{
    // Marks first and compacts each surviving parent's list once afterwards, so deleting many
    // children of one parent stays linear. A live parent never lists a deleted child, so
    // dropping every deleted entry removes exactly the nodes deleted here.
    std::vector<Node*> parentsToCompact;
    for (const auto& owned : Nodes)
    {
        Node* node = owned.get();
        if (!node->m_isSelected || node->m_isDeleted)
            continue;
        for (Node* child : node->m_children)
            if (child->m_parent == node)
                child->ForgetParent();
        if (node->m_parent != nullptr)
            parentsToCompact.push_back(node->m_parent);
        node->MarkDeleted();
    }
    std::sort(parentsToCompact.begin(), parentsToCompact.end());
    parentsToCompact.erase(std::unique(parentsToCompact.begin(), parentsToCompact.end()),
                           parentsToCompact.end());
    for (Node* parent : parentsToCompact)
    {
        if (parent->m_isDeleted)
            continue;
        auto& children = parent->m_children;
        const auto kept = std::remove_if(children.begin(), children.end(),
                                         [](const Node* child) { return child->m_isDeleted; });
        if (kept == children.end())
            continue;
        children.erase(kept, children.end());
        // The survivors' places may have moved up.
        parent->Changed(kNodeRelinked);
        for (Node* child : children)
            child->Changed(kNodeRelinked);
    }
}

Node* NodeGraph::FindByTag(std::uint32_t tag) const
{
    for (const auto& node : Nodes)
        if (node->Tag == tag)
            return node.get();
    return nullptr;
}

std::vector<std::uint32_t> NodeGraph::LinkOrders() const
{
    std::vector<std::uint32_t> orders;
    LinkOrders(orders);
    return orders;
}

void NodeGraph::LinkOrders(std::vector<std::uint32_t>& orders) const
{
    orders.assign(Nodes.size(), 0);
    for (const auto& owned : Nodes)
    {
        const Node* parent = owned.get();
        const auto& children = parent->Children();
        // Backwards, so that a child listed twice keeps its first position, as LinkOrder
        // reports; only listings under the child's own Parent count.
        for (size_t i = children.size(); i-- > 0;)
        {
            const Node* child = children[i];
            if (child->Parent() == parent && child->Slot < Nodes.size() &&
                Nodes[child->Slot].get() == child)
                orders[child->Slot] = static_cast<std::uint32_t>(i);
        }
    }
}

bool NodeGraph::Owns(const Node* node) const
{
    return node != nullptr && node->Slot < Nodes.size() && Nodes[node->Slot].get() == node;
}

bool NodeGraph::CanLink(const Node* parent, const Node* child) const
{
    if (parent == nullptr || child == nullptr || child == parent || child->Parent() != nullptr)
        return false;
    if (!Owns(parent) || !Owns(child))
        return false;
    // A source deleted during a drag (Delete does not end it) must not gain children: they
    // would count as linked under a node that is neither drawn, saved nor exported.
    if (parent->IsDeleted() || child->IsDeleted())
        return false;
    const auto& children = parent->Children();
    if (std::find(children.begin(), children.end(), child) != children.end())
        return false;
    // The child has no parent, so it is the root of its own subtree; linking it under a node
    // of that subtree would close a cycle. The walk is bounded in case a loaded project
    // already holds one.
    size_t steps = Nodes.size();
    for (const Node* up = parent->Parent(); up != nullptr && steps > 0; up = up->Parent(), --steps)
        if (up == child)
            return false;
    return true;
}

bool NodeGraph::Link(Node* parent, Node* child)
{
    // Linking nodes of another graph is a caller's error: the canvas only offers its own.
    assert((parent == nullptr || Owns(parent)) && (child == nullptr || Owns(child)));
    if (!CanLink(parent, child))
        return false;
    parent->AddChild(child);
    return true;
}

bool NodeGraph::MakeOnlyHead(Node* node)
{
    if (node == nullptr || node->IsDeleted() || node->IsFunction())
        return false;
    // Deleted nodes too, so that no stale flag survives in the graph.
    for (const auto& each : Nodes)
        if (each.get() != node)
            each->SetHead(false);
    node->SetHead(true);
    return true;
}
