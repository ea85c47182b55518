// The export as written to a file, for trees whose walk takes the export's less common turns:
// labels that need the careful path beside plain ones, several heads, nodes the walk does not
// reach, and a model whose links and parents disagree.
#include "model/Node.h"
#include "files/XmlExport.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace std::string_literals;

class XmlExportFileTest : public ::testing::Test
{
public:
    NodeGraph graph;

    Node* Make(const std::string& type, const std::string& label = "", bool head = false)
    {
        Node* node = graph.CreateNode(type);
        node->NodeText = label;
        node->IsHead = head;
        return node;
    }
    Node* Child(Node* parent, const std::string& type, const std::string& label = "")
    {
        Node* node = Make(type, label);
        parent->AddChild(node);
        return node;
    }

    /// Exports to a fresh folder; the file's bytes, or the refusal with no file left behind.
    std::string ExportedFile()
    {
        TempDir dir;
        const std::string path = dir.File("tree.xml");
        const ExportResult result = ExportTreeXml(path, graph);
        if (!result.ok)
        {
            EXPECT_TRUE(result.refused);
            EXPECT_TRUE(FolderEntries(dir.Path()).empty());
            return "refused: " + result.error;
        }
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tree.xml"});
        const std::string written = ReadFileBytes(path);
        EXPECT_EQ(CheckExportable(graph).size, written.size()) << "the size the check worked out";
        return written;
    }
};

TEST_F(XmlExportFileTest, LabelsAreEscapedInTheFileWhateverTheirNeighbours)
{
    struct Case
    {
        std::string label;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"1234567", "1234567"},
        {"12345678", "12345678"},
        {"&2345678", "&amp;2345678"},
        {"1234567<", "1234567&lt;"},
        {"12345678>", "12345678&gt;"},
        {"123456789abcdef&", "123456789abcdef&amp;"},
        {"<23456789abcdefgh", "&lt;23456789abcdefgh"},
        {"Label & <text>", "Label &amp; &lt;text&gt;"},
        {"tab\there", "tab\there"},
        {"plain words then a line\nbreak", "plain words then a line\nbreak"},
        {"caf\xC3\xA9 & \xF0\x9F\x98\x80 <", "caf\xC3\xA9 &amp; \xF0\x9F\x98\x80 &lt;"},
        {"del \x7F and ]]>", "del \x7F and ]]&gt;"},
    };
    // Every label beside a plain one and under a deeper branch, so that a label written the
    // careful way must leave what comes before and after it intact.
    Node* head = Make("Selector", "", true);
    Node* deep = head;
    std::string expected = "<Root>\n\t<Selector>\n";
    std::string closing = "\t</Selector>\n</Root>\n";
    std::string indent = "\t\t";
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        deep = Child(deep, i % 2 == 0 ? "Sequence" : "Parallel.Node-2");
        Child(deep, "Action", cases[i].label);
        Child(deep, "Action", "plain");
        const std::string tag = i % 2 == 0 ? "Sequence" : "Parallel.Node-2";
        expected += indent + "<" + tag + ">\n";
        expected += indent + "\t<Action>" + cases[i].written + "</Action>\n";
        expected += indent + "\t<Action>plain</Action>\n";
        closing = indent + "</" + tag + ">\n" + closing;
        indent += '\t';
    }
    EXPECT_EQ(ExportedFile(), expected + closing);
}

TEST_F(XmlExportFileTest, TreesWalkedFromTheRightHead)
{
    struct Case
    {
        const char* name;
        std::function<void(XmlExportFileTest&)> build;
        std::string written; ///< the file, or "refused: " and the message
    };
    const std::vector<Case> cases = {
        {"a later head inside the first head's tree",
         [](XmlExportFileTest& t)
         {
             Node* outer = t.Make("Selector", "", true);
             Node* inner = t.Child(outer, "Sequence");
             inner->IsHead = true;
             t.Child(inner, "Action", "inner");
             t.Child(outer, "Action", "outer");
         },
         "<Root>\n\t<Sequence>\n\t\t<Action>inner</Action>\n\t</Sequence>\n</Root>\n"},
        {"the first head's tree is faulty, the last one's is not",
         [](XmlExportFileTest& t)
         {
             t.Child(t.Make("Bad Name", "", true), "Action", "\x01");
             t.Child(t.Make("Sequence", "", true), "Action", "good");
         },
         "<Root>\n\t<Sequence>\n\t\t<Action>good</Action>\n\t</Sequence>\n</Root>\n"},
        {"the first head's tree loops, the last one's does not",
         [](XmlExportFileTest& t)
         {
             Node* first = t.Make("Selector", "", true);
             t.Child(first, "Sequence")->AddChild(first);
             t.Child(t.Make("Sequence", "", true), "Action", "good");
         },
         "<Root>\n\t<Sequence>\n\t\t<Action>good</Action>\n\t</Sequence>\n</Root>\n"},
        {"deleted nodes and a linked loop the walk does not reach",
         [](XmlExportFileTest& t)
         {
             Node* head = t.Make("Selector", "", true);
             t.Child(head, "Action", "kept");
             t.Child(head, "Action", "gone")->IsDeleted = true;
             Node* a = t.Make("Selector");
             t.Child(a, "Selector")->AddChild(a);
         },
         "<Root>\n\t<Selector>\n\t\t<Action>kept</Action>\n\t</Selector>\n</Root>\n"},
        {"a fault in the tree, and a branch without children elsewhere",
         [](XmlExportFileTest& t)
         {
             t.Child(t.Make("Selector", "", true), "Action", "\x02");
             Node* a = t.Make("Selector");
             Node* b = t.Child(a, "Sequence");
             b->AddChild(a);
             t.Child(b, "Sequence");
         },
         "refused: "s + kExportNotLinkedMessage},
        {"a branch whose only child was deleted, inside a tree that reaches every live node",
         [](XmlExportFileTest& t)
         {
             Node* head = t.Make("Selector", "", true);
             t.Child(head, "Action");
             t.Child(t.Child(head, "Sequence"), "Action")->IsDeleted = true;
         },
         "refused: "s + kExportNotLinkedMessage},
        {"a child listed by the head without the head as its parent",
         [](XmlExportFileTest& t)
         {
             Node* head = t.Make("Selector", "", true);
             head->Children.push_back(t.Make("Action", "orphan"));
         },
         "refused: "s + kExportNotLinkedMessage},
        {"a loop under the only head",
         [](XmlExportFileTest& t)
         {
             Node* head = t.Make("Selector", "Top", true);
             t.Child(t.Child(head, "Sequence"), "Action");
             head->Children.front()->AddChild(head);
         },
         "refused: The tree cannot be exported: the \"Selector\" node labelled \"Top\" is "
         "linked below itself, so its links form a loop."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        graph.Clear();
        c.build(*this);
        EXPECT_EQ(ExportedFile(), c.written);
        const ExportCheck check = CheckExportable(graph);
        EXPECT_EQ(check.head == nullptr, c.written.rfind("refused: ", 0) == 0);
    }
}
} // namespace
