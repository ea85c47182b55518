// The graph's rules, without a window: which links may be made, detaching a child, and which
// node heads the tree. The canvas tests drive the same rules through the mouse.
#include "model/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/// Nodes named by letter, created in letter order: graph.Nodes[0] is 'A'. '-' is no node.
class LetteredGraph : public ::testing::Test
{
protected:
    NodeGraph graph;

    void Create(const std::string& types)
    {
        for (const char type : types)
            graph.CreateNode(type == 'f' ? "Action" : "Selector");
    }
    Node* N(char name) const
    {
        return name == '-' ? nullptr : graph.Nodes.at(static_cast<size_t>(name - 'A')).get();
    }
    std::string Names(const std::vector<Node*>& nodes) const
    {
        std::string names;
        for (const Node* node : nodes)
            names += static_cast<char>('A' + node->Slot);
        return names;
    }
    std::string Heads() const
    {
        std::string heads;
        for (const auto& node : graph.Nodes)
            if (node->IsHead())
                heads += static_cast<char>('A' + node->Slot);
        return heads;
    }

    /// Every node's links, to show that a refused change changed nothing.
    struct Links
    {
        std::vector<Node*> parents;
        std::vector<std::int32_t> parentTags;
        std::vector<std::vector<Node*>> children;
        bool operator==(const Links& o) const
        {
            return parents == o.parents && parentTags == o.parentTags && children == o.children;
        }
    };
    Links Snapshot() const
    {
        Links links;
        for (const auto& node : graph.Nodes)
        {
            links.parents.push_back(node->Parent());
            links.parentTags.push_back(node->ParentTag);
            links.children.push_back(node->Children());
        }
        return links;
    }
};

// --- May a link be made ---------------------------------------------------------------------

struct LinkCase
{
    const char* name;
    char parent;
    char child;
    bool allowed;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c) { return out << c.name; }

/// A heads A -> (B -> C, D); E -> F -> G has no parent; H, I (a function node) are alone;
/// J is deleted; K is listed by A but does not name A as its parent; L and M are each other's
/// parent, as a broken project file could leave them.
class CanLinkTest : public LetteredGraph, public ::testing::WithParamInterface<LinkCase>
{
protected:
    void SetUp() override
    {
        Create("SSfSSSfSfSSSS");
        N('A')->SetHead(true);
        N('A')->AddChild(N('B'));
        N('B')->AddChild(N('C'));
        N('A')->AddChild(N('D'));
        N('E')->AddChild(N('F'));
        N('F')->AddChild(N('G'));
        N('J')->MarkDeleted();
        N('A')->ListChild(N('K'));
        N('L')->AddChild(N('M'));
        N('M')->AddChild(N('L'));
    }
};

TEST_P(CanLinkTest, LinksOnlyWhereTheTreeStaysATreeOfLiveNodes)
{
    const LinkCase& c = GetParam();
    Node* parent = N(c.parent);
    Node* child = N(c.child);
    EXPECT_EQ(graph.CanLink(parent, child), c.allowed);

    const Links before = Snapshot();
    const std::vector<Node*> siblings =
        parent != nullptr ? parent->Children() : std::vector<Node*>{};
    EXPECT_EQ(graph.Link(parent, child), c.allowed);
    if (!c.allowed)
    {
        EXPECT_TRUE(Snapshot() == before) << "a refused link changed the graph";
        return;
    }
    std::vector<Node*> appended = siblings;
    appended.push_back(child);
    EXPECT_EQ(Names(parent->Children()), Names(appended));
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(child->ParentTag, static_cast<std::int32_t>(parent->Tag));
}

const LinkCase kLinkCases[] = {
    {"ParentlessBranchUnderTheHead", 'A', 'H', true},
    {"ParentlessSubtreeUnderALeafBranch", 'D', 'E', true},
    {"ParentlessFunctionNode", 'B', 'I', true},
    // The canvas gives a function node no bottom connector, so only a node that a project file
    // gave children can be a function parent: a relink may give a child back to it.
    {"UnderAFunctionNode", 'C', 'H', true},
    {"UnderANodeCaughtInACycle", 'L', 'H', true},
    {"ChildThatHasAParent", 'H', 'B', false},
    {"ChildUnderItsOwnParentAgain", 'A', 'B', false},
    {"NodeUnderItself", 'H', 'H', false},
    {"RootUnderItsChild", 'F', 'E', false},
    {"RootUnderItsGrandchild", 'G', 'E', false},
    {"DeletedParent", 'J', 'H', false},
    {"DeletedChild", 'A', 'J', false},
    {"ChildAlreadyListedByTheParent", 'A', 'K', false},
    {"NoChild", 'A', '-', false},
    {"NoParent", '-', 'H', false},
};

INSTANTIATE_TEST_SUITE_P(GraphRules, CanLinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CrossGraphLinkTest, NodesOfAnotherGraphAreNeitherParentsNorChildren)
{
    NodeGraph graph;
    NodeGraph other;
    Node* own = graph.CreateNode("Selector");
    Node* ownChild = graph.CreateNode("Action");
    Node* foreign = other.CreateNode("Selector");
    Node* foreignChild = other.CreateNode("Action");
    // Same slots in both graphs, so only the node's address tells them apart.
    ASSERT_EQ(own->Slot, foreign->Slot);
    EXPECT_TRUE(graph.Owns(own));
    EXPECT_FALSE(graph.Owns(foreign));
    EXPECT_FALSE(graph.Owns(nullptr));
    EXPECT_FALSE(graph.CanLink(own, foreignChild));
    EXPECT_FALSE(graph.CanLink(foreign, ownChild));
    EXPECT_TRUE(graph.CanLink(own, ownChild));
}

// --- Detaching a child ----------------------------------------------------------------------

struct DetachCase
{
    const char* name;
    const char* listed; ///< A's Children before, by letter
    char detached;
    bool namesA;       ///< whether the detached node has A as its Parent
    const char* after; ///< A's Children after
};

std::ostream& operator<<(std::ostream& out, const DetachCase& c) { return out << c.name; }

/// A lists some of B, C, D; E is C's child and stays so.
class DetachTest : public LetteredGraph, public ::testing::WithParamInterface<DetachCase>
{
protected:
    void SetUp() override
    {
        Create("SSSSf");
        N('C')->AddChild(N('E'));
    }
};

TEST_P(DetachTest, TakesTheFirstListingOutOfTheParentAndLeavesNoParent)
{
    const DetachCase& c = GetParam();
    Node* a = N('A');
    for (const char* name = c.listed; *name; ++name)
        a->ListChild(N(*name));
    Node* detached = N(c.detached);
    if (c.namesA)
    {
        detached->PointAtParent(a);
        detached->ParentTag = static_cast<std::int32_t>(a->Tag);
    }

    EXPECT_EQ(detached->DetachFromParent(), c.namesA ? a : nullptr);
    EXPECT_EQ(Names(a->Children()), c.after);
    EXPECT_EQ(detached->Parent(), nullptr);
    EXPECT_EQ(detached->ParentTag, -1);
    EXPECT_EQ(Names(N('C')->Children()), "E");
    EXPECT_EQ(N('E')->Parent(), N('C'));
}

const DetachCase kDetachCases[] = {
    {"OnlyChild", "B", 'B', true, ""},
    {"FirstOfThree", "BCD", 'B', true, "CD"},
    {"MiddleOfThreeKeepsItsOwnChild", "BCD", 'C', true, "BD"},
    {"LastOfThree", "BCD", 'D', true, "BC"},
    {"ListedTwice", "BCB", 'B', true, "CB"},
    {"NotListedByItsParent", "CD", 'B', true, "CD"},
    {"WithoutAParent", "CD", 'B', false, "CD"},
};

INSTANTIATE_TEST_SUITE_P(GraphRules, DetachTest, ::testing::ValuesIn(kDetachCases),
                         [](const auto& test) { return std::string(test.param.name); });

// --- The only head --------------------------------------------------------------------------

struct HeadCase
{
    const char* name;
    char node;
    bool made;
    const char* headsAfter;
};

std::ostream& operator<<(std::ostream& out, const HeadCase& c) { return out << c.name; }

/// A is the head and so, as a project file may say, is the deleted D; B is a branch, C a
/// function node, E a deleted branch.
class MakeOnlyHeadTest : public LetteredGraph, public ::testing::WithParamInterface<HeadCase>
{
protected:
    void SetUp() override
    {
        Create("SSfSS");
        N('A')->SetHead(true);
        N('D')->SetHead(true);
        N('D')->MarkDeleted();
        N('E')->MarkDeleted();
    }
};

TEST_P(MakeOnlyHeadTest, OnlyALiveBranchBecomesTheOneHead)
{
    const HeadCase& c = GetParam();
    ASSERT_EQ(Heads(), "AD");
    EXPECT_EQ(graph.MakeOnlyHead(N(c.node)), c.made);
    EXPECT_EQ(Heads(), c.headsAfter);
}

const HeadCase kHeadCases[] = {
    {"BranchTakesOverFromEveryHeadDeletedOnesToo", 'B', true, "B"},
    {"CurrentHeadStaysAndTheDeletedOneIsCleared", 'A', true, "A"},
    {"FunctionNodeRefused", 'C', false, "AD"},
    {"DeletedNodeRefused", 'E', false, "AD"},
    {"NoNode", '-', false, "AD"},
};

INSTANTIATE_TEST_SUITE_P(GraphRules, MakeOnlyHeadTest, ::testing::ValuesIn(kHeadCases),
                         [](const auto& test) { return std::string(test.param.name); });
} // namespace
