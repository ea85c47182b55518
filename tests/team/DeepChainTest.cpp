// A chain far deeper than the call stack could follow node by node: outlining, comparing and
// merging it walk with lists of their own.
#include "model/Node.h"
#include "team/ProjectDiff.h"
#include "team/ProjectMerge.h"
#include "team/ProjectOutline.h"
#include "team/TaggedProject.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
/// With 8 MiB of stack, a walk that recursed once a node would overflow long before.
constexpr std::uint32_t kDepth = 300000;

void MakeChain(NodeGraph& graph, const std::string& lastLabel)
{
    graph.ReserveNodes(kDepth);
    Node* above = nullptr;
    for (std::uint32_t i = 0; i < kDepth; ++i)
    {
        Node* node = graph.CreateNode(i + 1 == kDepth ? "Action" : "Sequence");
        if (above != nullptr)
            above->AddChild(node);
        else
            node->IsHead = true;
        above = node;
    }
    above->NodeText = lastLabel;
}

TEST(DeepChain, IsOutlinedComparedAndMerged)
{
    NodeGraph base;
    NodeGraph ours;
    NodeGraph theirs;
    MakeChain(base, "end");
    MakeChain(ours, "ours");
    MakeChain(theirs, "end");
    theirs.Nodes[1]->Position = {5, 5};

    std::ostringstream outline;
    WriteOutline(outline, ours);
    const std::string text = outline.str();
    // Indented 64 levels at most, so that the outline grows with the chain's length alone.
    const std::string last = std::string(128, ' ') + "[" + std::to_string(kDepth - 1) +
                             "] Action \"ours\" #" + std::to_string(kDepth - 1) + "\n";
    EXPECT_LT(text.size(), std::size_t{kDepth} * 160);
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);

    const TaggedProject baseNodes(base);
    const TaggedProject oursNodes(ours);
    const TaggedProject theirsNodes(theirs);
    const ProjectDiff diff = DiffProjects(baseNodes, oursNodes, false);
    ASSERT_EQ(diff.changes.size(), 1u);
    EXPECT_EQ(diff.changes[0].place, kDepth - 1);

    NodeGraph merged;
    const MergeOutcome outcome =
        MergeProjects({baseNodes, kDepth}, {oursNodes, kDepth}, {theirsNodes, kDepth}, merged);
    EXPECT_TRUE(outcome.conflicts.empty());
    ASSERT_EQ(merged.Nodes.size(), std::size_t{kDepth});
    EXPECT_EQ(merged.Nodes.back()->NodeText, "ours");
    EXPECT_EQ(merged.Nodes.back()->Parent, merged.Nodes[kDepth - 2].get());
    EXPECT_EQ(merged.Nodes[1]->Position, wxPoint(5, 5));
}
} // namespace
