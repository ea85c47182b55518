/*
 * Exercises NodeGraph and its nodes: tags, parent and child links, deletion by selection, the head
 * and the export check, listeners, and swapping nodes between graphs. Deletion marks a node and
 * cuts its links but leaves it in graph.Nodes, so the pointers held by the tests stay good until
 * Clear or the end of the owning graph. New tags come from TagCount, which runs on across Clear,
 * while Slot is a node's place in Nodes. Listeners hear changes to a node as bit flags and a Clear
 * through a call of its own.
 */
#include "files/ProjectWriter.h"
#include "files/XmlExport.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// Each test starts from a graph in its start-up state.
class NodeGraphTest : public ::testing::Test
{
protected:
    NodeGraph graph;

    Node* Make(const std::string& type = "Selector") { return graph.CreateNode(type); }
    static void Select(Node* node) { node->SetSelected(true); }
};

TEST_F(NodeGraphTest, NewNodeHasConstructionValues)
{
    const Node* node = Make("Sequence");
    EXPECT_EQ(node->Parent(), nullptr);
    EXPECT_TRUE(node->Children().empty());
    EXPECT_EQ(node->NodeType(), "Sequence");
    EXPECT_EQ(node->Position(), wxPoint(0, 0));
    EXPECT_EQ(node->HalfExtent(), wxPoint(100, 50));
    EXPECT_EQ(node->DragOrigin, wxPoint(0, 0));
    EXPECT_EQ(node->NodeText(), "");
    EXPECT_FALSE(node->IsDeleted());
    EXPECT_FALSE(node->IsSelected());
    EXPECT_FALSE(node->IsHead());
    EXPECT_EQ(node->ParentTag, -1);
    EXPECT_EQ(node->Index, 0u);
}

TEST_F(NodeGraphTest, TagsCountOnAcrossClear)
{
    EXPECT_EQ(Make()->Tag, 0u);
    EXPECT_EQ(Make()->Tag, 1u);
    EXPECT_EQ(Make()->Tag, 2u);
    EXPECT_EQ(graph.TagCount, 3u);
    // Clear empties Nodes but leaves the counter at 3, so a tag from before the Clear is not given
    // to the node made straight after it.
    graph.Clear();
    EXPECT_TRUE(graph.Nodes.empty());
    EXPECT_EQ(graph.TagCount, 3u);
    EXPECT_EQ(Make()->Tag, 3u);
}

TEST_F(NodeGraphTest, OnlyExactActionIsAFunctionNode)
{
    struct Case
    {
        const char* type;
        bool function;
    };
    for (const Case& c :
         {Case{"Action", true}, Case{"action", false}, Case{"ACTION", false},
          Case{"Action ", false}, Case{" Action", false}, Case{"", false}, Case{"Selector", false}})
        EXPECT_EQ(Make(c.type)->IsFunction(), c.function) << '"' << c.type << '"';
}

TEST_F(NodeGraphTest, LinkOrderFollowsChildrenAndDeletion)
{
    Node* parent = Make();
    Node* k = Make();
    Node* l = Make();
    EXPECT_EQ(k->LinkOrder(), 0u); // no parent counts as 0, like a first child
    parent->AddChild(k);
    parent->AddChild(l);
    ASSERT_EQ(parent->Children(), (std::vector<Node*>{k, l}));
    EXPECT_EQ(k->Parent(), parent);
    EXPECT_EQ(l->ParentTag, static_cast<int>(parent->Tag));
    EXPECT_EQ(k->LinkOrder(), 0u);
    EXPECT_EQ(l->LinkOrder(), 1u);

    Select(k);
    graph.DeleteSelected();
    // k can still be read because deletion only marks it. Its parent drops it from the list, which
    // moves l from place 1 to 0.
    EXPECT_TRUE(k->IsDeleted());
    EXPECT_EQ(parent->Children(), (std::vector<Node*>{l}));
    EXPECT_EQ(l->LinkOrder(), 0u);
}

TEST_F(NodeGraphTest, LinkOrderIsZeroWhenParentDoesNotListTheNode)
{
    Node* parent = Make();
    Node* orphan = Make();
    parent->AddChild(Make());
    // This makes one half of a link: orphan names parent, but parent lists only the other child.
    // LinkOrder finds no place and falls back to 0, the same answer as for that listed first
    // child.
    orphan->PointAtParent(parent);
    EXPECT_EQ(orphan->LinkOrder(), 0u);
}

TEST_F(NodeGraphTest, DeletingAParentFreesItsChildrenWithTheirSubtrees)
{
    Node* grand = Make();
    Node* p = Make();
    Node* k = Make();
    Node* l = Make();
    Node* kChild = Make("Action");
    grand->AddChild(p);
    p->AddChild(k);
    p->AddChild(l);
    k->AddChild(kChild);

    Select(p);
    graph.DeleteSelected();

    EXPECT_TRUE(p->IsDeleted());
    EXPECT_EQ(graph.Nodes.size(), 5u);
    EXPECT_TRUE(grand->Children().empty());
    // The children are not handed up to grand: they become parentless, and k keeps its own child.
    for (Node* child : {k, l})
    {
        EXPECT_FALSE(child->IsDeleted());
        EXPECT_EQ(child->Parent(), nullptr);
        EXPECT_EQ(child->ParentTag, -1);
    }
    EXPECT_EQ(k->Children(), (std::vector<Node*>{kChild}));
    EXPECT_EQ(kChild->Parent(), k);
}

TEST_F(NodeGraphTest, DeletingAParentAndChildTogetherWorksInEitherOrder)
{
    // Whether parent or child was created first decides which stands earlier in Nodes, at slot 1
    // or 2, since root has slot 0. Both orders must leave root with just the sibling.
    for (bool childFirst : {true, false})
    {
        graph.Clear();
        Node* root = Make();
        Node* first = Make();
        Node* second = Make();
        Node* parent = childFirst ? second : first;
        Node* child = childFirst ? first : second;
        root->AddChild(parent);
        parent->AddChild(child);
        Node* sibling = Make();
        root->AddChild(sibling);
        Select(parent);
        Select(child);
        graph.DeleteSelected();
        EXPECT_TRUE(parent->IsDeleted());
        EXPECT_TRUE(child->IsDeleted());
        EXPECT_EQ(root->Children(), (std::vector<Node*>{sibling})) << childFirst;
        EXPECT_EQ(sibling->LinkOrder(), 0u);
    }
}

TEST_F(NodeGraphTest, SecondDeleteWithoutNewSelectionChangesNothing)
{
    Node* root = Make();
    Node* a = Make();
    Node* b = Make();
    root->AddChild(a);
    root->AddChild(b);
    Select(a);
    graph.DeleteSelected();
    // Deletion leaves the selected flag set, so the second DeleteSelected meets a again. Without
    // this precondition the test would prove nothing.
    ASSERT_TRUE(a->IsSelected());
    graph.DeleteSelected();
    EXPECT_EQ(root->Children(), (std::vector<Node*>{b}));
    EXPECT_FALSE(root->IsDeleted());
    EXPECT_FALSE(b->IsDeleted());
    EXPECT_EQ(b->Parent(), root);
}

TEST_F(NodeGraphTest, DeletingManyChildrenOfOneParentKeepsTheOthersInOrder)
{
    Node* root = Make();
    std::vector<Node*> kept;
    for (int i = 0; i < 1000; ++i)
    {
        Node* child = Make("Action");
        root->AddChild(child);
        // Every third child goes, from i = 0 to 999: 334 are deleted and 666 stay, so gaps open
        // all along the list.
        if (i % 3 == 0)
            Select(child);
        else
            kept.push_back(child);
    }
    graph.DeleteSelected();
    EXPECT_EQ(root->Children(), kept);
}

TEST_F(NodeGraphTest, HeadCanBeDeleted)
{
    // Deleting the head takes the root away: the tree under it falls apart into unlinked
    // nodes, the export is refused for want of a root, and no head is saved.
    Node* head = Make("Sequence");
    head->SetHead(true);
    Node* leaf = Make("Action");
    head->AddChild(leaf);
    ASSERT_EQ(CheckExportable(graph).head, head);
    Select(head);
    graph.DeleteSelected();

    EXPECT_TRUE(head->IsDeleted());
    EXPECT_EQ(leaf->Parent(), nullptr);
    EXPECT_TRUE(leaf->IsUnlinked());
    const ExportCheck check = CheckExportable(graph);
    EXPECT_EQ(check.head, nullptr);
    EXPECT_EQ(check.error, kExportNotLinkedMessage);
    std::ostringstream saved;
    SaveProjectJson(saved, graph);
    EXPECT_EQ(saved.str().find("\"IsHead\" : true"), std::string::npos) << saved.str();

    // A new head makes the rest exportable again.
    leaf->SetHead(true);
    EXPECT_EQ(CheckExportable(graph).head, leaf);
}

TEST_F(NodeGraphTest, FindByTagReturnsFirstMatchDeletedOrNot)
{
    Node* first = Make();
    Node* second = Make();
    // Two nodes now share a tag, and the one created first gets deleted. It is still the one
    // found, so a caller that wants a live node has to check IsDeleted itself.
    second->Tag = first->Tag;
    Select(first);
    graph.DeleteSelected();
    EXPECT_EQ(graph.FindByTag(first->Tag), first);
    EXPECT_EQ(graph.FindByTag(12345), nullptr);
}

struct RecordingListener : NodeGraphListener
{
    int calls = 0;
    void OnNodeGraphCleared() override { ++calls; }
};

TEST_F(NodeGraphTest, ClearTellsTheListener)
{
    RecordingListener first;
    RecordingListener second;
    graph.SetOnlyListener(&first);
    Make();
    graph.Clear();
    EXPECT_EQ(first.calls, 1);

    // A listener that has been replaced cannot remove its successor.
    graph.SetOnlyListener(&second);
    graph.RemoveListener(&first);
    graph.Clear();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    // Both listeners are locals that end before the fixture's graph does, so the one still listed
    // is taken off, and the Clear that follows must not reach it.
    graph.RemoveListener(&second);
    graph.Clear();
    EXPECT_EQ(second.calls, 1);
}

TEST_F(NodeGraphTest, ClearTellsEveryListenerOnceAndOnlyThoseStillListed)
{
    RecordingListener a, b, c;
    graph.AddListener(&a);
    graph.AddListener(&b);
    graph.AddListener(&a); // already there: told once
    graph.AddListener(nullptr);
    graph.Clear();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);

    // A listener that takes another off the list while it is told: that one is not told.
    struct Remover : NodeGraphListener
    {
        NodeGraph* graph = nullptr;
        const NodeGraphListener* victim = nullptr;
        int calls = 0;
        void OnNodeGraphCleared() override
        {
            ++calls;
            graph->RemoveListener(victim);
        }
    } remover;
    remover.graph = &graph;
    remover.victim = &c;
    // The order matters: the list becomes remover, c, b, and remover takes c off before c's turn.
    // b comes after the gap and must still be told, which is its second call in all.
    graph.SetOnlyListener(&remover);
    graph.AddListener(&c);
    graph.AddListener(&b);
    graph.Clear();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(a.calls, 1) << "SetOnlyListener leaves the one it names alone on the list";
    // Naming nullptr leaves the list empty, so the last Clear calls nobody and no pointer to these
    // locals stays behind.
    graph.SetOnlyListener(nullptr);
    graph.Clear();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(b.calls, 2);
}
} // namespace

namespace
{
TEST_F(NodeGraphTest, NodesKeepTheirAddressesAndValuesWhileTheGraphGrows)
{
    // Enough nodes to fill many blocks of the storage, with texts too long to sit inside the
    // strings themselves, so that a node moved or overwritten shows.
    std::vector<Node*> made;
    for (int i = 0; i < 20000; ++i)
    {
        Node* node = Make(i % 3 == 0 ? "Action" : "a branch type longer than a short string");
        node->SetNodeText("label number " + std::to_string(i) + " of the graph");
        // The nodes form a tree with up to four children each: 1 to 4 go under node 0, 5 to 8
        // under node 1. The parent's index is below i, so that node has already been made.
        if (i > 0)
            made[static_cast<std::size_t>(i - 1) / 4]->AddChild(node);
        made.push_back(node);
    }
    ASSERT_EQ(graph.Nodes.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i)
    {
        ASSERT_EQ(graph.Nodes[i].get(), made[i]);
        EXPECT_EQ(made[i]->NodeText(), "label number " + std::to_string(i) + " of the graph");
        EXPECT_EQ(made[i]->Tag, i);
        EXPECT_EQ(made[i]->Parent(), i > 0 ? made[(i - 1) / 4] : nullptr);
    }
    graph.Clear();
    EXPECT_TRUE(graph.Nodes.empty());
    EXPECT_EQ(Make("Sequence")->Tag, 20000u);
}

TEST_F(NodeGraphTest, SwappedNodesBelongToTheirNewGraph)
{
    Node* mine = Make("Sequence");
    NodeGraph other;
    Node* theirs = other.CreateNode("Action");
    graph.SwapNodes(other);
    ASSERT_EQ(graph.Nodes.size(), 1u);
    EXPECT_EQ(graph.Nodes[0].get(), theirs);
    EXPECT_EQ(other.Nodes[0].get(), mine);
    // The other graph goes first: the nodes it now holds must not be freed with it twice, nor
    // those it handed over.
    {
        // gone starts empty, so the swap leaves other without nodes and gives mine to gone, which
        // frees it at the closing brace. mine must not be used after that.
        NodeGraph gone;
        gone.SwapNodes(other);
    }
    EXPECT_EQ(graph.Nodes[0]->NodeType(), "Action");
    graph.Clear();
    EXPECT_TRUE(graph.Nodes.empty());
}

/// What a listener heard: for each node, every change told of it, or'ed together.
struct ChangeRecorder : NodeGraphListener
{
    std::map<const Node*, int> heard;
    void OnNodeGraphCleared() override {}
    // The argument is a set of bit flags. A node's entry starts at 0, so two calls for one node,
    // such as restyled and then deleted, end up as one combined value.
    void OnNodeChanged(const Node& node, std::uint8_t what) override { heard[&node] |= what; }
};

struct ChangeRow
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    /// Changes the graph of head (children a, b, c) and the loose node d; returns what every
    /// node should have been told, by name.
    std::function<std::map<char, int>(NodeGraph&, std::map<char, Node*>&)> change;
};

class NodeChangeTest : public ::testing::TestWithParam<ChangeRow>
{
};

TEST_P(NodeChangeTest, EveryNodeWhosePictureChangesIsToldAndNoOtherOne)
{
    NodeGraph graph;
    std::map<char, Node*> n;
    n['h'] = graph.CreateNode("Selector");
    for (const char name : {'a', 'b', 'c'})
    {
        n[name] = graph.CreateNode("Action");
        n['h']->AddChild(n[name]);
    }
    n['d'] = graph.CreateNode("Sequence");
    n['h']->SetHead(true);
    ChangeRecorder recorder;
    // The recorder joins only after the nodes are linked and the head is set, so it hears just
    // what the row changes.
    graph.AddListener(&recorder);
    const std::map<char, int> expected = GetParam().change(graph, n);
    std::map<char, int> heard;
    for (const auto& [node, what] : recorder.heard)
    {
        // A node missing from n shows as '?', which no row expects, so a change to an unnamed node
        // fails the comparison. This is why the Create row adds its new node to n.
        char name = '?';
        for (const auto& [each, named] : n)
            if (named == node)
                name = each;
        heard[name] = what;
    }
    EXPECT_EQ(heard, expected);
    graph.RemoveListener(&recorder);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NodeChangeTest,
    ::testing::Values(
        ChangeRow{"Move",
                  [](NodeGraph&, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      n['a']->SetPosition(wxPoint(10, 20));
                      return {{'a', kNodeMoved}};
                  }},
        ChangeRow{"SameValuesTellNobody",
                  [](NodeGraph& g, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      // Each call here writes what is already there: a keeps its position, empty
                      // text and type, h is the head already, and d has no parent to forget.
                      n['a']->SetPosition(n['a']->Position());
                      n['a']->SetNodeText("");
                      n['a']->SetNodeType("Action");
                      n['a']->SetSelected(false);
                      n['h']->SetHead(true);
                      g.MakeOnlyHead(n['h']);
                      n['d']->ForgetParent();
                      return {};
                  }},
        ChangeRow{"TextsAndFlags",
                  [](NodeGraph&, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      n['a']->SetNodeText("Patrol");
                      n['b']->SetNodeType("Sequence");
                      n['c']->SetSelected(true);
                      return {{'a', kNodeRestyled}, {'b', kNodeRestyled}, {'c', kNodeRestyled}};
                  }},
        ChangeRow{"NewHead",
                  [](NodeGraph& g, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      g.MakeOnlyHead(n['d']);
                      return {{'h', kNodeRestyled}, {'d', kNodeRestyled}};
                  }},
        ChangeRow{"Link",
                  [](NodeGraph& g, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      // d goes to the end of h's list, at place 3, so a, b and c keep their places
                      // and hear nothing.
                      EXPECT_TRUE(g.Link(n['h'], n['d']));
                      return {{'h', kNodeRelinked}, {'d', kNodeRelinked}};
                  }},
        // The children after it move up a place, which their titles show.
        ChangeRow{"DetachTheMiddleChild",
                  [](NodeGraph&, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      // h loses a child, b loses its parent, and c goes from place 2 to 1. a stays
                      // at 0 and is not told.
                      n['b']->DetachFromParent();
                      return {{'h', kNodeRelinked}, {'b', kNodeRelinked}, {'c', kNodeRelinked}};
                  }},
        ChangeRow{"DeleteTheFirstChild",
                  [](NodeGraph& g, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      // Selecting already tells a as restyled, and the deletion adds the deleted
                      // flag, hence the two flags expected for it.
                      n['a']->SetSelected(true);
                      g.DeleteSelected();
                      return {{'a', kNodeRestyled | kNodeDeleted},
                              {'h', kNodeRelinked},
                              {'b', kNodeRelinked},
                              {'c', kNodeRelinked}};
                  }},
        ChangeRow{"DeleteTheParent",
                  [](NodeGraph& g, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      n['h']->SetSelected(true);
                      g.DeleteSelected();
                      return {{'h', kNodeRestyled | kNodeDeleted},
                              {'a', kNodeRelinked},
                              {'b', kNodeRelinked},
                              {'c', kNodeRelinked}};
                  }},
        ChangeRow{"Reorder",
                  [](NodeGraph&, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      // Places 0 and 2 trade, so a and c move while b keeps place 1 and is left
                      // out.
                      n['h']->SwapChildren(0, 2);
                      return {{'h', kNodeRelinked}, {'a', kNodeRelinked}, {'c', kNodeRelinked}};
                  }},
        ChangeRow{"Create",
                  [](NodeGraph& g, std::map<char, Node*>& n) -> std::map<char, int>
                  {
                      n['e'] = g.CreateNode("Action");
                      return {{'e', kNodeCreated}};
                  }}),
    [](const ::testing::TestParamInfo<ChangeRow>& row) { return row.param.name; });

// LinkOrders works out the places of all nodes in one pass, indexed by slot, and must give what
// LinkOrder gives node by node.
TEST(LinkOrders, AgreesWithLinkOrderForEveryNode)
{
    NodeGraph graph;
    Node* wide = graph.CreateNode("Selector");
    Node* other = graph.CreateNode("Sequence");
    for (int i = 0; i < 300; ++i)
        wide->AddChild(graph.CreateNode(i % 2 ? "Action" : "Selector"));
    wide->Children()[5]->AddChild(graph.CreateNode("Action"));
    // Irregular lists a hand-edited project or a bug could leave: a child listed twice, and a
    // child listed by a node that is not its parent.
    wide->ListChild(wide->Children()[7]);
    // other now lists at place 0 a child whose parent is still wide. This also decides the place
    // of the next child added to other, which is 1.
    other->ListChild(wide->Children()[9]);
    Node* orphan = graph.CreateNode("Action");

    std::vector<std::uint32_t> orders = graph.LinkOrders();
    ASSERT_EQ(orders.size(), graph.Nodes.size());
    for (size_t i = 0; i < graph.Nodes.size(); ++i)
        EXPECT_EQ(orders[i], graph.Nodes[i]->LinkOrder()) << "tag " << graph.Nodes[i]->Tag;
    EXPECT_EQ(orders[orphan->Slot], 0u);
    EXPECT_EQ(orders[wide->Children()[250]->Slot], 250u);

    // Worked out again into the same storage, nothing of the earlier pass survives.
    Node* moved = wide->Children()[250];
    // wide's list closes up, so the child from place 251 is now at 250. moved comes after the
    // foreign child in other's list, at place 1, and its old 250 would show if it were left in the
    // vector.
    moved->DetachFromParent();
    other->AddChild(moved);
    graph.LinkOrders(orders);
    EXPECT_EQ(orders[moved->Slot], 1u);
    EXPECT_EQ(orders[wide->Children()[250]->Slot], 250u);
}
} // namespace

namespace
{
TEST(NodeGraphTags, WrappedCounterSkipsTagsInUse)
{
    NodeGraph graph;
    graph.CreateNode("Selector");                 // 0
    graph.CreateNode("Selector");                 // 1
    Node* deleted = graph.CreateNode("Selector"); // 2, deleted but still in the graph
    deleted->SetSelected(true);
    graph.DeleteSelected();
    graph.CreateNode("Selector")->Tag = 4; // set by hand, as a loaded node's would be
    graph.TagCount = 4294967294u;
    // Tag and TagCount are plain fields that the test wrote directly, so the graph is told before
    // the next node is made.
    graph.TagsChanged();
    EXPECT_EQ(graph.CreateNode("Selector")->Tag, 4294967294u);
    // 4294967295 is skipped: no ParentTag can name it.
    EXPECT_EQ(graph.CreateNode("Selector")->Tag, 3u);
    // After the wrap, 0, 1 and 2 are taken, the last by a deleted node, which made 3 the first
    // free tag. 4 is taken too, so 5 follows and the counter ends at 6.
    EXPECT_EQ(graph.CreateNode("Selector")->Tag, 5u);
    EXPECT_EQ(graph.TagCount, 6u);
    // Emptied, the graph holds no tags to avoid.
    graph.Clear();
    EXPECT_EQ(graph.CreateNode("Selector")->Tag, 6u);
}

TEST(NodeGraphTags, TagsAtOrAboveTheCounterAreSkipped)
{
    NodeGraph graph;
    for (const std::uint32_t tag : {7u, 8u, 10u})
        graph.CreateNode("Selector")->Tag = tag;
    graph.TagCount = 7;
    graph.TagsChanged();
    // The counter stands at 7, but 7 and 8 are in use, so 9 comes out. Then 10 is passed over for
    // 11, and 12 is free.
    EXPECT_EQ(graph.CreateNode("Action")->Tag, 9u);
    EXPECT_EQ(graph.CreateNode("Action")->Tag, 11u);
    EXPECT_EQ(graph.CreateNode("Action")->Tag, 12u);
}
} // namespace

namespace
{
TEST(NodeGraphTags, NeverHandsOutTheTagThatReadsAsNoParent)
{
    NodeGraph graph;
    // Read as a signed 32-bit ParentTag, this value would be -1, the mark for no parent. The graph
    // skips it and wraps to 0. The child then gets tag 1, which leaves the counter at 2.
    graph.TagCount = 4294967295u;
    Node* parent = graph.CreateNode("Selector");
    EXPECT_EQ(parent->Tag, 0u);
    Node* child = graph.CreateNode("Action");
    parent->AddChild(child);
    // 0 is a real parent's tag here, so code that looks for a parent through ParentTag has to
    // compare with -1, not 0.
    EXPECT_EQ(child->ParentTag, 0);
    EXPECT_EQ(graph.TagCount, 2u);
}
} // namespace
