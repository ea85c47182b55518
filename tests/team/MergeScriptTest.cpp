// Edit scripts made at random and applied to one base from two sides, each side editing only
// nodes of its own: the merge is clean and equals both scripts applied one after the other,
// whichever side is ours. A side merged with itself or with the base gives that side; and a
// pair of edits of one node that disagree is reported.
#include "TeamTestSupport.h"

#include "model/Node.h"
#include "team/ProjectMerge.h"
#include "team/TaggedProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
// Owners are drawn as 0, 1 or 2 and scripts are made for sides 0 and 1, so a node owned by 2 is
// left alone by both.
constexpr int kNobody = 2; ///< the owner of nodes neither script touches

// A merge boiled down to text, so that two results can be compared with a plain string comparison
// that also prints readably on failure.
struct Outcome
{
    std::string project;
    std::vector<std::string> conflicts;
};

// Loads each project into a graph of its own and merges into a fourth, empty one. Each side's
// tagCount goes along with its nodes, so a project built by hand must have it set correctly.
Outcome Merge(const TestProject& base, const TestProject& ours, const TestProject& theirs)
{
    NodeGraph graphs[3];
    LoadTestProject(base, graphs[0]);
    LoadTestProject(ours, graphs[1]);
    LoadTestProject(theirs, graphs[2]);
    const TaggedProject baseNodes(graphs[0]);
    const TaggedProject oursNodes(graphs[1]);
    const TaggedProject theirsNodes(graphs[2]);
    NodeGraph merged;
    const MergeOutcome outcome =
        MergeProjects({baseNodes, base.tagCount}, {oursNodes, ours.tagCount},
                      {theirsNodes, theirs.tagCount}, merged);
    Outcome result{Describe(merged), {}};
    for (const MergeConflict& conflict : outcome.conflicts)
        result.conflicts.push_back(conflict.message);
    return result;
}

// Whatever is not an Action may take children. Retype edits pick among branches and give branch
// types, so a node with children never turns into an Action.
bool IsBranch(const TestNode& node) { return node.type != "Action"; }

// MakeScript casts a number below 7 to this type. A new enumerator needs that 7 raised and a case
// in both switches.
enum class Op
{
    Relabel,
    Retype,
    Move,
    Add,
    RemoveLeaf,
    RelinkLeaf,
    Reverse,
};

/// A node an edit is about: a tag of the base, or the n-th node the script added.
struct Ref
{
    // When set, value is an index into the list of tags the script's own Add edits got, not a tag.
    // The first node added is {true, 0}.
    bool added = false;
    std::uint32_t value = 0;
};

// One shape for all operations: text is the new label for Relabel and the node type for Retype and
// Add, and x and y matter to Move alone. A ref the operation does not use keeps its default.
struct Edit
{
    Op op;
    Ref node;
    Ref other; ///< the new parent for Add and RelinkLeaf
    std::string text;
    int x = 0;
    int y = 0;
};

/// A script and what it gives when applied, with the tags its added nodes got there.
class Script
{
public:
    std::vector<Edit> edits;

    /// Applies the edits to `project`; nodes added get tags from `firstTag` on.
    TestProject Apply(TestProject project, std::uint32_t firstTag) const
    {
        // Tags of the added nodes in the order of their Add edits. It starts empty on each call,
        // so a ref to an added node resolves only if its Add comes earlier in the same script.
        std::vector<std::uint32_t> added;
        project.tagCount = std::max(project.tagCount, firstTag);
        // The count is set to firstTag so that Add numbers from there, and raised again at the end
        // so that it never drops. With a project at 43, firstTag 40 and no Add edits, it goes to
        // 40 and comes back to 43.
        const std::uint32_t keptCount = project.tagCount;
        project.tagCount = firstTag;
        const auto tag = [&](const Ref& ref) { return ref.added ? added[ref.value] : ref.value; };
        for (const Edit& edit : edits)
            switch (edit.op)
            {
            case Op::Relabel:
                project = project.Relabel(tag(edit.node), edit.text);
                break;
            case Op::Retype:
                project = project.Retype(tag(edit.node), edit.text);
                break;
            case Op::Move:
                project = project.Move(tag(edit.node), edit.x, edit.y);
                break;
            case Op::Add:
                // Noted before the call, because Add gives the new node the current tagCount. The
                // label then uses the grown list, so the first added node is "new 1".
                added.push_back(project.tagCount);
                project =
                    project.Add(edit.text, "new " + std::to_string(added.size()), tag(edit.other));
                break;
            case Op::RemoveLeaf:
                project = project.Remove(tag(edit.node));
                break;
            case Op::RelinkLeaf:
                project = project.Relink(tag(edit.node), tag(edit.other));
                break;
            case Op::Reverse:
            {
                // Reads the children as the earlier edits left them, so the outcome depends on
                // where the edit stands in the script.
                std::vector<std::uint32_t> children = project.ChildrenOf(tag(edit.node));
                std::reverse(children.begin(), children.end());
                project = project.Reorder(tag(edit.node), children);
                break;
            }
            }
        project.tagCount = std::max(project.tagCount, keptCount);
        return project;
    }
};

/// A random tree, and a random owner (0, 1 or nobody) for each node.
struct Scenario
{
    TestProject base;
    std::vector<int> owners; ///< by tag
};

Scenario MakeScenario(std::mt19937& random, int nodes)
{
    Scenario scenario;
    // The root is a branch with tag 0, which guarantees every later node at least one possible
    // parent.
    scenario.base = scenario.base.Add("Selector", "root", kNoParentTag).MakeRoot(0);
    for (int i = 1; i < nodes; ++i)
    {
        // Collected anew each round, since the Sequence added in the last round may now be a
        // parent too. The root keeps the list from being empty, so the modulo below never divides
        // by zero.
        std::vector<std::uint32_t> branches;
        for (const TestNode& node : scenario.base.nodes)
            if (IsBranch(node))
                branches.push_back(node.tag);
        const std::uint32_t parent = branches[random() % branches.size()];
        const bool leaf = random() % 2 == 0;
        scenario.base =
            scenario.base.Add(leaf ? "Action" : "Sequence", "n" + std::to_string(i), parent);
        // The loop index serves as the tag: the root took 0, so the i-th node added after it has
        // tag i.
        scenario.base =
            scenario.base.Move(static_cast<std::uint32_t>(i), static_cast<int>(random() % 1000),
                               static_cast<int>(random() % 1000));
    }
    for (int i = 0; i < nodes; ++i)
        scenario.owners.push_back(static_cast<int>(random() % 3));
    return scenario;
}

/// A script of `length` edits by `side`, on the nodes it owns and those it adds.
Script MakeScript(std::mt19937& random, const Scenario& scenario, int side, int length)
{
    Script script;
    TestProject project = scenario.base;
    std::vector<Ref> own; // nodes of this side still there
    for (const TestNode& node : scenario.base.nodes)
        if (scenario.owners[node.tag] == side)
            own.push_back({false, node.tag});
    std::vector<std::uint32_t> added;
    const auto tagOf = [&](const Ref& ref) { return ref.added ? added[ref.value] : ref.value; };
    // Returns a pointer into `own`, or null when nothing fits, in which case no random number is
    // drawn. It looks up each node of `own` in `project`, so removed nodes must have left `own` by
    // then.
    const auto pick = [&](auto&& fits) -> const Ref*
    {
        std::vector<const Ref*> fitting;
        for (const Ref& ref : own)
            if (fits(project.At(tagOf(ref))))
                fitting.push_back(&ref);
        return fitting.empty() ? nullptr : fitting[random() % fitting.size()];
    };
    const auto any = [](const TestNode&) { return true; };
    const auto branch = [](const TestNode& node) { return IsBranch(node); };
    for (int i = 0; i < length; ++i)
    {
        Edit edit{static_cast<Op>(random() % 7), {}, {}, {}, 0, 0};
        const Ref* node = nullptr;
        const Ref* other = nullptr;
        switch (edit.op)
        {
        case Op::Relabel:
            node = pick(any);
            // Side and turn make the label unique: side 1 in turn 4 writes "s1e4", which no other
            // edit of either side writes.
            edit.text = "s" + std::to_string(side) + "e" + std::to_string(i);
            break;
        case Op::Retype:
            node = pick(branch);
            edit.text = random() % 2 == 0 ? "RandomSequence" : "Selector";
            break;
        case Op::Move:
            node = pick(any);
            edit.x = static_cast<int>(random() % 1000);
            edit.y = -static_cast<int>(random() % 1000);
            break;
        case Op::Add:
            // The parent comes from this side's own nodes, so neither side adds or links anything
            // under a node that the other may remove.
            other = pick(branch);
            edit.text = random() % 2 == 0 ? "Action" : "Sequence";
            break;
        case Op::RemoveLeaf:
        case Op::RelinkLeaf:
        {
            // The leaf's present parent may belong to the other side, which may be reversing its
            // children at the same time: the sides share no edited node, but they can touch the
            // same child list.
            node =
                pick([&](const TestNode& candidate)
                     { return project.ChildrenOf(candidate.tag).empty() && candidate.tag != 0; });
            other = pick(branch);
            // A Sequence without children counts as a leaf and as a branch, so both picks can be
            // the same node, and linking it under itself would make a loop. No deeper loop is
            // possible, as a leaf has no descendants to be linked under.
            if (node != nullptr && other != nullptr && tagOf(*node) == tagOf(*other))
                node = nullptr;
            // A node the script added stays: the merge numbers only the added nodes that
            // remain, which a replay of the script would not.
            if (edit.op == Op::RemoveLeaf && node != nullptr && node->added)
                node = nullptr;
            break;
        }
        case Op::Reverse:
            node = pick(branch);
            break;
        }
        const bool needsNode = edit.op != Op::Add;
        const bool needsOther = edit.op == Op::Add || edit.op == Op::RelinkLeaf;
        if ((needsNode && node == nullptr) || (needsOther && other == nullptr))
            continue;
        // The refs are copied out here because `node` and `other` point into `own`, whose elements
        // may move when it grows or shrinks below.
        if (node != nullptr)
            edit.node = *node;
        if (other != nullptr)
            edit.other = *other;
        // Applied again from the base, with this script's added nodes numbered as they come.
        Script replay;
        // The whole script is replayed rather than the one edit applied to `project`, because
        // Apply begins with an empty list of added tags and a ref to an earlier added node would
        // have nothing to index.
        replay.edits = script.edits;
        replay.edits.push_back(edit);
        project = replay.Apply(scenario.base, scenario.base.tagCount);
        script.edits.push_back(edit);
        if (edit.op == Op::Add)
        {
            // The node just added is the last in the list. Its ref holds its position among the
            // additions, so the third one is {true, 2}.
            added.push_back(project.nodes.back().tag);
            own.push_back({true, static_cast<std::uint32_t>(added.size() - 1)});
        }
        if (edit.op == Op::RemoveLeaf)
        {
            // Without this a later turn would look up a node that is gone. The ref is compared by
            // tag, through the copy in the edit.
            const std::uint32_t gone = tagOf(edit.node);
            own.erase(std::find_if(own.begin(), own.end(),
                                   [&](const Ref& ref) { return tagOf(ref) == gone; }));
        }
    }
    return script;
}

// Goes by tags alone, so a node relabelled, moved or retyped does not count as added.
bool AddsNodes(const TestProject& base, const TestProject& side)
{
    for (const TestNode& node : side.nodes)
        if (std::none_of(base.nodes.begin(), base.nodes.end(),
                         [&](const TestNode& kept) { return kept.tag == node.tag; }))
            return true;
    return false;
}

std::uint32_t LargestTag(const TestProject& project)
{
    std::uint32_t largest = 0;
    for (const TestNode& node : project.nodes)
        largest = std::max(largest, node.tag);
    return largest;
}

/// `second` applied after `first`: its added nodes are numbered on from the largest tag of
/// either side when both sides add nodes, as the merge numbers theirs.
TestProject OneAfterTheOther(const Scenario& scenario, const Script& first, const Script& second)
{
    const TestProject& base = scenario.base;
    const TestProject firstDone = first.Apply(base, base.tagCount);
    // Applied to the base just to learn whether the second script adds nodes and how high their
    // tags reach.
    const TestProject secondAlone = second.Apply(base, base.tagCount);
    std::uint32_t start = base.tagCount;
    // With base tags 0 to 39, three nodes added by the first script (40 to 42) and five by the
    // second (40 to 44), the second's are renumbered from 45. If one side alone adds nodes, they
    // stay numbered from 40.
    if (AddsNodes(base, firstDone) && AddsNodes(base, secondAlone))
        start = std::max({LargestTag(base), LargestTag(firstDone), LargestTag(secondAlone)}) + 1;
    TestProject both = second.Apply(firstDone, start);
    both.tagCount = std::max({both.tagCount, firstDone.tagCount, secondAlone.tagCount});
    return both;
}

class MergeScripts : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(MergeScripts, DisjointEditsMergeCleanlyInEitherOrder)
{
    std::mt19937 random(GetParam());
    const Scenario scenario = MakeScenario(random, 40);
    const Script x = MakeScript(random, scenario, 0, 12);
    const Script y = MakeScript(random, scenario, 1, 12);
    const TestProject xDone = x.Apply(scenario.base, scenario.base.tagCount);
    const TestProject yDone = y.Apply(scenario.base, scenario.base.tagCount);

    // The script of ours goes first in the expected project, since it is the nodes added by theirs
    // that get renumbered. Swapping the sides therefore swaps the order below.
    const Outcome xy = Merge(scenario.base, xDone, yDone);
    EXPECT_EQ(xy.conflicts, std::vector<std::string>());
    EXPECT_EQ(xy.project, Describe(OneAfterTheOther(scenario, x, y)));
    const Outcome yx = Merge(scenario.base, yDone, xDone);
    EXPECT_EQ(yx.conflicts, std::vector<std::string>());
    EXPECT_EQ(yx.project, Describe(OneAfterTheOther(scenario, y, x)));
}

TEST_P(MergeScripts, ASideWithItselfOrTheBaseGivesThatSide)
{
    std::mt19937 random(GetParam());
    const Scenario scenario = MakeScenario(random, 40);
    Script both = MakeScript(random, scenario, 0, 12);
    const Script y = MakeScript(random, scenario, 1, 12);
    // The two scripts can be joined because they edit different nodes: nothing the second one
    // refers to has been removed by the first.
    both.edits.insert(both.edits.end(), y.edits.begin(), y.edits.end());
    // Ours' added nodes are numbered on where theirs' end in one script: renumber the refs.
    const std::size_t xAdds = static_cast<std::size_t>(
        std::count_if(both.edits.begin(), both.edits.end() - static_cast<long>(y.edits.size()),
                      [](const Edit& edit) { return edit.op == Op::Add; }));
    // If the first script adds three nodes, a ref {true, 0} of the second becomes {true, 3}. Refs
    // to base nodes are tags and stay as they are.
    for (auto edit = both.edits.end() - static_cast<long>(y.edits.size()); edit != both.edits.end();
         ++edit)
        for (Ref* ref : {&edit->node, &edit->other})
            if (ref->added)
                ref->value += static_cast<std::uint32_t>(xAdds);
    const TestProject& base = scenario.base;
    const TestProject side = both.Apply(base, base.tagCount);
    const std::string expected = Describe(side);
    // The same edits on both sides must not count as a clash, and a side equal to the base must
    // not undo the other's edits.
    for (const auto& [ours, theirs] :
         {std::pair{&side, &side}, std::pair{&base, &side}, std::pair{&side, &base}})
    {
        const Outcome merged = Merge(base, *ours, *theirs);
        EXPECT_EQ(merged.conflicts, std::vector<std::string>());
        EXPECT_EQ(merged.project, expected);
    }
}

/// Two edits of one node, one a side, that cannot both stand.
struct ClashCase
{
    const char* name;
    const char* word; ///< what the conflict line names
    // Each takes a project and the tag of the clashing node and returns the edited project.
    // Lambdas without captures convert to these pointers.
    TestProject (*ours)(const TestProject&, std::uint32_t);
    TestProject (*theirs)(const TestProject&, std::uint32_t);
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const ClashCase& clash, std::ostream* out) { *out << clash.name; }

// The labels "o" and "t" differ from each other and from the base's "n" labels. Parent links the
// node under the root on one side and under nothing on the other, so it needs a node that is not
// already under the root.
const ClashCase kClashes[] = {
    {"Label", " label: ", [](const TestProject& p, std::uint32_t t) { return p.Relabel(t, "o"); },
     [](const TestProject& p, std::uint32_t t) { return p.Relabel(t, "t"); }},
    {"Position",
     " position: ", [](const TestProject& p, std::uint32_t t) { return p.Move(t, 1, 2); },
     [](const TestProject& p, std::uint32_t t) { return p.Move(t, 3, 4); }},
    {"Parent", " parent: ", [](const TestProject& p, std::uint32_t t) { return p.Relink(t, 0); },
     [](const TestProject& p, std::uint32_t t) { return p.Relink(t, kNoParentTag); }},
    {"RemovedChanged", " removed by ours, changed by theirs",
     [](const TestProject& p, std::uint32_t t) { return p.Remove(t); },
     [](const TestProject& p, std::uint32_t t) { return p.Relabel(t, "t"); }},
    {"ChangedRemoved", " removed by theirs, changed by ours",
     [](const TestProject& p, std::uint32_t t) { return p.Move(t, 9, 9); },
     [](const TestProject& p, std::uint32_t t) { return p.Remove(t); }},
};

class MergeClashes : public ::testing::TestWithParam<std::tuple<ClashCase, unsigned>>
{
};

TEST_P(MergeClashes, AClashAmongDisjointEditsIsReportedAlone)
{
    const auto& [clash, seed] = GetParam();
    std::mt19937 random(seed);
    const Scenario scenario = MakeScenario(random, 40);
    // A leaf neither script touches, linked under another parent than the root.
    std::uint32_t target = 0;
    // The last fitting node wins. No script links anything under a node it does not own, so the
    // target still has no children when a case removes it.
    for (const TestNode& node : scenario.base.nodes)
        if (scenario.owners[node.tag] == kNobody && node.parent > 0 &&
            scenario.base.ChildrenOf(node.tag).empty())
            target = node.tag;
    // Zero can stand for "none found" because the root is never a leaf: node 1 is added when the
    // root is the sole branch.
    if (target == 0)
        GTEST_SKIP() << "no untouched leaf in this tree";
    const Script x = MakeScript(random, scenario, 0, 12);
    const Script y = MakeScript(random, scenario, 1, 12);
    const TestProject& base = scenario.base;
    // The clashing edit goes on top of the finished script, so the merge has to pick it out among
    // edits that agree.
    const TestProject ours = clash.ours(x.Apply(base, base.tagCount), target);
    const TestProject theirs = clash.theirs(y.Apply(base, base.tagCount), target);
    const Outcome merged = Merge(base, ours, theirs);
    // Stops the test on failure, since the lines below read the first conflict.
    ASSERT_EQ(merged.conflicts.size(), 1u);
    // The space after the number keeps node 1 from matching a message about node 12.
    EXPECT_NE(merged.conflicts[0].find("node " + std::to_string(target) + " "), std::string::npos)
        << merged.conflicts[0];
    EXPECT_NE(merged.conflicts[0].find(clash.word), std::string::npos) << merged.conflicts[0];
}

// Range leaves out its end, so the seeds are 1 to 40.
INSTANTIATE_TEST_SUITE_P(Seeds, MergeScripts, ::testing::Range(1u, 41u));
// Five clashes with seeds 1 to 8 each make 40 tests, some of which may skip for want of a target.
INSTANTIATE_TEST_SUITE_P(Seeds, MergeClashes,
                         ::testing::Combine(::testing::ValuesIn(kClashes),
                                            ::testing::Range(1u, 9u)));
} // namespace
