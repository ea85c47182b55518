/*
 * Builds small node graphs and checks which ones the tree export accepts, the exact bytes it
 * writes for them and the message it gives when it refuses. The tests reach the export in two
 * ways: Exported() works in memory, handing the head found by CheckExportable to WriteTreeXml,
 * while the file tests and ExpectRefusedLeavingFilesAlone call ExportTreeXml inside a temporary
 * folder. In memory the check has to run first, as the writer takes its head from it. Both ways
 * read the one graph held by the fixture, so tests that loop over a table clear it before they
 * build the next case.
 */
#include "files/XmlExport.h"
#include "model/Node.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace std::string_literals;

// Stands in the target file before an export runs. Its text differs from what the tests export
// over it, so a file that was replaced, cut short or appended to no longer compares equal.
const std::string kPreviousContents = "<Root>\n\t<Action>older export</Action>\n</Root>\n";

// GoogleTest makes a new fixture for each test, so graphs do not leak between tests. The cases of
// a table inside one test do share it.
class XmlExportTest : public ::testing::Test
{
public: // the case tables build graphs through a reference to the fixture
    // Holds the nodes; the helpers below only hand out plain pointers to them. Fetch new pointers
    // after graph.Clear() instead of keeping old ones.
    NodeGraph graph;

    // Leaves the node unlinked and not a head. In that state the check refuses the whole graph, so
    // a caller has to link the node, make it a head or delete it, unless refusal is what the test
    // wants.
    Node* Make(const std::string& type, const std::string& label = "")
    {
        Node* node = graph.CreateNode(type);
        node->SetNodeText(label);
        return node;
    }
    // May be called more than once for one graph: the last head that is not deleted is the one
    // exported.
    Node* Head(const std::string& type, const std::string& label = "")
    {
        Node* node = Make(type, label);
        node->SetHead(true);
        return node;
    }
    // Creates and links in one step, so the order of calls is both creation order and link order.
    // To link a node a second time, or to close a loop, the tests call AddChild on an existing
    // node instead.
    Node* Child(Node* parent, const std::string& type, const std::string& label = "")
    {
        Node* node = Make(type, label);
        parent->AddChild(node);
        return node;
    }

    /// The document as ExportTreeXml would write it; fails the test when the graph is refused.
    std::string Exported()
    {
        const ExportCheck check = CheckExportable(graph);
        // An ASSERT_ macro returns without a value and cannot be used in a function that returns a
        // string. Hence the expectation here and the separate test for a null head, which keeps
        // the writer from dereferencing it.
        EXPECT_EQ(check.error, "");
        if (check.head == nullptr)
            return {};
        std::ostringstream out;
        WriteTreeXml(out, graph, *check.head);
        // The size must count bytes after escaping, with tabs and line feeds. A lone "Patrol"
        // action gives 7 + 9 + 6 + 10 + 8 = 40.
        EXPECT_EQ(check.size, out.str().size()) << "the size the check worked out";
        return out.str();
    }
};

/// A refused export neither creates a file nor touches one that is already there, and leaves
/// no temporary file behind.
void ExpectRefusedLeavingFilesAlone(const NodeGraph& graph, const std::string& expectedError)
{
    TempDir dir;
    const std::string path = dir.File("tree.xml");

    // First round, with no file at the path: an export that opened its target before checking the
    // graph would leave an entry in the folder.
    ExportResult result = ExportTreeXml(path, graph);
    EXPECT_FALSE(result.ok);
    // Tells a graph that cannot be exported from a file that cannot be written; in the second case
    // ok is false too, but refused stays false.
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.error, expectedError);
    EXPECT_TRUE(FolderEntries(dir.Path()).empty());

    // Second round with the same graph, now over an existing file, whose bytes must survive.
    WriteFileBytes(path, kPreviousContents);
    result = ExportTreeXml(path, graph);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.error, expectedError);
    EXPECT_EQ(ReadFileBytes(path), kPreviousContents);
    // Comparing the contents alone would miss a temporary file left beside the target.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tree.xml"});
}

TEST_F(XmlExportTest, WritesTheExampleTreeByteForByte)
{
    Node* head = Head("Selector");
    Node* sequence = Child(head, "Sequence", "composite labels are not exported");
    Child(sequence, "Action", "FindTarget");
    Child(sequence, "Action", "Attack");
    Child(head, "Action", "Patrol");

    TempDir dir;
    const std::string path = dir.File("tree.xml");
    // The export has to replace an existing file here, so leftovers of the older text would show
    // in the byte comparison.
    WriteFileBytes(path, kPreviousContents);
    const ExportResult result = ExportTreeXml(path, graph);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(TestDataPath("expected/export_example.xml")));
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tree.xml"});
}

TEST_F(XmlExportTest, LoneActionHeadWithEscapedLabel)
{
    struct Case
    {
        std::string label;
        std::string written;
    };
    // Only "&", "<" and ">" are replaced, in a single pass that does not look for existing
    // entities: "&amp;" becomes "&amp;amp;", which a parser turns back into the label as typed.
    // Quotes stay as they are, since the label is element text and not an attribute value.
    const std::vector<Case> cases = {
        {"", ""},
        {"Patrol", "Patrol"},
        {"a&b<c>d", "a&amp;b&lt;c&gt;d"},
        {"&&<<>>", "&amp;&amp;&lt;&lt;&gt;&gt;"},
        {"&amp;", "&amp;amp;"},
        {"]]>", "]]&gt;"},
        {"\"quoted\" 'single'", "\"quoted\" 'single'"},
        {"tab\tnew\nline\rreturn", "tab\tnew\nline\rreturn"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80 \x7F", "caf\xC3\xA9 \xF0\x9F\x98\x80 \x7F"},
        // Reserved characters at each end of eight-byte runs, and runs of plain text between.
        {"1234567&", "1234567&amp;"},
        {"12345678<", "12345678&lt;"},
        {">12345678abcdefgh>", "&gt;12345678abcdefgh&gt;"},
        {"1234567890abcdef&", "1234567890abcdef&amp;"},
    };
    for (const Case& c : cases)
    {
        graph.Clear();
        Head("Action", c.label);
        EXPECT_EQ(Exported(), "<Root>\n\t<Action>" + c.written + "</Action>\n</Root>\n") << c.label;
    }
}

TEST_F(XmlExportTest, ChildrenFollowLinkOrderAndDeletedNodesAreIgnored)
{
    Node* head = Head("Sequence");
    Child(head, "Action", "first");
    Node* gone = Child(head, "Selector");
    Child(gone, "Action", "under the deleted node");
    Child(head, "Action", "third");
    Node* fourth = Child(head, "RandomSequence");
    Child(fourth, "Action", "leaf");
    // The list goes from first, gone, third, fourth to third, gone, first, fourth. Once the
    // deleted node drops out, the export must show third, first, fourth.
    head->SwapChildren(0, 2); // link order, not creation order, counts

    // Deleting a node leaves its former children without a parent; they are deleted too, as
    // is an unlinked stray, so that none of them makes the export refuse.
    gone->SetSelected(true);
    // Reached through its parent while the link still exists, so this has to come before
    // DeleteSelected().
    gone->Children()[0]->SetSelected(true);
    Make("Selector")->SetSelected(true);
    graph.DeleteSelected();

    EXPECT_EQ(Exported(), "<Root>\n"
                          "\t<Sequence>\n"
                          "\t\t<Action>third</Action>\n"
                          "\t\t<Action>first</Action>\n"
                          "\t\t<RandomSequence>\n"
                          "\t\t\t<Action>leaf</Action>\n"
                          "\t\t</RandomSequence>\n"
                          "\t</Sequence>\n"
                          "</Root>\n");
}

TEST_F(XmlExportTest, DeletedChildStillListedByItsParentIsNeitherCheckedNorWritten)
{
    // MarkDeleted() is used on its own here, without DeleteSelected(), so that the head's list
    // still holds the deleted nodes and the export itself has to pass over them.
    Node* head = Head("Selector");
    Child(head, "Action", "kept");
    // Deleted nodes are neither checked nor written, so these would not refuse the export.
    Child(head, "Action", "deleted \x01")->MarkDeleted();
    // Would be refused twice over if it counted: its type contains a space, and it is a composite
    // without children.
    Child(head, "Random Selector")->MarkDeleted();
    EXPECT_EQ(Exported(),
              "<Root>\n\t<Selector>\n\t\t<Action>kept</Action>\n\t</Selector>\n</Root>\n");
}

TEST_F(XmlExportTest, LastHeadWinsEvenWhenLinkedUnderAnotherNode)
{
    // The earlier heads pass the check as heads need no parent, but their trees are not
    // written, so the type of the first one is not checked either.
    Child(Head("Random Selector"), "Action", "first tree");
    // Also a head, but created before the Sequence below, which therefore wins.
    Node* outer = Head("Selector");
    Child(outer, "Action", "before");
    Node* head = Child(outer, "Sequence");
    // Being linked under another node does not stop it from being the head. Its element starts at
    // one tab, as if it had no parent, and its siblings "before" and "after" are left out.
    head->SetHead(true);
    Child(head, "Action", "mine");
    Child(outer, "Action", "after");
    // Created last, so it would be the exported head if it were not deleted.
    Head("Action", "deleted head")->MarkDeleted();

    EXPECT_EQ(Exported(),
              "<Root>\n\t<Sequence>\n\t\t<Action>mine</Action>\n\t</Sequence>\n</Root>\n");
}

TEST_F(XmlExportTest, CycleOutsideTheHeadsTreeIsNotWalked)
{
    Node* head = Head("Selector");
    Child(head, "Action", "ok");
    // The two nodes are each other's parent and child, so both meet the rule that a node has a
    // parent and a composite has children. Loops are looked for only from the head downwards,
    // which never reaches these two.
    Node* a = Make("Selector");
    Node* b = Child(a, "Selector");
    b->AddChild(a);
    EXPECT_EQ(Exported(),
              "<Root>\n\t<Selector>\n\t\t<Action>ok</Action>\n\t</Selector>\n</Root>\n");
}

TEST_F(XmlExportTest, ValidElementNamesAreWrittenUnchanged)
{
    // The middle dot (C2 B7) is allowed inside a name but not at its start. That literal is split
    // before the "b" because a hex escape takes in every hex digit that follows and would swallow
    // it. F0 90 80 80 is U+10000, the first character that needs four bytes.
    for (const std::string& type :
         {"Selector"s, "_private"s, "x"s, "Node-2.b_c"s, "Caf\xC3\xA9"s, "\xCE\xA9mega"s,
          "a\xC2\xB7"
          "b"s,
          "\xE6\x97\xA5\xE6\x9C\xAC"s, "\xF0\x90\x80\x80"s, "xmlThing"s})
    {
        graph.Clear();
        Node* head = Head(type);
        // A head of these types is a composite and would be refused without a child.
        Child(head, "Action");
        EXPECT_EQ(Exported(),
                  "<Root>\n\t<" + type + ">\n\t\t<Action></Action>\n\t</" + type + ">\n</Root>\n")
            << type;
    }
}

TEST_F(XmlExportTest, EveryAcceptedExportParsesWithAStrictXmlParser)
{
    // The shell returns nonzero when the tool is not found; the test is then skipped rather than
    // failed.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    // Names and labels at the edges of what the export accepts, in one tree.
    Node* head = Head("Caf\xC3\xA9-Selector");
    Node* sequence = Child(head, "_Sequence.2");
    Child(sequence, "Action", "a & b < c > d \"quoted\" 'single' ]]> --");
    Child(sequence, "Action", "tab\tand\nnewline, \xE6\x97\xA5\xE6\x9C\xAC, \xF0\x9F\x90\xA6");
    Child(head, "Action", "");
    Node* deep = Child(head, "RandomSequence");
    // Leaves `deep` at the innermost Selector, which still needs a leaf to be accepted.
    for (int level = 0; level < 40; ++level)
        deep = Child(deep, "Selector");
    Child(deep, "Action", "bottom");

    TempDir dir;
    const std::string path = dir.File("tree.xml");
    const ExportResult result = ExportTreeXml(path, graph);
    // Stops here on failure, as the parser would otherwise be run on a file that was not written.
    ASSERT_TRUE(result.ok) << result.error;
    const std::string command = "xmllint --noout --nonet '" + path + "' 2>&1";
    // Exit status 0 means the parser found the document well formed. On failure the file's bytes
    // are printed, as the temporary folder does not stay for inspection.
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(path);
}

TEST_F(XmlExportTest, CompositeLabelsAreNeitherWrittenNorChecked)
{
    // On an Action node either of the two bad bytes would refuse the export.
    Node* head = Head("Selector", "bad \x01 bytes \xFF");
    Child(head, "Action", "fine");
    EXPECT_EQ(Exported(),
              "<Root>\n\t<Selector>\n\t\t<Action>fine</Action>\n\t</Selector>\n</Root>\n");
}

TEST_F(XmlExportTest, NotATreeUnderAHeadIsRefused)
{
    struct Case
    {
        const char* name;
        // Takes the fixture as an argument, since the lambdas in the table capture nothing.
        std::function<void(XmlExportTest&)> build;
    };
    // Different shapes that break the same rule, so one message serves them all: there must be a
    // head, each other live node needs a parent, and each live node whose type is not exactly
    // "Action" needs a live child. The comparison is case-sensitive, which makes "action" a
    // composite.
    const std::vector<Case> cases = {
        {"empty graph", [](XmlExportTest&) {}},
        {"all nodes deleted",
         [](XmlExportTest& t)
         {
             Node* head = t.Head("Action");
             head->SetSelected(true);
             t.graph.DeleteSelected();
         }},
        {"linked tree without head",
         [](XmlExportTest& t)
         {
             Node* top = t.Make("Selector");
             t.Child(top, "Action");
         }},
        {"composite head without children", [](XmlExportTest& t) { t.Head("Selector"); }},
        {"unlinked action far from the head",
         [](XmlExportTest& t)
         {
             t.Child(t.Head("Selector"), "Action");
             t.Make("Action", "stray");
         }},
        {"unlinked composite with children",
         [](XmlExportTest& t)
         {
             t.Child(t.Head("Selector"), "Action");
             // Having children is not enough: the Sequence is neither a head nor linked under a
             // node.
             t.Child(t.Make("Sequence"), "Action");
         }},
        {"linked composite without children",
         [](XmlExportTest& t) { t.Child(t.Child(t.Head("Selector"), "Action"), "Sequence"); }},
        {"composite whose children were all deleted",
         [](XmlExportTest& t)
         {
             Node* head = t.Head("Selector");
             Node* inner = t.Child(head, "Sequence");
             t.Child(inner, "Action")->SetSelected(true);
             t.Child(inner, "Action")->SetSelected(true);
             t.graph.DeleteSelected();
         }},
        {"composite still listing only deleted children",
         [](XmlExportTest& t)
         {
             // The head's child list is not empty here, so testing its length would not do;
             // deleted entries must not count as children.
             Node* head = t.Head("Selector");
             t.Child(head, "Action")->MarkDeleted();
         }},
        {"type differing from Action only in case has no children",
         [](XmlExportTest& t) { t.Child(t.Head("Selector"), "action"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        graph.Clear();
        c.build(*this);
        ExpectRefusedLeavingFilesAlone(graph, kExportNotLinkedMessage);
    }
}

TEST_F(XmlExportTest, LoopsAndNodesReachedTwiceAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(XmlExportTest&)> build;
        // Kept per case, as these messages name the node at fault.
        std::string error;
    };
    const std::vector<Case> cases = {
        {"head linked below its own child",
         [](XmlExportTest& t)
         {
             // The walk goes Brain, Sequence, Brain and meets the head again while still below it.
             // That makes it a loop and not merely a node linked twice.
             Node* head = t.Head("Selector", "Brain");
             t.Child(head, "Sequence")->AddChild(head);
         },
         "The tree cannot be exported: the \"Selector\" node labelled \"Brain\" is linked below "
         "itself, so its links form a loop."},
        {"head linked directly below itself",
         [](XmlExportTest& t)
         {
             Node* head = t.Head("Selector");
             head->AddChild(head);
         },
         "The tree cannot be exported: a \"Selector\" node without a label is linked below "
         "itself, so its links form a loop."},
        {"loop deep below the head, after a good branch",
         [](XmlExportTest& t)
         {
             Node* head = t.Head("Selector");
             t.Child(head, "Action");
             // The links run A, B, A, with a finished leaf under B before the loop closes. The
             // message names A, the node that is reached again, not B, whose link leads back.
             Node* a = t.Child(head, "Sequence", "A");
             Node* b = t.Child(a, "RandomSequence", "B");
             t.Child(b, "Action");
             b->AddChild(a);
         },
         "The tree cannot be exported: the \"Sequence\" node labelled \"A\" is linked below "
         "itself, so its links form a loop."},
        {"action listed twice by one parent",
         [](XmlExportTest& t)
         {
             Node* head = t.Head("Selector");
             Node* leaf = t.Child(head, "Action", "Patrol");
             // The first visit to the leaf is over when the second link is met, so this is a
             // double link and not a loop.
             head->AddChild(leaf);
         },
         "The tree cannot be exported: the \"Action\" node labelled \"Patrol\" is linked in more "
         "than one place in the tree."},
        {"subtree listed by two parents",
         [](XmlExportTest& t)
         {
             Node* head = t.Head("Selector");
             Node* left = t.Child(head, "Sequence");
             Node* right = t.Child(head, "Sequence");
             Node* shared = t.Child(left, "Selector", "Shared");
             t.Child(shared, "Action");
             // Reached first through `left`, then through `right`; neither parent lists it twice.
             right->AddChild(shared);
         },
         "The tree cannot be exported: the \"Selector\" node labelled \"Shared\" is linked in "
         "more than one place in the tree."},
        {"node of another graph",
         [](XmlExportTest& t)
         {
             // Static because the export runs after this lambda has returned: a local graph would
             // be destroyed by then, leaving the head with a dangling child pointer.
             static NodeGraph other;
             Node* stranger = other.CreateNode("Action");
             stranger->SetNodeText("Far");
             Node* head = t.Head("Selector");
             head->AddChild(stranger);
         },
         "The tree cannot be exported: the \"Action\" node labelled \"Far\" is not a node of "
         "this project."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        graph.Clear();
        c.build(*this);
        ExpectRefusedLeavingFilesAlone(graph, c.error);
    }
}

// One parameter of BadTypeTest: a type that must be refused, with a name for the test it makes.
struct BadTypeCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores. The types themselves could not serve.
    const char* name;
    // A std::string and not a C string, because one of the types contains a zero byte.
    std::string type;
};

// GoogleTest finds this when it prints a parameter and shows the readable case name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const BadTypeCase& c) { return out << c.name; }

class BadTypeTest : public XmlExportTest, public ::testing::WithParamInterface<BadTypeCase>
{
};

TEST_P(BadTypeTest, TypesThatAreNotElementNamesAreRefused)
{
    // The bad type sits on a node with both a parent and a child, so the links are in order and
    // the name alone is the reason for the refusal.
    Node* head = Head("Selector");
    Child(Child(head, GetParam().type), "Action");
    EXPECT_NE(CheckExportable(graph).error.find("is not a valid XML element name"),
              std::string::npos);
    // Takes the message from the check, which shows that ExportTreeXml reports the same text. The
    // full wording is compared in BadTypeMessageNamesTheNode.
    ExpectRefusedLeavingFilesAlone(graph, CheckExportable(graph).error);
}

// The `s` suffix keeps the length of each literal: "Nul\0"s has four bytes, while as a C string it
// would end at the zero and be the valid name "Nul". Colons are refused in any place although
// XML's own grammar allows them in names. The last entries are broken UTF-8 or characters outside
// the name ranges, such as C0 AF, an overlong form of "/".
const BadTypeCase kBadTypeCases[] = {
    {"Space", "Random Selector"s},
    {"Empty", ""s},
    {"StartsWithDigit", "1Selector"s},
    {"StartsWithHyphen", "-Selector"s},
    {"StartsWithDot", ".Selector"s},
    {"Prefixed", "ns:Selector"s},
    {"StartsWithColon", ":Selector"s},
    {"Markup", "Sel>ector"s},
    {"Slash", "Sel/"s},
    {"Ampersand", "A&B"s},
    {"Tab", "Tab\tbed"s},
    {"LineFeed", "Line\n"s},
    {"Nul", "Nul\0"s},
    {"StartsWithMiddleDot", "\xC2\xB7start"s},
    {"MultiplicationSign", "\xC3\x97times"s},
    {"TruncatedUtf8", "Caf\xC3"s},
    {"NotUtf8", "Bad\xFF"s},
    {"Overlong", "Over\xC0\xAFlong"s},
    {"Surrogate", "Sur\xED\xA0\x80rogate"s},
    {"NonCharacter", "\xEF\xBF\xBE"s},
};

INSTANTIATE_TEST_SUITE_P(XmlExport, BadTypeTest, ::testing::ValuesIn(kBadTypeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(XmlExportTest, BadTypeMessageNamesTheNode)
{
    Child(Child(Head("Selector"), "Random Selector", "Chase"), "Action");
    EXPECT_EQ(CheckExportable(graph).error,
              "The tree cannot be exported: the node type \"Random Selector\" is not a valid XML "
              "element name (on the node labelled \"Chase\"). An element name starts with a "
              "letter or \"_\" and holds only letters, digits, \"-\", \"_\" and \".\", without "
              "spaces.");
    graph.Clear();
    // Without a label the part in brackets about the node is left out, and the control byte
    // appears as the four visible characters \x01.
    Child(Head("Sel\x01"), "Action");
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the message begins with this text.
    EXPECT_EQ(CheckExportable(graph).error.rfind(
                  "The tree cannot be exported: the node type \"Sel\\x01\" is not a valid XML "
                  "element name. ",
                  0),
              0u);
}

TEST_F(XmlExportTest, LabelsThatXmlCannotHoldAreRefused)
{
    struct Case
    {
        std::string label;
        std::string error;
    };
    const std::string prefix = "The tree cannot be exported: the label ";
    // The message names the first byte or character at fault: a cut or overlong sequence is
    // reported by its lead byte, so C0 AF gives 0xC0. U+FFFE and U+FFFF are well-formed UTF-8 that
    // XML excludes, hence their different wording. In the last case the quoted label is cut after
    // 40 of its 50 letters, so the bad byte shows only in the explanation.
    const std::vector<Case> cases = {
        {"Pat\x01rol", "\"Pat\\x01rol\" of an \"Action\" node holds the control character 0x01, "
                       "which an XML file cannot hold."},
        {"nul\0"s, "\"nul\\x00\" of an \"Action\" node holds the control character 0x00, which "
                   "an XML file cannot hold."},
        {"\x1F", "\"\\x1F\" of an \"Action\" node holds the control character 0x1F, which an "
                 "XML file cannot hold."},
        // Faults behind runs of plain text, at and past the eighth byte.
        {"12345678\x1F", "\"12345678\\x1F\" of an \"Action\" node holds the control character "
                         "0x1F, which an XML file cannot hold."},
        {"1234567\x01", "\"1234567\\x01\" of an \"Action\" node holds the control character "
                        "0x01, which an XML file cannot hold."},
        {"abcdefghijklmnop\xE9", "\"abcdefghijklmnop\\xE9\" of an \"Action\" node is not valid "
                                 "UTF-8 text (the byte 0xE9 cannot stand there)."},
        {"vt\x0B", "\"vt\\x0B\" of an \"Action\" node holds the control character 0x0B, which "
                   "an XML file cannot hold."},
        {"esc\x1B[0m", "\"esc\\x1B[0m\" of an \"Action\" node holds the control character 0x1B, "
                       "which an XML file cannot hold."},
        {"latin1 caf\xE9", "\"latin1 caf\\xE9\" of an \"Action\" node is not valid UTF-8 text "
                           "(the byte 0xE9 cannot stand there)."},
        {"cut \xC3", "\"cut \\xC3\" of an \"Action\" node is not valid UTF-8 text (the byte 0xC3 "
                     "cannot stand there)."},
        {"\xFF", "\"\\xFF\" of an \"Action\" node is not valid UTF-8 text (the byte 0xFF cannot "
                 "stand there)."},
        {"\x80", "\"\\x80\" of an \"Action\" node is not valid UTF-8 text (the byte 0x80 cannot "
                 "stand there)."},
        {"\xC0\xAF", "\"\\xC0\\xAF\" of an \"Action\" node is not valid UTF-8 text (the byte "
                     "0xC0 cannot stand there)."},
        {"\xE0\x80\xAF", "\"\\xE0\\x80\\xAF\" of an \"Action\" node is not valid UTF-8 text (the "
                         "byte 0xE0 cannot stand there)."},
        {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\" of an \"Action\" node is not valid UTF-8 text (the "
                         "byte 0xED cannot stand there)."},
        {"\xF4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\" of an \"Action\" node is not valid UTF-8 "
                             "text (the byte 0xF4 cannot stand there)."},
        {"x\xEF\xBF\xBE", "\"x\\xEF\\xBF\\xBE\" of an \"Action\" node holds the character U+FFFE, "
                          "which an XML file cannot hold."},
        {"\xEF\xBF\xBF", "\"\\xEF\\xBF\\xBF\" of an \"Action\" node holds the character U+FFFF, "
                         "which an XML file cannot hold."},
        {std::string(50, 'a') + "\x02",
         "\"" + std::string(40, 'a') +
             "...\" of an \"Action\" node holds the control character "
             "0x02, which an XML file cannot hold."},
    };
    for (const Case& c : cases)
    {
        // Prints the label with escapes, so that control bytes and broken UTF-8 do not reach the
        // test output raw.
        SCOPED_TRACE(::testing::PrintToString(c.label));
        graph.Clear();
        Node* head = Head("Selector");
        Child(head, "Action", "fine");
        Child(head, "Action", c.label);
        ExpectRefusedLeavingFilesAlone(graph, prefix + c.error);
    }
}

TEST_F(XmlExportTest, FileThatCannotBeCreatedIsReportedAsAFailure)
{
    // A graph the check accepts, so each failure below can only come from the file.
    Child(Head("Selector"), "Action", "Patrol");
    TempDir dir;
    // Three paths that cannot become a file: one in a folder that does not exist, one that is
    // itself a folder, and an empty one.
    for (const std::string& path : {dir.File("missing/tree.xml"), dir.Path(), std::string()})
    {
        SCOPED_TRACE(path);
        const ExportResult result = ExportTreeXml(path, graph);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.refused);
        EXPECT_NE(result.error, "");
    }
    // The failed attempts must neither create the missing folder nor leave a temporary file
    // behind.
    EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

/// Runs `work` on a thread whose stack is only 256 KiB, as a recursion as deep as the tree
/// would overflow it.
void RunOnSmallStack(std::function<void()> work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes.
    // The work therefore travels as the void* argument.
    const auto run = [](void* argument) -> void*
    {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    // Passing the address of a local is fine only because the thread is joined before this
    // function returns.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    // The attributes are read when the thread is created, so they can go while it is still
    // running.
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

TEST_F(XmlExportTest, DeepChainNeedsNoDeepStack)
{
    // 256 KiB shared among 5000 levels leaves about 52 bytes a level, too little for a recursive
    // walk's stack frames.
    constexpr unsigned kDepth = 5000;
    Node* node = Head("Sequence");
    // Starts at 1 because the head is already the first level.
    for (unsigned level = 1; level < kDepth; ++level)
        node = Child(node, "Sequence");
    std::string expected = "<Root>\n";
    for (unsigned level = 1; level <= kDepth; ++level)
        expected += std::string(level, '\t') + "<Sequence>\n";
    expected += std::string(kDepth + 1, '\t') + "<Action>bottom</Action>\n";
    // Closing tags come in reverse, from 5000 tabs down to one. The unsigned counter stops the
    // loop on reaching 0, before it could wrap.
    for (unsigned level = kDepth; level >= 1; --level)
        expected += std::string(level, '\t') + "</Sequence>\n";
    expected += "</Root>\n";
    Child(node, "Action", "bottom");

    // Filled in by the worker thread and examined after the join, so that the expectations run on
    // the test's own thread.
    ExportCheck check;
    std::string written;
    RunOnSmallStack(
        [&]
        {
            check = CheckExportable(graph);
            if (check.head == nullptr)
                return;
            std::ostringstream out;
            WriteTreeXml(out, graph, *check.head);
            written = out.str();
        });
    EXPECT_EQ(check.error, "");
    // Compared inside EXPECT_TRUE because a mismatch in EXPECT_EQ would print both texts, each
    // over 25 million bytes: the tabs alone are 2 * 12,502,500.
    EXPECT_TRUE(written == expected) << "the deep chain was not written as expected";

    // A loop at the bottom of the chain is found on the small stack as well.
    node->AddChild(graph.Nodes.front().get());
    RunOnSmallStack([&] { check = CheckExportable(graph); });
    // A refusal yields both a null head and a message; the code above relies on that when it tests
    // the head before writing.
    EXPECT_EQ(check.head, nullptr);
    EXPECT_NE(check.error.find("form a loop"), std::string::npos);
}
} // namespace
