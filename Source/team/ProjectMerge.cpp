// The merge in steps, each one pass over the nodes or over one parent's children:
//   1. which nodes the result holds, with their tags (theirs' new ones renumbered if need be);
//   2. each node's fields, three ways;
//   3. links that would close a loop go back to ours';
//   4. the root flags, and two roots set by the two sides;
//   5. each parent's children merged as a sequence;
//   6. the result built as a graph.
#include "team/ProjectMerge.h"

#include "files/ExportProblems.h"
#include "model/Node.h"
#include "team/TeamWords.h"

#include <algorithm>
#include <unordered_map>

/// Gives the merged node `made` the size `side` was loaded with: the one of the side whose
/// texts it takes.
void TakeMergedSize(Node& made, const Node& side);
void TakeMergedSize(Node& made, const Node& side) { made.m_halfExtent = side.m_halfExtent; }

namespace
{
/// Where a merged value came from.
enum class Source
{
    Ours,
    Theirs,
    Conflict, ///< both changed it differently: ours is kept
};

/// The three-way choice: the side that changed the value wins; the same change on both sides is
/// taken as it is.
template <class Value> Source Choose(const Value& base, const Value& ours, const Value& theirs)
{
    if (ours == base)
        return Source::Theirs;
    if (theirs == base || ours == theirs)
        return Source::Ours;
    return Source::Conflict;
}

/// "NAME FIELD: ours X, theirs Y, base Z".
std::string Differently(const std::string& name, const char* field, const std::string& ours,
                        const std::string& theirs, const std::string& base)
{
    return name + " " + field + ": ours " + ours + ", theirs " + theirs + ", base " + base;
}

/// A parent named by tag; kNoParent for none.
constexpr std::int64_t kNoParent = -1;

struct MergedNode
{
    std::uint32_t tag = 0;
    std::size_t base = kNoNode; ///< its places in the three versions
    std::size_t ours = kNoNode;
    std::size_t theirs = kNoNode;
    const Node* typeFrom = nullptr;
    const Node* textFrom = nullptr;
    const Node* extentFrom = nullptr;
    wxPoint position;
    bool isHead = false;
    std::size_t parent = kNoNode;  ///< in the result
    bool parentFromTheirs = false; ///< and ours had another one
};

class Merger
{
public:
    Merger(const MergeSide& base, const MergeSide& ours, const MergeSide& theirs)
        : m_base(base.project), m_ours(ours.project), m_theirs(theirs.project),
          m_tagCount(std::max(ours.tagCount, theirs.tagCount))
    {
    }

    MergeOutcome Run(NodeGraph& merged)
    {
        if (!NumberTheirs())
        {
            m_outcome.tagsRanOut = true;
            return std::move(m_outcome);
        }
        ChooseNodes();
        for (std::size_t r = 0; r < m_nodes.size(); ++r)
            MergeFields(r);
        CutLoops();
        MergeRoots();
        Build(merged);
        std::stable_sort(m_outcome.conflicts.begin(), m_outcome.conflicts.end(),
                         [](const MergeConflict& a, const MergeConflict& b)
                         { return a.place + 1 < b.place + 1; });
        return std::move(m_outcome);
    }

private:
    // Step 1.

    bool IsNewInTheirs(std::size_t t) const
    {
        return m_theirs.At(t) != nullptr && m_base.Find(m_theirs.At(t)->Tag) == kNoNode;
    }

    /// Nodes both sides added alike (the same tag, type, label, position, root flag and
    /// parent, the parent being in the base or added alike too) are the same change made
    /// twice, as when one commit reached both branches: one node.
    void FindSharedAdditions()
    {
        m_shared.assign(m_theirs.Size(), false);
        std::vector<std::size_t> unshared;
        for (std::size_t t = 0; t < m_theirs.Size(); ++t)
        {
            if (!IsNewInTheirs(t))
                continue;
            const Node& node = *m_theirs.At(t);
            const std::size_t o = m_ours.Find(node.Tag);
            if (o != kNoNode)
            {
                const Node& ours = *m_ours.At(o);
                m_shared[t] =
                    ours.NodeType() == node.NodeType() && ours.NodeText() == node.NodeText() &&
                    ours.Position() == node.Position() && ours.IsHead() == node.IsHead() &&
                    RawParentTag(m_ours, o) == RawParentTag(m_theirs, t);
            }
            if (!m_shared[t])
                unshared.push_back(t);
        }
        // Below a node that is not shared nothing is.
        while (!unshared.empty())
        {
            const std::size_t t = unshared.back();
            unshared.pop_back();
            for (const std::size_t child : m_theirs.ChildrenOf(t))
                if (m_shared[child])
                {
                    m_shared[child] = false;
                    unshared.push_back(child);
                }
        }
    }

    static std::int64_t RawParentTag(const TaggedProject& project, std::size_t place)
    {
        const std::size_t parent = project.ParentOf(place);
        return parent == kNoNode ? kNoParent : project.At(parent)->Tag;
    }

    /// Theirs' tags in the result: the same, but for the nodes it alone added when ours added
    /// nodes too, which take fresh tags above all others.
    bool NumberTheirs()
    {
        FindSharedAdditions();
        bool oursAdded = false;
        // Above the base's tags too, so that no fresh tag is mistaken for a node both removed.
        std::uint64_t largest = 0;
        for (std::size_t i = 0; i < m_base.Size(); ++i)
            if (const Node* node = m_base.At(i))
                largest = std::max<std::uint64_t>(largest, node->Tag);
        for (std::size_t i = 0; i < m_ours.Size(); ++i)
            if (const Node* node = m_ours.At(i))
            {
                oursAdded = oursAdded || m_base.Find(node->Tag) == kNoNode;
                largest = std::max<std::uint64_t>(largest, node->Tag);
            }
        m_theirsTags.assign(m_theirs.Size(), 0);
        bool renumber = false;
        for (std::size_t t = 0; t < m_theirs.Size(); ++t)
            if (const Node* node = m_theirs.At(t))
            {
                m_theirsTags[t] = node->Tag;
                renumber = renumber || (oursAdded && IsNewInTheirs(t) && !m_shared[t]);
                largest = std::max<std::uint64_t>(largest, node->Tag);
            }
        if (!renumber)
            return true;
        std::uint64_t next = largest + 1;
        for (std::size_t t = 0; t < m_theirs.Size(); ++t)
            if (IsNewInTheirs(t) && !m_shared[t])
            {
                if (next >= kUnnameableTag)
                    return false;
                m_theirsTags[t] = static_cast<std::uint32_t>(next++);
            }
        m_tagCount = static_cast<std::uint32_t>(std::max<std::uint64_t>(m_tagCount, next));
        return true;
    }

    void ChooseNodes()
    {
        m_resultOfBase.assign(m_base.Size(), kNoNode);
        m_resultOfOurs.assign(m_ours.Size(), kNoNode);
        m_resultOfTheirs.assign(m_theirs.Size(), kNoNode);
        for (std::size_t o = 0; o < m_ours.Size(); ++o)
        {
            const Node* node = m_ours.At(o);
            if (node == nullptr)
                continue;
            MergedNode merged;
            merged.tag = node->Tag;
            merged.ours = o;
            merged.base = m_base.Find(node->Tag);
            if (merged.base == kNoNode)
            {
                const std::size_t t = m_theirs.Find(node->Tag);
                if (t != kNoNode && m_shared[t])
                    merged.theirs = t;
            }
            else
            {
                merged.theirs = m_theirs.Find(node->Tag);
                if (merged.theirs == kNoNode)
                {
                    if (!Changed(m_ours, o, merged.base))
                        continue;
                    AddConflict(m_nodes.size(),
                                Named(merged) + " removed by theirs, changed by ours");
                }
            }
            Keep(merged);
        }
        for (std::size_t t = 0; t < m_theirs.Size(); ++t)
        {
            const Node* node = m_theirs.At(t);
            if (node == nullptr || m_base.Find(node->Tag) != kNoNode || m_shared[t])
                continue;
            MergedNode merged;
            merged.tag = m_theirsTags[t];
            merged.theirs = t;
            Keep(merged);
        }
        for (std::size_t b = 0; b < m_base.Size(); ++b)
        {
            const Node* node = m_base.At(b);
            if (node == nullptr || m_ours.Find(node->Tag) != kNoNode)
                continue;
            const std::size_t t = m_theirs.Find(node->Tag);
            if (t != kNoNode && Changed(m_theirs, t, b))
                AddConflict(kNoNode, "conflict: " + NamedNode(*node) +
                                         " removed by ours, changed by theirs");
        }
        m_resultByTag.reserve(m_nodes.size());
        for (std::size_t r = 0; r < m_nodes.size(); ++r)
            m_resultByTag.emplace(m_nodes[r].tag, r);
    }

    void Keep(const MergedNode& merged)
    {
        if (merged.base != kNoNode)
            m_resultOfBase[merged.base] = m_nodes.size();
        if (merged.ours != kNoNode)
            m_resultOfOurs[merged.ours] = m_nodes.size();
        if (merged.theirs != kNoNode)
            m_resultOfTheirs[merged.theirs] = m_nodes.size();
        m_nodes.push_back(merged);
    }

    /// The parent's tag as the result numbers it.
    std::int64_t ParentTag(const TaggedProject& project, std::size_t place) const
    {
        const std::size_t parent = project.ParentOf(place);
        if (parent == kNoNode)
            return kNoParent;
        if (&project == &m_theirs)
            return m_theirsTags[parent];
        return project.At(parent)->Tag;
    }

    /// Whether a side changed a base node in any way a removal on the other side would lose:
    /// a field, or its children by one that came or by a new order.
    bool Changed(const TaggedProject& side, std::size_t s, std::size_t b) const
    {
        const Node& now = *side.At(s);
        const Node& was = *m_base.At(b);
        if (now.NodeType() != was.NodeType() || now.NodeText() != was.NodeText() ||
            now.Position() != was.Position() || now.IsHead() != was.IsHead() ||
            ParentTag(side, s) != ParentTag(m_base, b))
            return true;
        for (const std::size_t child : side.ChildrenOf(s))
        {
            const std::size_t inBase = m_base.Find(side.At(child)->Tag);
            if (inBase == kNoNode || m_base.ParentOf(inBase) != b)
                return true;
        }
        return KeptChildTags(side, s, m_base, b) != KeptChildTags(m_base, b, side, s);
    }

    // Step 2.

    void MergeFields(std::size_t r)
    {
        MergedNode& node = m_nodes[r];
        // A node added alike on both sides takes ours' fields, which are theirs.
        if (node.base == kNoNode || node.ours == kNoNode || node.theirs == kNoNode)
        {
            const bool ours = node.ours != kNoNode;
            const TaggedProject& side = ours ? m_ours : m_theirs;
            const std::size_t place = ours ? node.ours : node.theirs;
            const Node& from = *side.At(place);
            node.typeFrom = node.textFrom = node.extentFrom = &from;
            node.position = from.Position();
            node.isHead = from.IsHead();
            node.parent = ResultParent(ParentTag(side, place));
            return;
        }
        const Node& base = *m_base.At(node.base);
        const Node& ours = *m_ours.At(node.ours);
        const Node& theirs = *m_theirs.At(node.theirs);
        const std::string name = Named(node);

        const Source type = Choose(base.NodeType(), ours.NodeType(), theirs.NodeType());
        node.typeFrom = type == Source::Theirs ? &theirs : &ours;
        if (type == Source::Conflict)
            AddConflict(r, Differently(name, "type", Quoted(ours.NodeType()),
                                       Quoted(theirs.NodeType()), Quoted(base.NodeType())));
        const Source text = Choose(base.NodeText(), ours.NodeText(), theirs.NodeText());
        node.textFrom = text == Source::Theirs ? &theirs : &ours;
        if (text == Source::Conflict)
            AddConflict(r, Differently(name, "label", Quoted(ours.NodeText()),
                                       Quoted(theirs.NodeText()), Quoted(base.NodeText())));
        // The size was measured from the texts: it goes with the side whose texts the node ends
        // with. Where both sides hold the same texts, it is merged as a field of its own.
        const bool sameTexts =
            ours.NodeType() == theirs.NodeType() && ours.NodeText() == theirs.NodeText();
        const bool theirsTexts = sameTexts ? Choose(base.HalfExtent(), ours.HalfExtent(),
                                                    theirs.HalfExtent()) == Source::Theirs
                                           : node.typeFrom->NodeType() == theirs.NodeType() &&
                                                 node.textFrom->NodeText() == theirs.NodeText();
        node.extentFrom = theirsTexts ? &theirs : &ours;

        const Source position = Choose(base.Position(), ours.Position(), theirs.Position());
        node.position = position == Source::Theirs ? theirs.Position() : ours.Position();
        if (position == Source::Conflict)
            AddConflict(r, Differently(name, "position", PointWords(ours.Position()),
                                       PointWords(theirs.Position()), PointWords(base.Position())));
        // A flag has two values: the sides cannot both change it differently.
        node.isHead = Choose(base.IsHead(), ours.IsHead(), theirs.IsHead()) == Source::Theirs
                          ? theirs.IsHead()
                          : ours.IsHead();

        const std::int64_t baseParent = ParentTag(m_base, node.base);
        const std::int64_t oursParent = ParentTag(m_ours, node.ours);
        const std::int64_t theirsParent = ParentTag(m_theirs, node.theirs);
        const Source parent = Choose(baseParent, oursParent, theirsParent);
        node.parent = ResultParent(parent == Source::Theirs ? theirsParent : oursParent);
        node.parentFromTheirs = parent == Source::Theirs && theirsParent != oursParent;
        if (parent == Source::Conflict)
            AddConflict(r, ParentConflict(node));
    }

    std::size_t ResultParent(std::int64_t tag) const
    {
        if (tag == kNoParent)
            return kNoNode;
        const auto found = m_resultByTag.find(static_cast<std::uint32_t>(tag));
        return found == m_resultByTag.end() ? kNoNode : found->second;
    }

    std::string ParentConflict(const MergedNode& node) const
    {
        return Differently(Named(node), "parent", ParentWords(m_ours, node.ours),
                           ParentWords(m_theirs, node.theirs), ParentWords(m_base, node.base));
    }

    static std::string ParentWords(const TaggedProject& project, std::size_t place)
    {
        const std::size_t parent = project.ParentOf(place);
        return parent == kNoNode ? "none" : NamedNode(*project.At(parent));
    }

    // Step 3.

    /// Ours alone has no loop, and nor has theirs: a loop mixes links of both, and at least one
    /// of them is theirs' new parent for a node that ours had under another. Each loop found
    /// gives those back their parent in ours, until none is left.
    void CutLoops()
    {
        enum : unsigned char
        {
            kUnseen,
            kOnPath,
            kDone
        };
        for (bool cut = true; cut;)
        {
            cut = false;
            std::vector<unsigned char> state(m_nodes.size(), kUnseen);
            std::vector<std::size_t> path;
            for (std::size_t start = 0; start < m_nodes.size(); ++start)
            {
                path.clear();
                std::size_t at = start;
                while (at != kNoNode && state[at] == kUnseen)
                {
                    state[at] = kOnPath;
                    path.push_back(at);
                    at = m_nodes[at].parent;
                }
                if (at != kNoNode && state[at] == kOnPath)
                    cut = GiveBackLoop(path, at) || cut;
                for (const std::size_t node : path)
                    state[node] = kDone;
            }
        }
    }

    /// `path` ends in a loop that starts at `entry`; breaks it and returns true.
    bool GiveBackLoop(const std::vector<std::size_t>& path, std::size_t entry)
    {
        const auto first = std::find(path.begin(), path.end(), entry);
        bool cut = false;
        for (auto it = first; it != path.end(); ++it)
        {
            MergedNode& node = m_nodes[*it];
            if (!node.parentFromTheirs)
                continue;
            AddConflict(*it, ParentConflict(node) + ": together they make a loop");
            node.parent = ResultParent(ParentTag(m_ours, node.ours));
            node.parentFromTheirs = false;
            cut = true;
        }
        if (!cut) // cannot happen (see CutLoops); a loop must not survive all the same
            m_nodes[entry].parent = kNoNode;
        return true;
    }

    // Step 4.

    /// Two roots where each side set another one: ours' root flags throughout.
    void MergeRoots()
    {
        std::size_t heads = 0;
        bool likeOurs = true;
        bool likeTheirs = true;
        std::size_t oursNew = kNoNode;
        std::size_t theirsNew = kNoNode;
        for (std::size_t r = 0; r < m_nodes.size(); ++r)
        {
            const MergedNode& node = m_nodes[r];
            const bool ours = node.ours != kNoNode && m_ours.At(node.ours)->IsHead();
            const bool theirs = node.theirs != kNoNode && m_theirs.At(node.theirs)->IsHead();
            const bool base = node.base != kNoNode && m_base.At(node.base)->IsHead();
            heads += node.isHead ? 1 : 0;
            likeOurs = likeOurs && node.isHead == ours;
            likeTheirs = likeTheirs && node.isHead == theirs;
            if (ours && !base && oursNew == kNoNode)
                oursNew = r;
            if (theirs && !base && theirsNew == kNoNode)
                theirsNew = r;
        }
        if (heads < 2 || likeOurs || likeTheirs)
            return;
        for (MergedNode& node : m_nodes)
            node.isHead = node.ours != kNoNode && m_ours.At(node.ours)->IsHead();
        const auto named = [&](std::size_t r)
        { return r == kNoNode ? std::string("none") : NamedNode(Shown(m_nodes[r])); };
        AddConflict(oursNew,
                    "conflict: root: ours " + named(oursNew) + ", theirs " + named(theirsNew));
    }

    // Step 5.

    /// The node's children in one version, as places in the result, those the result holds
    /// under it.
    std::vector<std::size_t> ResultChildren(const TaggedProject& project,
                                            const std::vector<std::size_t>& resultOf,
                                            std::size_t place, std::size_t parent) const
    {
        std::vector<std::size_t> children;
        if (place == kNoNode)
            return children;
        for (const std::size_t child : project.ChildrenOf(place))
        {
            const std::size_t r = resultOf[child];
            if (r != kNoNode && m_nodes[r].parent == parent)
                children.push_back(r);
        }
        return children;
    }

    enum : unsigned char
    {
        kInBase = 1,
        kInOurs = 2,
        kInTheirs = 4,
        kKept = kInBase | kInOurs | kInTheirs,
        kPlaced = 8,
    };

    /// The children under `r` in the result: those under it on all three sides, in the order
    /// the side that reordered them gave, and each side's others after the kept child they
    /// follow on that side, ours before theirs. `flags` is all zero for every node, and is
    /// left so.
    std::vector<std::size_t> MergeChildren(std::size_t r, std::vector<unsigned char>& flags,
                                           std::vector<std::size_t>& keptPlace)
    {
        const MergedNode& node = m_nodes[r];
        const std::vector<std::size_t> base = ResultChildren(m_base, m_resultOfBase, node.base, r);
        const std::vector<std::size_t> ours = ResultChildren(m_ours, m_resultOfOurs, node.ours, r);
        const std::vector<std::size_t> theirs =
            ResultChildren(m_theirs, m_resultOfTheirs, node.theirs, r);
        if (base.empty() && theirs.empty())
            return ours;
        if (base.empty() && ours.empty())
            return theirs;
        for (const std::size_t c : base)
            flags[c] |= kInBase;
        for (const std::size_t c : ours)
            flags[c] |= kInOurs;
        for (const std::size_t c : theirs)
            flags[c] |= kInTheirs;
        const auto keptIn = [&](const std::vector<std::size_t>& list)
        {
            std::vector<std::size_t> kept;
            for (const std::size_t c : list)
                if ((flags[c] & kKept) == kKept)
                    kept.push_back(c);
            return kept;
        };
        const std::vector<std::size_t> keptBase = keptIn(base);
        const std::vector<std::size_t> keptOurs = keptIn(ours);
        const std::vector<std::size_t> keptTheirs = keptIn(theirs);
        const Source source = Choose(keptBase, keptOurs, keptTheirs);
        const std::vector<std::size_t>& kept = source == Source::Theirs ? keptTheirs : keptOurs;
        if (source == Source::Conflict)
            AddConflict(r, Named(node) + " children order: ours " + TagListWords(Tags(keptOurs)) +
                               "; theirs " + TagListWords(Tags(keptTheirs)) + "; base " +
                               TagListWords(Tags(keptBase)));
        for (std::size_t i = 0; i < kept.size(); ++i)
            keptPlace[kept[i]] = i;

        // The others by the gap they go into: gap i is before the i-th kept child, the last
        // one after them all, so that a child appended on one side stays last. A counting sort
        // keeps each side's order within a gap.
        const std::size_t gaps = kept.size() + 1;
        std::vector<std::size_t> counts(2 * gaps + 1, 0);
        std::vector<std::pair<std::size_t, std::size_t>> inserted; // (bucket, child)
        std::vector<std::size_t> gapOf;
        const auto gather = [&](const std::vector<std::size_t>& list, std::size_t side)
        {
            gapOf.resize(list.size());
            std::size_t gap = kept.size();
            for (std::size_t i = list.size(); i-- > 0;)
            {
                if ((flags[list[i]] & kKept) == kKept)
                    gap = keptPlace[list[i]];
                gapOf[i] = gap;
            }
            for (std::size_t i = 0; i < list.size(); ++i)
            {
                const std::size_t c = list[i];
                if ((flags[c] & kKept) != kKept && (flags[c] & kPlaced) == 0)
                {
                    flags[c] |= kPlaced;
                    inserted.emplace_back(2 * gapOf[i] + side, c);
                    ++counts[2 * gapOf[i] + side + 1];
                }
            }
        };
        gather(ours, 0);
        gather(theirs, 1);
        for (std::size_t i = 1; i < counts.size(); ++i)
            counts[i] += counts[i - 1];
        std::vector<std::size_t> sorted(inserted.size());
        for (const auto& [bucket, child] : inserted)
            sorted[counts[bucket]++] = child;
        // counts[b] is now where bucket b ends.
        std::vector<std::size_t> children;
        children.reserve(kept.size() + sorted.size());
        std::size_t next = 0;
        for (std::size_t gap = 0; gap < gaps; ++gap)
        {
            for (; next < counts[2 * gap + 1]; ++next)
                children.push_back(sorted[next]);
            if (gap < kept.size())
                children.push_back(kept[gap]);
        }
        for (const std::vector<std::size_t>* list : {&base, &ours, &theirs})
            for (const std::size_t c : *list)
                flags[c] = 0;
        return children;
    }

    std::vector<std::uint32_t> Tags(const std::vector<std::size_t>& places) const
    {
        std::vector<std::uint32_t> tags;
        tags.reserve(places.size());
        for (const std::size_t r : places)
            tags.push_back(m_nodes[r].tag);
        return tags;
    }

    // Step 6.

    void Build(NodeGraph& merged)
    {
        merged.ReserveNodes(m_nodes.size());
        for (const MergedNode& node : m_nodes)
        {
            Node* made = merged.CreateNode(node.typeFrom->NodeType());
            made->SetNodeText(node.textFrom->NodeText());
            made->SetPosition(node.position);
            TakeMergedSize(*made, *node.extentFrom);
            made->SetHead(node.isHead);
            made->Tag = node.tag;
        }
        std::vector<unsigned char> flags(m_nodes.size(), 0);
        std::vector<std::size_t> keptPlace(m_nodes.size(), 0);
        std::vector<std::size_t> childCounts(m_nodes.size(), 0);
        for (const MergedNode& node : m_nodes)
            if (node.parent != kNoNode)
                ++childCounts[node.parent];
        for (std::size_t r = 0; r < m_nodes.size(); ++r)
        {
            if (childCounts[r] == 0)
                continue;
            Node& parent = *merged.Nodes[r];
            for (const std::size_t child : MergeChildren(r, flags, keptPlace))
                parent.AddChild(merged.Nodes[child].get());
        }
        merged.TagCount = m_tagCount;
        merged.TagsChanged();
    }

    /// The node as messages name it: as the base had it, or as the side that added it.
    const Node& Shown(const MergedNode& node) const
    {
        return node.base != kNoNode   ? *m_base.At(node.base)
               : node.ours != kNoNode ? *m_ours.At(node.ours)
                                      : *m_theirs.At(node.theirs);
    }

    std::string Named(const MergedNode& node) const
    {
        return "conflict: " + NamedNode(Shown(node));
    }

    void AddConflict(std::size_t place, std::string message)
    {
        m_outcome.conflicts.push_back({place, std::move(message)});
    }

    const TaggedProject& m_base;
    const TaggedProject& m_ours;
    const TaggedProject& m_theirs;
    std::uint32_t m_tagCount;
    std::vector<std::uint32_t> m_theirsTags; ///< theirs' tags as the result numbers them
    std::vector<bool> m_shared;              ///< theirs' nodes that ours added alike
    std::vector<MergedNode> m_nodes;
    std::vector<std::size_t> m_resultOfBase; ///< each version's places in the result
    std::vector<std::size_t> m_resultOfOurs;
    std::vector<std::size_t> m_resultOfTheirs;
    std::unordered_map<std::uint32_t, std::size_t> m_resultByTag;
    MergeOutcome m_outcome;
};
} // namespace

MergeOutcome MergeProjects(const MergeSide& base, const MergeSide& ours, const MergeSide& theirs,
                           NodeGraph& merged)
{
    return Merger(base, ours, theirs).Run(merged);
}
