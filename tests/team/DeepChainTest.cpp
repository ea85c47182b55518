// A chain far deeper than the call stack could follow node by node: outlining, comparing and
// merging it walk with lists of their own.
#include "model/Node.h"
#include "team/ProjectDiff.h"
#include "team/ProjectMerge.h"
#include "team/ProjectOutline.h"
#include "team/TaggedProject.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <sstream>

namespace
{
/// Walked on a thread of 1 MiB of stack, where a walk that recursed once a node would need at
/// least 16 bytes a level (a return address and a frame pointer), 1.6 MB.
constexpr std::uint32_t kDepth = 100000;
constexpr std::size_t kStackBytes = std::size_t{1} << 20;

/// Runs `work` on a thread of its own with kStackBytes of stack.
void OnSmallStack(void (*work)())
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* run) -> void*
                  {
                      reinterpret_cast<void (*)()>(run)();
                      return nullptr;
                  },
                  reinterpret_cast<void*>(work)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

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
            node->SetHead(true);
        above = node;
    }
    above->SetNodeText(lastLabel);
}

void OutlineCompareAndMerge()
{
    NodeGraph base;
    NodeGraph ours;
    NodeGraph theirs;
    MakeChain(base, "end");
    MakeChain(ours, "ours");
    MakeChain(theirs, "end");
    theirs.Nodes[1]->SetPosition({5, 5});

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
    EXPECT_EQ(merged.Nodes.back()->NodeText(), "ours");
    EXPECT_EQ(merged.Nodes.back()->Parent(), merged.Nodes[kDepth - 2].get());
    EXPECT_EQ(merged.Nodes[1]->Position(), wxPoint(5, 5));
}

TEST(DeepChain, IsOutlinedComparedAndMergedOnASmallStack) { OnSmallStack(OutlineCompareAndMerge); }
} // namespace
