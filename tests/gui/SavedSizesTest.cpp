// What File > Save writes as each node's size: the size the canvas draws it at, whether the
// canvas has drawn it yet or not. The canvas measures texts only for nodes it can see, so a
// node far out of view, one opened or made since the last repaint, and one whose texts changed
// since then are the cases that matter.
#include "CanvasTestSupport.h"
#include "CliTestSupport.h"
#include "GuiTestSupport.h"

#include "TestFiles.h"
#include "app/Ids.h"
#include "app/MainFrame.h"
#include "canvas/CanvasProbe.h"
#include "canvas/EditorGraph.h"
#include "files/ProjectReader.h"

#include <wx/dcmemory.h>

#include <map>

namespace
{
// A head in view with a child in view, and a node 30,000 px to the right that no repaint of
// this window can reach. Every size in the file is wrong on purpose.
const char* const kProject =
    "{\"TagCount\": 3, \"Nodes\": ["
    "{\"NodeType\": \"Selector\", \"NodeText\": \"\", \"Position\": [30, 40], "
    "\"HalfExtent\": [1, 1], \"IsHead\": true, \"Tag\": 0, \"ParentTag\": -1},"
    "{\"NodeType\": \"Action\", \"NodeText\": \"Patrol\", \"Position\": [30, 200], "
    "\"HalfExtent\": [1, 1], \"IsHead\": false, \"Tag\": 1, \"ParentTag\": 0},"
    "{\"NodeType\": \"Selector\", \"NodeText\": \"far\", \"Position\": [30000, 40], "
    "\"HalfExtent\": [300, 200], \"IsHead\": false, \"Tag\": 2, \"ParentTag\": -1}]}";

class SavedSizesTest : public MainFrameTest
{
protected:
    /// Every node's HalfExtent in the file at `path`, by tag.
    static std::map<std::uint32_t, wxPoint> SavedSizes(const std::string& path)
    {
        std::string text = ReadFileBytes(path);
        NodeGraph saved;
        EXPECT_TRUE(LoadProjectText(text, saved).ok) << text;
        std::map<std::uint32_t, wxPoint> sizes;
        for (const auto& node : saved.Nodes)
            sizes[node->Tag] = node->HalfExtent();
        return sizes;
    }

    /// Every live node's size in a drawing of everything, each node measured as it is drawn.
    std::map<std::uint32_t, wxPoint> DrawnSizes()
    {
        CanvasProbe probe(*Canvas());
        probe.m_cullToView = false;
        wxBitmap bitmap(Canvas()->GetClientSize().x, Canvas()->GetClientSize().y, 24);
        {
            wxMemoryDC dc(bitmap);
            Canvas()->Paint(dc);
        }
        probe.m_cullToView = true;
        std::map<std::uint32_t, wxPoint> sizes;
        for (const auto& node : gNodeGraph.Nodes)
            if (!node->IsDeleted())
                sizes[node->Tag] = node->HalfExtent();
        return sizes;
    }

    /// A repaint of the window through its paint event.
    void PaintWindow()
    {
        Canvas()->Refresh();
        Canvas()->Update();
        PumpEvents();
    }

    TempDir m_dir;
};
} // namespace

TEST_F(SavedSizesTest, SaveWritesTheDrawnSizeOfNodesNeverDrawnChangedOrNewSinceTheLastRepaint)
{
    const std::string path = m_dir.File("sizes.json");
    WriteFileBytes(path, kProject);
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(path));
    ASSERT_EQ(gNodeGraph.Nodes.size(), 3u);
    PaintWindow();

    // Since that repaint: a label that widens its node, a node made as the toolbar makes
    // them, out of view, and a child linked under it that changes its title.
    gNodeGraph.Nodes[1]->SetNodeText("a label wide enough to widen its node");
    Node* made = gNodeGraph.CreateNode("Sequence");
    made->SetPosition(wxPoint(-40000, 300));
    made->SetNodeText("made");
    Node* second = gNodeGraph.CreateNode("Action");
    second->SetPosition(wxPoint(-40000, 500));
    gNodeGraph.Link(made, gNodeGraph.CreateNode("Action"));
    gNodeGraph.Link(made, second);
    Command(ID_SAVE);

    const std::map<std::uint32_t, wxPoint> saved = SavedSizes(path);
    const std::map<std::uint32_t, wxPoint> drawn = DrawnSizes();
    ASSERT_EQ(saved.size(), drawn.size());
    for (const auto& [tag, size] : drawn)
        EXPECT_EQ(saved.at(tag), size) << "node " << tag;
    // "Selector [0]" measures 75 x 17 and "far" 17 high: 1.5 x 75 wide, 17 + 40 (+ 2 x 17).
    EXPECT_EQ(saved.at(0), wxPoint(112, 57));
    EXPECT_EQ(saved.at(2), wxPoint(112, 91));
}

TEST_F(SavedSizesTest, SaveRightAfterOpenWritesDrawnSizes)
{
    const std::string path = m_dir.File("unpainted.json");
    WriteFileBytes(path, kProject);
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(path));
    Command(ID_SAVE);
    const std::map<std::uint32_t, wxPoint> saved = SavedSizes(path);
    EXPECT_EQ(saved, DrawnSizes());
    EXPECT_EQ(saved.at(2), wxPoint(112, 91));
}

TEST_F(SavedSizesTest, SavedSizesAreTheOnesKestrelCliLaysOutWith)
{
    // Nodes whose sizes come from different parts of their texts: a title that decides the
    // width, link orders of two digits, a label wider than the title, a label long enough to
    // be measured in pieces, and nodes far from the view in every direction.
    std::string nodes;
    unsigned tag = 0;
    const auto add = [&](const std::string& type, const std::string& text, int x, int y, int parent)
    {
        nodes += std::string(nodes.empty() ? "" : ",") + "{\"NodeType\": \"" + type +
                 "\", \"NodeText\": \"" + text + "\", \"Position\": [" + std::to_string(x) + ", " +
                 std::to_string(y) +
                 "], \"HalfExtent\": [1, 1], \"IsHead\": " + (tag == 0 ? "true" : "false") +
                 ", \"Tag\": " + std::to_string(tag) +
                 ", \"ParentTag\": " + std::to_string(parent) + "}";
        ++tag;
    };
    add("Selector", "", 30, 40, -1);
    for (int i = 0; i < 12; ++i)
        add(i % 2 ? "Action" : "Selector", i % 3 ? "" : "Patrol " + std::to_string(i),
            -50000 + 200 * i, 60000, 0);
    add("Sequence", "a label far wider than the type above it", 80000, -70000, -1);
    add("Action", std::string(5000, 'w'), -90000, -90000, -1);
    // The editor saves over `path`; kestrel-cli lays out the same project as it was.
    const std::string project =
        "{\"TagCount\": " + std::to_string(tag) + ", \"Nodes\": [" + nodes + "]}";
    const std::string path = m_dir.File("editor.json");
    const std::string original = m_dir.File("cli.json");
    WriteFileBytes(path, project);
    WriteFileBytes(original, project);

    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(path));
    ASSERT_EQ(gNodeGraph.Nodes.size(), tag);
    PaintWindow();
    Command(ID_SAVE);
    const std::map<std::uint32_t, wxPoint> saved = SavedSizes(path);

    const std::string laidOut = m_dir.File("laid-out.json");
    const ProcessResult cli = RunCli({"layout", original, "-o", laidOut});
    ASSERT_EQ(cli.status, 0) << cli.err;
    const std::map<std::uint32_t, wxPoint> measured = SavedSizes(laidOut);
    ASSERT_EQ(saved.size(), tag);
    EXPECT_EQ(measured, saved);
    // "Selector [0]" measures 75 x 17: 1.5 x 75 wide, 17 + 40 high.
    EXPECT_EQ(saved.at(0), wxPoint(112, 57));
    for (const auto& [node, size] : saved)
        EXPECT_NE(size, wxPoint(1, 1)) << "node " << node << " kept the size the file gave it";
}
