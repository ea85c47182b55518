/*
 * Compares two versions of a project and words each difference as a message. Run first walks the
 * new version, where CompareNode finds each node's old counterpart by tag and reports an addition
 * or the fields, parent, child order, root flag and position that differ. A second pass over the
 * old version reports nodes whose tag is gone. In the Compare methods `i` is a place in the new
 * version and `o` the matching place in the old one.
 */
#include "team/ProjectDiff.h"

#include "files/ExportProblems.h"
#include "model/Node.h"
#include "team/TaggedProject.h"
#include "team/TeamWords.h"

namespace
{
class Differ
{
public:
    Differ(const TaggedProject& old, const TaggedProject& now, bool listMoves)
        : m_old(old), m_new(now), m_listMoves(listMoves)
    {
    }

    ProjectDiff Run()
    {
        for (std::size_t i = 0; i < m_new.Size(); ++i)
            if (m_new.At(i) != nullptr)
                CompareNode(i);
        for (std::size_t i = 0; i < m_old.Size(); ++i)
        {
            const Node* node = m_old.At(i);
            if (node != nullptr && m_new.Find(node->Tag) == kNoNode)
                Add(ChangeKind::Removed, i,
                    "removed " + NamedNode(*node) + PlaceWords(m_old, i, ", which was under "));
        }
        // Moving the member out avoids a copy but leaves the Differ spent, so Run is good for one
        // call.
        return std::move(m_diff);
    }

private:
    void Add(ChangeKind kind, std::size_t place, std::string message)
    {
        m_diff.changes.push_back({kind, place, std::move(message)});
    }

    void CompareNode(std::size_t i)
    {
        const Node& node = *m_new.At(i);
        const std::size_t o = m_old.Find(node.Tag);
        if (o == kNoNode)
        {
            // One message covers a new node, parent and root flag included; with no old node to
            // compare, the field checks below are skipped.
            Add(ChangeKind::Added, i,
                "added " + NamedNode(node) + PlaceWords(m_new, i, " under ") +
                    (node.IsHead() ? " as the root" : ""));
            return;
        }
        const Node& was = *m_old.At(o);
        // Messages name the node as the new version has it, even those that report its old type or
        // label.
        const std::string name = NamedNode(node);
        if (was.NodeType() != node.NodeType())
            Add(ChangeKind::Type, i,
                name + " type changed from " + Quoted(was.NodeType()) + " to " +
                    Quoted(node.NodeType()));
        if (was.NodeText() != node.NodeText())
            Add(ChangeKind::Label, i,
                name + " label changed from " + Quoted(was.NodeText()) + " to " +
                    Quoted(node.NodeText()));
        CompareParent(i, o, name);
        CompareChildOrder(i, o, name);
        if (was.IsHead() != node.IsHead())
            Add(ChangeKind::Root, i,
                name + (node.IsHead() ? " became the root" : " stopped being the root"));
        // Added and removed nodes never get here, so `moves` counts only nodes found in both
        // versions.
        if (was.Position() != node.Position())
        {
            ++m_diff.moves;
            if (m_listMoves)
                Add(ChangeKind::Moved, i,
                    name + " moved from " + PointWords(was.Position()) + " to " +
                        PointWords(node.Position()));
        }
    }

    void CompareParent(std::size_t i, std::size_t o, const std::string& name)
    {
        const std::size_t parent = m_new.ParentOf(i);
        const std::size_t wasParent = m_old.ParentOf(o);
        const bool had = wasParent != kNoNode;
        if (parent == kNoNode)
        {
            if (had)
                Add(ChangeKind::Parent, i,
                    name + " no longer under " + NamedNode(*m_old.At(wasParent)));
            return;
        }
        // Parents are matched by tag because the same node may sit at different places in the two
        // versions. A parent at place 2 before and place 5 now is no change if its tag is the
        // same.
        if (had && m_old.At(wasParent)->Tag == m_new.At(parent)->Tag)
            return;
        Add(ChangeKind::Parent, i,
            name + " now" + PlaceWords(m_new, i, " under ") +
                (had ? ", was under " + NamedNode(*m_old.At(wasParent)) : ", had no parent"));
    }

    /// The children kept under this node, compared in their order on either side; children
    /// that came or went only shift the others.
    void CompareChildOrder(std::size_t i, std::size_t o, const std::string& name)
    {
        const Node& node = *m_new.At(i);
        if (node.Children().empty())
            return;
        // Each list holds the tags of children under this node in both versions, in that side's
        // order. Children 4, 5, 6 that become 6, 7, 4 give 6, 4 against 4, 6 and are reported; 4,
        // 7, 6 gives 4, 6 on both sides and is not.
        const std::vector<std::uint32_t> now = KeptChildTags(m_new, i, m_old, o);
        const std::vector<std::uint32_t> before = KeptChildTags(m_old, o, m_new, i);
        if (now != before)
            Add(ChangeKind::Children, i,
                name + " children reordered: now " + TagListWords(now) + ", were " +
                    TagListWords(before));
    }

    const TaggedProject& m_old;
    const TaggedProject& m_new;
    bool m_listMoves;
    ProjectDiff m_diff;
};
} // namespace

ProjectDiff DiffProjects(const TaggedProject& old, const TaggedProject& now, bool listMoves)
{
    return Differ(old, now, listMoves).Run();
}
