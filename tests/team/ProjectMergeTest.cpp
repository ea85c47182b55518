// The three-way merge by tag: a table of cases, one a row, each with the project it must give
// and the conflicts it must name; then edit scripts made at random on two sides of one base.
#include "TeamTestSupport.h"

#include "model/Node.h"
#include "team/ProjectMerge.h"
#include "team/TaggedProject.h"

#include <gtest/gtest.h>

namespace
{
/// Root Selector 0 over A (1), B (2), S (3, over C 4) and T (5, over D 6).
TestProject Base()
{
    // Tags come from the order of the Add calls, so A is 1 and D is 6, and the next node added to
    // this base gets 7. The rows name nodes by these literal tags and spell their labels out in
    // the conflict texts, so an Add put in or moved here changes what the rows mean.
    TestProject base;
    base.tagCount = 0;
    base = base.Add("Selector", "Root", kNoParentTag).MakeRoot(0);
    base = base.Add("Action", "A", 0).Add("Action", "B", 0).Add("Sequence", "S", 0);
    base = base.Add("Action", "C", 3).Add("Sequence", "T", 0).Add("Action", "D", 5);
    return base;
}

// What one merge gave, in a form that EXPECT_EQ compares and prints as text, so a failing row
// shows the differing graph line or message.
struct Merged
{
    std::string project; ///< Describe of the merged graph
    /// "at TAG: MESSAGE", the tag of the merged node it points at ("at -" for none).
    std::vector<std::string> conflicts;
};

// Runs the merge on graphs loaded from project text, so that its inputs pass through the loader as
// a project file would. A load that fails is recorded in LoadTestProject and does not stop this
// function.
Merged Merge(const TestProject& base, const TestProject& ours, const TestProject& theirs)
{
    NodeGraph baseGraph;
    NodeGraph oursGraph;
    NodeGraph theirsGraph;
    LoadTestProject(base, baseGraph);
    LoadTestProject(ours, oursGraph);
    LoadTestProject(theirs, theirsGraph);
    const TaggedProject baseNodes(baseGraph);
    const TaggedProject oursNodes(oursGraph);
    const TaggedProject theirsNodes(theirsGraph);
    NodeGraph merged;
    // The tag counts go in beside the nodes and are taken from the tables, not from the loaded
    // graphs. They decide where theirs' new nodes are numbered: with counts of 8 and 9, the first
    // renumbered node becomes 9.
    const MergeOutcome outcome =
        MergeProjects({baseNodes, base.tagCount}, {oursNodes, ours.tagCount},
                      {theirsNodes, theirs.tagCount}, merged);
    // No row comes near the end of the tag range, so running out would be an error in the merge
    // itself.
    EXPECT_FALSE(outcome.tagsRanOut);
    Merged result{Describe(merged), {}};
    // A conflict's place is an index into the merged Nodes, which depends on node order, so it is
    // turned into a tag that a row can state. kNoNode is tested before the indexing: a node that
    // ours removed has no place in the merged graph, and its conflict reads "at -".
    for (const MergeConflict& conflict : outcome.conflicts)
        result.conflicts.push_back("at " +
                                   (conflict.place == kNoNode
                                        ? std::string("-")
                                        : std::to_string(merged.Nodes[conflict.place]->Tag)) +
                                   ": " + conflict.message);
    return result;
}

// Sets a size that no single edit would give. Relabel(3, "Guard") makes S 135 wide and Retype(3,
// "Selector") makes it 58 high, yet the merge keeps ours' 135 by 50, so the row must put the
// height back to 50.
TestProject Sized(TestProject project, std::uint32_t tag, int width, int height)
{
    project.At(tag).width = width;
    project.At(tag).height = height;
    return project;
}

// Raises the count so that the next Add skips tags. Where ours ends at 8 and theirs at 9, the
// expected project starts from ours, is set to 9, and its two Adds then give 9 and 10; the final
// count is 11.
TestProject WithTagCount(TestProject project, std::uint32_t tagCount)
{
    project.tagCount = tagCount;
    return project;
}

// One row: both sides are edits of Base(), and the expected project is built by the same edits.
// Conflicts are compared as a whole vector, so their order counts too, and an empty one demands a
// merge without conflicts.
struct MergeCase
{
    const char* name;
    TestProject ours;
    TestProject theirs;
    TestProject expected;
    std::vector<std::string> conflicts;
};

// gtest finds this by argument-dependent lookup and prints the name for a failing row; without it
// the parameter would be shown as raw bytes.
void PrintTo(const MergeCase& mergeCase, std::ostream* out) { *out << mergeCase.name; }

/// The same project with its nodes in another order of Nodes (the merge keeps ours' order and
/// puts theirs' new nodes after it).
TestProject Ordered(TestProject project, const std::vector<std::uint32_t>& tags)
{
    // Only the listed tags are kept, so the list must name each node once. The order keys travel
    // with the nodes, and siblings with distinct keys therefore keep their order whatever the
    // order of Nodes.
    std::vector<TestNode> nodes;
    for (const std::uint32_t tag : tags)
        nodes.push_back(project.At(tag));
    // Assigned after the loop, because At looks the nodes up in the old table until then.
    project.nodes = nodes;
    return project;
}

// Builds the rows while gtest registers the tests, before any of them runs, so a check that fails
// inside an edit here is not reported under the row's name.
std::vector<MergeCase> MergeCases()
{
    // Each edit returns a copy, so b stays the plain base for all rows, and passing b itself means
    // that side changed nothing.
    const TestProject b = Base();
    const std::string root = "node 0 (Selector \"Root\")";
    // Columns are name, ours, theirs, expected, conflicts. In the conflict rows ours' choice
    // stands and the message tells what theirs wanted. In Loop, each side's relink is sound alone,
    // but S under T together with T under S would close a ring, so T stays under the root. When
    // ours removed a parent to which theirs added a child, the parent stays removed and the child
    // is kept without a parent.
    std::vector<MergeCase> cases{
        {"OursLabel", b.Relabel(1, "X"), b, b.Relabel(1, "X"), {}},
        {"TheirsLabel", b, b.Relabel(1, "Y"), b.Relabel(1, "Y"), {}},
        {"SameLabelOnBoth", b.Relabel(1, "X"), b.Relabel(1, "X"), b.Relabel(1, "X"), {}},
        {"LabelConflict",
         b.Relabel(1, "Strike"),
         b.Relabel(1, "Slash"),
         b.Relabel(1, "Strike"),
         {"at 1: conflict: node 1 (Action \"A\") label: ours \"Strike\", theirs \"Slash\", base "
          "\"A\""}},
        {"TheirsTypeAndLabelBringTheirSize",
         b.Relabel(3, "S"),
         b.Retype(3, "Selector"),
         b.Retype(3, "Selector"),
         {}},
        {"TypeConflict",
         b.Retype(3, "Selector"),
         b.Retype(3, "RandomSequence"),
         b.Retype(3, "Selector"),
         {"at 3: conflict: node 3 (Sequence \"S\") type: ours \"Selector\", theirs "
          "\"RandomSequence\", base \"Sequence\""}},
        // Neither side measured this pair of texts: the size stays ours'.
        {"LabelOnOneSideTypeOnTheOther",
         b.Relabel(3, "Guard"),
         b.Retype(3, "Selector"),
         Sized(b.Relabel(3, "Guard").Retype(3, "Selector"), 3, 135, 50),
         {}},
        {"TheirsPosition", b, b.Move(2, 40, 60), b.Move(2, 40, 60), {}},
        {"PositionConflict",
         b.Move(2, 40, 60),
         b.Move(2, -5, 7),
         b.Move(2, 40, 60),
         {"at 2: conflict: node 2 (Action \"B\") position: ours (40, 60), theirs (-5, 7), base "
          "(0, 0)"}},
        {"TheirsParent", b, b.Relink(4, 0), b.Relink(4, 0), {}},
        {"SameParentOnBoth", b.Relink(4, 5), b.Relink(4, 5), b.Relink(4, 5), {}},
        {"TwoParents",
         b.Relink(4, 0),
         b.Relink(4, 5),
         b.Relink(4, 0),
         {"at 4: conflict: node 4 (Action \"C\") parent: ours " + root +
          ", theirs node 5 (Sequence \"T\"), base node 3 (Sequence \"S\")"}},
        {"Loop",
         b.Relink(3, 5),
         b.Relink(5, 3),
         b.Relink(3, 5),
         {"at 5: conflict: node 5 (Sequence \"T\") parent: ours " + root +
          ", theirs node 3 (Sequence \"S\"), base " + root + ": together they make a loop"}},
        {"TheirsRoot", b, b.MakeRoot(3), b.MakeRoot(3), {}},
        {"TwoRoots",
         b.MakeRoot(3),
         b.MakeRoot(5),
         b.MakeRoot(3),
         {"at 3: conflict: root: ours node 3 (Sequence \"S\"), theirs node 5 (Sequence \"T\")"}},
        {"OursRemoves", b.Remove(2), b, b.Remove(2), {}},
        {"TheirsRemovesAParent", b, b.Remove(3), b.Remove(3), {}},
        {"RemovedOnBoth", b.Remove(6), b.Remove(6), b.Remove(6), {}},
        {"RemovedByOursChangedByTheirs",
         b.Remove(2),
         b.Relabel(2, "Y"),
         b.Remove(2),
         {"at -: conflict: node 2 (Action \"B\") removed by ours, changed by theirs"}},
        {"RemovedByTheirsChangedByOurs",
         b.Relabel(2, "X"),
         b.Remove(2),
         b.Relabel(2, "X"),
         {"at 2: conflict: node 2 (Action \"B\") removed by theirs, changed by ours"}},
        {"RemovedByOursGainedAChildOnTheirs",
         b.Remove(3),
         b.Add("Action", "E", 3),
         b.Remove(3).Add("Action", "E", kNoParentTag),
         {"at -: conflict: node 3 (Sequence \"S\") removed by ours, changed by theirs"}},
        {"TheirsAddsAlone", b, b.Add("Action", "E", 3), b.Add("Action", "E", 3), {}},
        // Both append to one parent: both land, ours first; theirs' node takes tag 8.
        {"BothAppendToOneParent",
         b.Add("Action", "Ours", 0),
         b.Add("Action", "Theirs", 0),
         b.Add("Action", "Ours", 0).Add("Action", "Theirs", 0),
         {}},
        {"BothInsertAtTheFront",
         b.Add("Action", "Ours", 0).ToFront(7),
         b.Add("Action", "Theirs", 0).ToFront(7),
         b.Add("Action", "Ours", 0).Add("Action", "Theirs", 0).Reorder(0, {7, 8, 1, 2, 3, 5}),
         {}},
        {"InsertsInDifferentGaps",
         b.Add("Action", "Ours", 0).Reorder(0, {1, 7, 2, 3, 5}),
         b.Add("Action", "Theirs", 0).Reorder(0, {1, 2, 7, 3, 5}),
         b.Add("Action", "Ours", 0).Add("Action", "Theirs", 0).Reorder(0, {1, 7, 2, 8, 3, 5}),
         {}},
        // Theirs' subtree is renumbered above every tag, its links following.
        // Theirs' own tags go up to 8: its new nodes become 9 and 10.
        {"BothAddTheirsSubtreeRenumbered",
         b.Add("Action", "Ours", 5),
         b.Add("Sequence", "New", 0).Add("Action", "Under", 7),
         WithTagCount(b.Add("Action", "Ours", 5), 9)
             .Add("Sequence", "New", 0)
             .Add("Action", "Under", 9),
         {}},
        {"AddedAlikeOnBothIsOneNode",
         b.Add("Action", "E", 3),
         b.Add("Action", "E", 3),
         b.Add("Action", "E", 3),
         {}},
        {"OursReordersTheirsAppends",
         b.Reorder(0, {5, 3, 2, 1}),
         b.Add("Action", "E", 0),
         b.Add("Action", "E", 0).Reorder(0, {5, 3, 2, 1, 7}),
         {}},
        {"TheirsReordersOursRemoves",
         b.Remove(2),
         b.Reorder(0, {5, 3, 2, 1}),
         b.Remove(2).Reorder(0, {5, 3, 1}),
         {}},
        {"SameReorderOnBoth",
         b.Reorder(0, {2, 1, 3, 5}),
         b.Reorder(0, {2, 1, 3, 5}),
         b.Reorder(0, {2, 1, 3, 5}),
         {}},
        {"ReorderConflict",
         b.Reorder(0, {2, 1, 3, 5}),
         b.Reorder(0, {1, 2, 5, 3}),
         b.Reorder(0, {2, 1, 3, 5}),
         {"at 0: conflict: " + root +
          " children order: ours 2, 1, 3, 5; theirs 1, 2, 5, 3; base 1, 2, 3, 5"}},
    };
    // Theirs' new node comes after ours' nodes in Nodes whatever its place among siblings.
    cases.push_back({"OursOrderOfNodesKept",
                     Ordered(b, {6, 5, 4, 3, 2, 1, 0}),
                     b.Add("Action", "E", 0),
                     Ordered(b.Add("Action", "E", 0), {6, 5, 4, 3, 2, 1, 0, 7}),
                     {}});
    return cases;
}

// Holds no state of its own: each test makes its graphs afresh inside Merge.
class ThreeWayMerge : public ::testing::TestWithParam<MergeCase>
{
};

// Base() is built again here and must equal the b that the rows were edited from, since the merge
// tells a change from an untouched value by comparing each side with it.
TEST_P(ThreeWayMerge, GivesTheProjectAndNamesTheConflicts)
{
    const MergeCase& mergeCase = GetParam();
    const Merged merged = Merge(Base(), mergeCase.ours, mergeCase.theirs);
    // The expected table is loaded and described just like the merged graph, so whatever the
    // loader does to a node touches both texts alike. The text also covers TagCount, sizes and the
    // order of nodes and children. These are EXPECTs, so a wrong project does not hide wrong
    // conflicts.
    EXPECT_EQ(merged.project, Describe(mergeCase.expected));
    EXPECT_EQ(merged.conflicts, mergeCase.conflicts);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores, or gtest rejects it.
INSTANTIATE_TEST_SUITE_P(Cases, ThreeWayMerge, ::testing::ValuesIn(MergeCases()),
                         [](const auto& test) { return std::string(test.param.name); });
} // namespace
