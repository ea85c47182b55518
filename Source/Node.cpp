#include "Node.h"

#include <wx/intl.h>

#include <algorithm>

NodeGraph gNodeGraph;

Node::Node(const std::string& type) : NodeType(type) {}

void Node::AddChild(Node* child)
{
    Children.push_back(child);
    child->Parent = this;
    child->ParentTag = static_cast<std::int32_t>(Tag);
}

unsigned Node::LinkOrder() const
{
    if (Parent == nullptr)
        return 0;
    const auto& siblings = Parent->Children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : static_cast<unsigned>(it - siblings.begin());
}

NodeGraph::NodeGraph()
    : NodeFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
               wxGetTranslation("Tahoma"), wxFONTENCODING_DEFAULT)
{
}

Node* NodeGraph::CreateNode(const std::string& type)
{
    auto owned = std::make_unique<Node>(type);
    std::uint32_t tag = TagCount;
    if (m_checkTags)
    {
        if (!m_tagsIndexed)
        {
            for (const auto& node : Nodes)
                m_tagsInUse.insert(node->Tag);
            m_tagsIndexed = true;
        }
        // The graph holds fewer than 2^32 nodes, so some tag is always free.
        while (m_tagsInUse.count(tag) != 0)
            ++tag;
        m_tagsInUse.insert(tag);
    }
    Nodes.push_back(std::move(owned));
    Node* node = Nodes.back().get();
    node->Tag = tag;
    TagCount = tag + 1;
    // Wrapped: the tags from 0 up may be held by older nodes.
    if (TagCount == 0)
        m_checkTags = true;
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
    m_tagsInUse.clear();
    m_tagsIndexed = false;
    m_checkTags = false;
    if (m_clearListener != nullptr)
        m_clearListener->OnNodeGraphCleared();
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
        if (!node->IsSelected || node->IsDeleted)
            continue;
        for (Node* child : node->Children)
        {
            if (child->Parent == node)
            {
                child->Parent = nullptr;
                child->ParentTag = -1;
            }
        }
        if (node->Parent != nullptr)
            parentsToCompact.push_back(node->Parent);
        node->IsDeleted = true;
    }
    std::sort(parentsToCompact.begin(), parentsToCompact.end());
    parentsToCompact.erase(std::unique(parentsToCompact.begin(), parentsToCompact.end()),
                           parentsToCompact.end());
    for (Node* parent : parentsToCompact)
    {
        if (parent->IsDeleted)
            continue;
        auto& children = parent->Children;
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [](const Node* child) { return child->IsDeleted; }),
                       children.end());
    }
}

Node* NodeGraph::FindByTag(std::uint32_t tag) const
{
    for (const auto& node : Nodes)
        if (node->Tag == tag)
            return node.get();
    return nullptr;
}

std::uint32_t NodeGraph::StampLinkOrders() const
{
    if (++m_lastOrderStamp == 0)
        ++m_lastOrderStamp;
    const std::uint32_t stamp = m_lastOrderStamp;
    for (const auto& owned : Nodes)
    {
        const Node* parent = owned.get();
        const auto& children = parent->Children;
        // Backwards, so that a child listed twice keeps its first position, as LinkOrder
        // reports; only listings under the child's own Parent count.
        for (size_t i = children.size(); i-- > 0;)
        {
            Node* child = children[i];
            if (child->Parent == parent)
            {
                child->StampedOrder = static_cast<std::uint32_t>(i);
                child->OrderStamp = stamp;
            }
        }
    }
    return stamp;
}
