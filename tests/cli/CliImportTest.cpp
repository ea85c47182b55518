// kestrel-cli import, run as its own process: the XML people write that it reads, what it
// refuses and where, the round trip with the export on generated projects, a tree a million
// deep, and the picture of an imported tree.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include "files/ProjectReader.h"
#include "files/ProjectWriter.h"
#include "model/Node.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace
{
// Seeded at the output path before each XmlCase runs. It is not a project, so a case that is read
// proves the import replaced it, and a refused one must leave exactly these bytes.
const std::string kOld = "the file that was there\n";

/// Runs kestrel-cli in a UTF-8 locale, as the labels beyond ASCII need.
ProcessResult RunUtf8Cli(const std::vector<std::string>& args, const ProcessOptions& options = {})
{
    // env sets the locale for the child process alone, so the test process keeps its own. It is
    // named by its full path, and the cli's arguments follow the cli's path unchanged.
    std::vector<std::string> argv{"/usr/bin/env", "LC_ALL=C.UTF-8", KESTREL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
}

// One table row serves both outcomes, and place decides which. Lines and columns count from 1, and
// a tab is one column: in UndefinedEntity the second line is a tab, then "<Action>" in columns 2
// to 9, so "&lol;" is expected at 2:10.
struct XmlCase
{
    // Becomes the parameter part of the test's name, so googletest needs it unique in the suite
    // and made of letters, digits or underscores.
    const char* name;
    // A std::string, not a pointer to a literal, because the Utf16 row holds zero bytes in its
    // text, which a C string would end at.
    std::string xml;
    /// "" when the text is read; otherwise "LINE:COLUMN" and a piece of the message.
    const char* place;
    // The whole label of the first node when the text is read, compared for equality; just a
    // fragment of the error line when it is refused.
    std::string words;
};

// googletest finds this through the namespace of XmlCase, so the two must stay together. Failures
// then show the row's name instead of a dump of its contents, which for some rows runs past 65536
// bytes.
void PrintTo(const XmlCase& c, std::ostream* out) { *out << c.name; }

// Holds no state: each row makes its own TempDir in the test body, so no row sees another's output
// file.
class CliImportXml : public ::testing::TestWithParam<XmlCase>
{
};

TEST_P(CliImportXml, ReadsOrRefusesAtThePlace)
{
    const XmlCase& c = GetParam();
    TempDir dir;
    WriteFileBytes(dir.File("p.json"), kOld);
    ProcessOptions options;
    options.stdinText = c.xml;
    // The "-" makes import read the XML from standard input, which is why the errors expected
    // below name "<stdin>" as the file.
    const ProcessResult result = RunUtf8Cli({"import", "-", dir.File("p.json")}, options);
    if (std::string(c.place).empty())
    {
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        NodeGraph graph;
        std::string text = ReadFileBytes(dir.File("p.json"));
        // These two are ASSERTs because the checks after them index Nodes[0], which must not
        // happen on a graph that did not load or is empty.
        ASSERT_TRUE(LoadProjectText(text, graph).ok);
        ASSERT_FALSE(graph.Nodes.empty());
        // Root itself makes no node: the one element inside it becomes the first node and the
        // head.
        EXPECT_TRUE(graph.Nodes[0]->IsHead());
        EXPECT_EQ(graph.Nodes[0]->NodeText(), c.words);
        return;
    }
    EXPECT_EQ(result.status, 1);
    const std::string start = std::string("<stdin>:") + c.place + ": error: ";
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix test. For Mismatched the line must begin "<stdin>:2:12: error: ".
    EXPECT_EQ(result.err.rfind(start, 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.words), std::string::npos) << result.err;
    // One line break means one error line: a refusal stops at the first trouble and prints no
    // further messages after it.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // A refusal must neither change the old output file nor, as the folder listing checks, leave a
    // half-written or temporary file beside it.
    EXPECT_EQ(ReadFileBytes(dir.File("p.json")), kOld);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"p.json"});
}

// Fully expanded, lol9 would be 10 * 8 * 8 * 8 = 5120 copies of "lol", 15360 bytes. That is below
// the 65536 bytes a label may have, so the label limit would not catch it. The row expects the
// refusal at 2:1, where the DOCTYPE begins, before any reference is reached.
const char kLaughs[] = "<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE Root [\n"
                       " <!ENTITY lol \"lol\">\n"
                       " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                       " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
                       " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                       " <!ENTITY lol9 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
                       "]>\n"
                       "<Root><Action>&lol9;</Action></Root>\n";

// The first node's label for a text that is read (the top element is an Action there).
INSTANTIATE_TEST_SUITE_P(
    Inputs, CliImportXml,
    ::testing::Values(
        XmlCase{"Declaration",
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root><Action>x</Action></Root>", "",
                "x"},
        XmlCase{"ByteOrderMarkAndCrLf",
                "\xEF\xBB\xBF<Root>\r\n\t<Action>a\r\nb</Action>\r\n</Root>\r\n", "", "a\nb"},
        XmlCase{"CommentsCdataReferences",
                "<!-- before --><Root><!--a--><Action> &lt;&#65;&#x42;<!-- in -->"
                "<![CDATA[&<]]>\xC3\xA9 </Action></Root><!-- after -->",
                "", " <AB&<\xC3\xA9 "},
        XmlCase{"ProcessingInstruction", "<?tool run?><Root><?x?><Action/></Root>", "", ""},
        XmlCase{"EmptyBranch", "<Root><Sequence/></Root>", "", ""},
        XmlCase{"NoText", "", "1:1", "not well-formed XML: no element found"},
        XmlCase{"Mismatched", "<Root>\n<Action>x</Root>", "2:12",
                "not well-formed XML: mismatched tag"},
        XmlCase{"JunkAfter", "<Root><Action/></Root>junk", "1:23",
                "not well-formed XML: junk after"},
        XmlCase{"InvalidUtf8", "<Root><Action>\xFF</Action></Root>", "1:15", "not well-formed XML"},
        XmlCase{"UndefinedEntity", "<Root>\n\t<Action>&lol;</Action></Root>", "2:10",
                "undefined entity"},
        XmlCase{"TopNotRoot", "<Tree><Action/></Tree>", "1:1", "top element is 'Tree'"},
        XmlCase{"RootEmpty", "<Root>\n</Root>", "1:1", "'Root' holds no element"},
        XmlCase{"RootSelfClosed", "<Root/>", "1:1", "'Root' holds no element"},
        XmlCase{"RootTwoElements", "<Root>\n\t<Action>a</Action>\n\t<Action>b</Action>\n</Root>",
                "3:2", "a second element 'Action'"},
        XmlCase{"Attributes", "<Root>\n  <Selector id=\"1\" name='x'><Action/></Selector></Root>",
                "2:3", "the attributes 'id', 'name'"},
        XmlCase{"AttributeOnRoot", "<Root version=\"2\"><Action/></Root>", "1:1",
                "the attribute 'version'"},
        XmlCase{"TextBesideChildren",
                "<Root><Sequence>\n\t\tstray<Action>a</Action></Sequence></Root>", "2:3",
                "text in the branch element 'Sequence'"},
        XmlCase{"TextAfterChildren",
                "<Root><Sequence><Action>a</Action>\xC3\xA9\xC3\xA9 x</Sequence></Root>", "1:35",
                "text in the branch element 'Sequence'"},
        XmlCase{"TextInRoot", "<Root>hello<Action/></Root>", "1:7", "text in 'Root'"},
        XmlCase{"ActionWithChild", "<Root><Action>a<Action>b</Action></Action></Root>", "1:16",
                "inside an 'Action'"},
        XmlCase{"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root/>", "1:1",
                "the encoding 'ISO-8859-1'"},
        XmlCase{"Utf16", std::string("\xFF\xFE<\0R\0", 6), "1:1", "UTF-16"},
        XmlCase{"LabelAtTheLimit", "<Root><Action>" + std::string(65536, 'a') + "</Action></Root>",
                "", std::string(65536, 'a')},
        XmlCase{"LabelTooLong", "<Root>\n <Action>" + std::string(65537, 'a') + "</Action></Root>",
                "2:2", "longer than the 65536 bytes"},
        XmlCase{"TypeTooLong", "<Root><" + std::string(4097, 'S') + "/></Root>", "1:7",
                "at most 4096"},
        XmlCase{"ColonInName", "<Root><ns:Sel><Action/></ns:Sel></Root>", "1:7",
                "'ns:Sel' cannot be a node type"},
        XmlCase{"BillionLaughs", kLaughs, "2:1", "document type declaration"},
        XmlCase{"ExternalEntity",
                "<?xml version=\"1.0\"?>\n<!-- x -->  <!DOCTYPE Root [<!ENTITY xxe SYSTEM "
                "\"file:///etc/passwd\">]>\n<Root><Action>&xxe;</Action></Root>",
                "2:13", "document type declaration"},
        XmlCase{"ExternalDtd",
                "<!DOCTYPE Root SYSTEM \"http://127.0.0.1:9/t.dtd\"><Root><Action/></Root>", "1:1",
                "document type declaration"}),
    [](const ::testing::TestParamInfo<XmlCase>& param) { return std::string(param.param.name); });

/// A project that exports: a random tree under the head, every branch with children, the
/// labels full of what XML must escape or keeps as it is.
std::string ExportableProject(unsigned seed)
{
    // The standard fixes the numbers this generator gives for a seed, and they are reduced with %
    // rather than through a distribution, whose results differ between libraries. A failing seed
    // therefore makes the same choices everywhere.
    std::mt19937 random(seed);
    // "Action" is left out, so a node typed from this list can take children. The last type has a
    // letter beyond ASCII, to carry one through an XML element name as well as through labels.
    const char* const branches[] = {"Selector", "Sequence", "RandomSelector", "Caf\xC3\xA9"};
    // "]]>" may not stand unescaped in XML text, and "&amp;" must come back as those five
    // characters, not as "&". There is no carriage return, since it would come back as a line
    // feed; a test of its own covers that. The 13 here must match the modulus used when picking.
    const char* const pieces[] = {"a",  " ",  "&",   "<",        ">",     "\"", "'",
                                  "\t", "\n", "]]>", "\xC3\xA9", "&amp;", "x"};
    NodeGraph graph;
    Node* head = graph.CreateNode(branches[random() % 4]);
    head->SetHead(true);
    // The nodes that may be given children. It starts with the head and never shrinks, so the
    // modulus below is never zero and each new node hangs somewhere under the head.
    std::vector<Node*> open{head};
    // Between 3 and 42 nodes besides the head, before the childless branches are filled up.
    const std::size_t count = 3 + random() % 40;
    for (std::size_t i = 0; i < count; ++i)
    {
        Node* parent = open[random() % open.size()];
        const bool leaf = random() % 2 == 0;
        Node* node = graph.CreateNode(leaf ? "Action" : branches[random() % 4]);
        // Labels of branch nodes are not exported; they are given one to see it dropped.
        for (std::size_t k = random() % 6; k > 0; --k)
            node->SetNodeText(node->NodeText() + pieces[random() % 13]);
        parent->AddChild(node);
        if (!leaf)
            open.push_back(node);
    }
    // Gives each branch still without children an empty Action, which keeps the promise that every
    // branch has some. The new nodes are not added to open, so the loop does not change the vector
    // it walks.
    for (Node* branch : open)
        if (branch->Children().empty())
            branch->AddChild(graph.CreateNode("Action"));
    std::ostringstream out;
    SaveProjectJson(out, graph);
    return out.str();
}

/// Whether the trees under the heads hold the same types, Action labels and child order.
void ExpectSameTree(const NodeGraph& a, const NodeGraph& b)
{
    // Pairs of nodes still to be compared, kept here instead of on the call stack, so the depth of
    // a tree does not matter.
    std::vector<std::pair<const Node*, const Node*>> stack;
    for (const auto& x : a.Nodes)
        for (const auto& y : b.Nodes)
            if (x->IsHead() && y->IsHead())
                stack.push_back({x.get(), y.get()});
    // The loops above push one pair for each combination of heads, so a single pair means exactly
    // one head on each side. Without this check two graphs with no head would compare nothing and
    // pass.
    ASSERT_EQ(stack.size(), 1u);
    while (!stack.empty())
    {
        // Copied out, not bound by reference, because pop_back destroys the element on the next
        // line.
        const auto [x, y] = stack.back();
        stack.pop_back();
        ASSERT_EQ(x->NodeType(), y->NodeType());
        // The check is not symmetric: a is the project before the export and b the one imported. A
        // branch label in a is ignored, and the same node in b must have none, so swapping the
        // arguments would make the test fail.
        if (x->IsFunction())
            ASSERT_EQ(x->NodeText(), y->NodeText());
        else
            ASSERT_EQ(y->NodeText(), "");
        // Must come before the loop, which indexes the children of y by the count of x.
        ASSERT_EQ(x->Children().size(), y->Children().size());
        for (std::size_t i = 0; i < x->Children().size(); ++i)
            stack.push_back({x->Children()[i], y->Children()[i]});
    }
}

TEST(CliImport, RoundTripsWithTheExportOnGeneratedProjects)
{
    TempDir dir;
    for (unsigned seed = 1; seed <= 15; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string project = ExportableProject(seed);
        WriteFileBytes(dir.File("p.json"), project);
        ASSERT_EQ(RunUtf8Cli({"export", dir.File("p.json"), dir.File("p.xml")}).status, 0);
        const ProcessResult imported =
            RunUtf8Cli({"import", dir.File("p.xml"), dir.File("q.json")});
        ASSERT_EQ(imported.status, 0) << imported.err;
        ASSERT_EQ(RunUtf8Cli({"export", dir.File("q.json"), dir.File("q.xml")}).status, 0);
        // The second export must repeat the first byte for byte. This alone would miss something
        // the export itself loses or alters, so the graphs are compared as well below.
        EXPECT_EQ(ReadFileBytes(dir.File("q.xml")), ReadFileBytes(dir.File("p.xml")));

        NodeGraph original;
        NodeGraph back;
        std::string text = project;
        ASSERT_TRUE(LoadProjectText(text, original).ok);
        std::string backText = ReadFileBytes(dir.File("q.json"));
        ASSERT_TRUE(LoadProjectText(backText, back).ok);
        // The original goes first, as ExpectSameTree lets only its first argument have labels on
        // branches.
        ExpectSameTree(original, back);
        // Written by the editor's writer and already laid out: saving (but for the TagCount a
        // load moves on) and laying out again change nothing.
        std::ostringstream saved;
        SaveProjectJson(saved, back);
        const std::string resaved = saved.str();
        const std::string written = ReadFileBytes(dir.File("q.json"));
        // TagCount is written ahead of the nodes, so comparing from "Nodes" onwards leaves it out
        // and covers all the rest.
        EXPECT_EQ(resaved.substr(resaved.find("\"Nodes\"")),
                  written.substr(written.find("\"Nodes\"")));
        // Written to a third file so that q.json stays as the import left it and can be compared
        // with the result.
        ASSERT_EQ(RunUtf8Cli({"layout", dir.File("q.json"), "-o", dir.File("r.json")}).status, 0);
        EXPECT_EQ(ReadFileBytes(dir.File("r.json")), ReadFileBytes(dir.File("q.json")));
    }
}

TEST(CliImport, ACarriageReturnInALabelComesBackAsALineFeed)
{
    TempDir dir;
    // The doubled backslashes put the JSON escapes \r and \n into the file, not raw control
    // characters; the label gets its carriage returns when the project is loaded.
    WriteFileBytes(dir.File("p.json"),
                   "{\"TagCount\": 2, \"Nodes\": [" + NodeJson("Selector", "", true, 0, -1) + "," +
                       NodeJson("Action", "one\\r\\ntwo\\rthree", false, 1, 0) + "]}");
    ASSERT_EQ(RunCli({"export", dir.File("p.json"), dir.File("p.xml")}).status, 0);
    ASSERT_EQ(RunCli({"import", dir.File("p.xml"), dir.File("q.json")}).status, 0);
    // An XML parser turns a carriage return and line feed pair into one line feed, and a lone
    // carriage return into another. So "one" and "two" are one line feed apart, not two.
    EXPECT_NE(ReadFileBytes(dir.File("q.json")).find("\"NodeText\" : \"one\\ntwo\\nthree\""),
              std::string::npos);
}

/// The first and the last `count` bytes of the file at `path`.
std::pair<std::string, std::string> Ends(const std::string& path, std::size_t count)
{
    // Binary, so that the offsets are true byte counts. Reading just the ends spares the test from
    // holding a file of a million nodes in memory.
    std::ifstream in(path, std::ios::binary);
    std::string head(count, '\0');
    std::string tail(count, '\0');
    in.read(head.data(), static_cast<std::streamsize>(count));
    // The file must have at least count bytes. With fewer, the first read already fails and tail
    // stays all zero bytes, so a search in it finds nothing.
    in.seekg(-static_cast<std::streamoff>(count), std::ios::end);
    in.read(tail.data(), static_cast<std::streamsize>(count));
    return {head, tail};
}

TEST(CliImport, AMillionDeepTreeImportsLaidOut)
{
    TempDir dir;
    // Counts nodes, not Sequences: 999999 Sequences and the Action at the bottom. Code that called
    // itself once a level would need about a million nested calls.
    constexpr std::size_t kDepth = 1000000;
    std::string xml = "<Root>";
    // Each Sequence costs 10 bytes to open and 11 to close, hence 21 a level; Root's tags and the
    // Action take 34 more, which the 40 covers.
    xml.reserve(21 * kDepth + 40);
    for (std::size_t i = 0; i < kDepth - 1; ++i)
        xml += "<Sequence>";
    xml += "<Action>deep</Action>";
    for (std::size_t i = 0; i < kDepth - 1; ++i)
        xml += "</Sequence>";
    xml += "</Root>";
    WriteFileBytes(dir.File("deep.xml"), xml);
    const ProcessResult imported = RunCli({"import", dir.File("deep.xml"), dir.File("deep.json")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The Action is the last node written, so the tail holds it. It stands on row 999999 counted
    // from 0, and at 171 a row that gives 999999 * 171 = 170999829, the y expected below.
    const auto [head, tail] = Ends(dir.File("deep.json"), 200);
    // Root gets no tag, so a million nodes leave TagCount at exactly 1000000.
    EXPECT_EQ(head.rfind("{\n\t\"TagCount\" : 1000000,\n", 0), 0u) << head;
    // Every row as high as the highest node, the Action at the bottom (17 + 40 + 2 * 17 and
    // 20 above and below for its connectors), and 40 between rows: 171 a row. The Sequences,
    // 127 wide ("Sequence [0]" is 85), stand at x = 0, the Action, 100 wide, centred under
    // them at 14 (the centre of 127 is 63.5, of 100 is 50; 13.5 rounded to the right).
    EXPECT_NE(tail.find("\"NodeText\" : \"deep\",\n\t\t\t\"Position\" : [14, 170999829],\n"
                        "\t\t\t\"HalfExtent\" : [100, 91],"),
              std::string::npos)
        << tail;
}

TEST(CliImport, AnImportedTreeIsDrawnAsItsPicture)
{
    TempDir dir;
    const ProcessResult imported =
        RunUtf8Cli({"import", TestDataPath("import/hand_written.xml"), dir.File("p.json")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    ASSERT_EQ(RunUtf8Cli({"render", dir.File("p.json"), dir.File("p.png")}).status, 0);
    // Compares the files, not the pixels: a change in how the PNG is encoded fails here even if
    // the picture looks the same.
    EXPECT_EQ(ReadFileBytes(dir.File("p.png")),
              ReadFileBytes(TestDataPath("import/hand_written.png")));
}
} // namespace
