// The File and Help commands, driven through the real menu commands of the real frame with
// every dialog answered by the testing hook.
#include "GuiTestSupport.h"

#include "app/AppGlobals.h"
#include "app/Ids.h"
#include "LogCapture.h"
#include "app/MainFrame.h"
#include "model/Node.h"
#include "canvas/SpriteSheetPanel.h"

#include <wx/panel.h>

#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator counts what it holds (sanitizer/allocator_interface.h, which
// not every compiler installs).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
// Two nodes: a head Selector with tag 0 and an Action whose ParentTag 0 links it below. MakeWork
// also builds two nodes, so the tests tell the trees apart by type and text ("Patrol" against
// "Work"), not by the node count.
const char* const kGuardProject = "{\n"
                                  "\t\"TagCount\" : 2,\n"
                                  "\t\"Nodes\" :\n"
                                  "\t[\n"
                                  "\t\t{\n"
                                  "\t\t\t\"NodeType\" : \"Selector\",\n"
                                  "\t\t\t\"NodeText\" : \"\",\n"
                                  "\t\t\t\"Position\" : [40, 60],\n"
                                  "\t\t\t\"HalfExtent\" : [100, 50],\n"
                                  "\t\t\t\"IsHead\" : true,\n"
                                  "\t\t\t\"Tag\" : 0,\n"
                                  "\t\t\t\"ParentTag\" : -1,\n"
                                  "\t\t\t\"Index\" : 0\n"
                                  "\t\t}\n"
                                  "\t\t,\n"
                                  "\t\t{\n"
                                  "\t\t\t\"NodeType\" : \"Action\",\n"
                                  "\t\t\t\"NodeText\" : \"Patrol\",\n"
                                  "\t\t\t\"Position\" : [40, 200],\n"
                                  "\t\t\t\"HalfExtent\" : [100, 50],\n"
                                  "\t\t\t\"IsHead\" : false,\n"
                                  "\t\t\t\"Tag\" : 1,\n"
                                  "\t\t\t\"ParentTag\" : 0,\n"
                                  "\t\t\t\"Index\" : 0\n"
                                  "\t\t}\n"
                                  "\t]\n"
                                  "}\n";

// Commands go to the real frame with a menu id. The dialogs each command should open are listed in
// wxTEST_DIALOG in the order they must appear; one that is missing or extra fails the test.
class FileCommandsTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        // The base must run first, as it creates the frame. Errors logged during that start are
        // then thrown away, so that a test that looks at TakeErrors sees those of its own
        // commands.
        MainFrameTest::SetUp();
        CapturingLog::TakeErrors();
    }

    std::string Title() const { return m_frame->GetTitle().utf8_string(); }
    std::string ProjectPath() const { return m_frame->GetProjectPath().utf8_string(); }

    // Files are named below this directory, so tests never share one, and the path differs from
    // run to run; expected messages are therefore built from the path.
    TempDir m_dir;
};

TEST_F(FileCommandsTest, NewAnsweredNoChangesNothing)
{
    // While this frame is the top window and holds the focus, wx would give it any dialog opened
    // without a parent. A recorded parent equal to m_frame thus proves that the command passed the
    // frame itself.
    SubstituteParentFrame substitute;
    MakeWork();
    MessageBoxRecord confirm;
    wxTEST_DIALOG(Command(ID_NEW), ExpectMessageBox(wxID_NO, &confirm));
    EXPECT_EQ(confirm.message, "Proceed with new File?");
    EXPECT_EQ(confirm.caption, "Please confirm");
    EXPECT_TRUE(confirm.style & wxYES_NO);
    EXPECT_TRUE(confirm.style & wxICON_QUESTION);
    // Without wxNO_DEFAULT, Yes is the button that Enter presses.
    EXPECT_FALSE(confirm.style & wxNO_DEFAULT);
    EXPECT_EQ(confirm.parent, m_frame);
    EXPECT_EQ(gNodeGraph.Nodes.size(), 2u);
    EXPECT_EQ(Title(), kUntitledTitle);
}

// Opens a project before the New, so that the title, the path and the tag counter all hold
// something other than their starting values when New runs.
TEST_F(FileCommandsTest, NewAnsweredYesEmptiesTheGraphButKeepsCountingTags)
{
    MakeWork();
    // The canvas points at a node of the first tree. Neither that tree nor the opened one is left
    // after New, so the pointer must end up null rather than dangle.
    gSpriteSheetPanel->m_currentNode = gNodeGraph.Nodes[0].get();
    const std::string path = m_dir.File("guard.json");
    WriteFileBytes(path, kGuardProject);
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(path));
    ASSERT_EQ(ProjectPath(), path);
    // Read after the open, since loading moves the counter. The last check creates a node and
    // expects exactly this tag; a counter set back by New would hand out 0 instead.
    const std::uint32_t tagCount = gNodeGraph.TagCount;

    wxTEST_DIALOG(Command(ID_NEW), ExpectMessageBox(wxID_YES));
    EXPECT_TRUE(gNodeGraph.Nodes.empty());
    EXPECT_EQ(gSpriteSheetPanel->m_currentNode, nullptr);
    EXPECT_EQ(Title(), "Kestrel Behavior Tree Project - untitled *");
    EXPECT_EQ(ProjectPath(), "../Arborist");
    EXPECT_EQ(gNodeGraph.CreateNode("Selector")->Tag, tagCount);
}

// Covers both ways out of Open: No to the question, where no file dialog may follow, and Yes
// followed by Cancel in the file dialog.
TEST_F(FileCommandsTest, OpenDeclinedOrCancelledChangesNothing)
{
    SubstituteParentFrame substitute;
    MakeWork();
    const std::string path = m_dir.File("guard.json");
    WriteFileBytes(path, kGuardProject);

    MessageBoxRecord confirm;
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_NO, &confirm));
    EXPECT_EQ(confirm.message, "Proceed open existing project?");
    EXPECT_EQ(confirm.caption, "Please confirm");
    EXPECT_EQ(confirm.parent, m_frame);

    FileDialogRecord dialog;
    // The path is passed although the answer is Cancel: ExpectFileDialog hands a path to the
    // dialog only for wxID_OK, so nothing is chosen here.
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES),
                  ExpectFileDialog(path, wxID_CANCEL, &dialog));
    EXPECT_EQ(dialog.message, "Open Behavior Trees Json Files");
    EXPECT_EQ(dialog.wildcard, "Json files (*.json)|*.json");
    EXPECT_EQ(dialog.name, "filedlg");
    EXPECT_EQ(dialog.directory, "../Arborist");
    EXPECT_TRUE(dialog.parentIsFrame);
    EXPECT_TRUE(dialog.style & wxFD_OPEN);
    EXPECT_TRUE(dialog.style & wxFD_FILE_MUST_EXIST);

    EXPECT_EQ(gNodeGraph.Nodes.size(), 2u);
    // The file also has two nodes, so the size alone would not show which tree is in the graph;
    // "Work" belongs to MakeWork.
    EXPECT_EQ(gNodeGraph.Nodes[1]->NodeText(), "Work");
    EXPECT_EQ(Title(), kUntitledTitle);
    EXPECT_EQ(ProjectPath(), "../Arborist");
}

// Starts from a graph that already has two nodes, so the size of 2 afterwards shows that Open
// replaces the tree and does not add to it.
TEST_F(FileCommandsTest, OpenReadsTheProjectAndNamesItInTheTitle)
{
    MakeWork();
    const std::string path = m_dir.File("guard.json");
    WriteFileBytes(path, kGuardProject);
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(path));

    EXPECT_EQ(Title(), "Kestrel Behavior Tree Project - guard.json");
    EXPECT_EQ(ProjectPath(), path);
    ASSERT_EQ(gNodeGraph.Nodes.size(), 2u);
    const Node& head = *gNodeGraph.Nodes[0];
    const Node& leaf = *gNodeGraph.Nodes[1];
    EXPECT_EQ(head.NodeType(), "Selector");
    EXPECT_TRUE(head.IsHead());
    EXPECT_EQ(leaf.NodeText(), "Patrol");
    // Tags in the file become pointers in the graph: ParentTag 0 of the leaf must lead to the very
    // node object loaded for tag 0.
    EXPECT_EQ(leaf.Parent(), &head);
    EXPECT_EQ(leaf.Position(), wxPoint(40, 200));
    // The file's count of 2 plus its two nodes gives 4. SaveAfterOpenWritesToTheOpenedFile starts
    // with an empty graph and a count of 0 and also gets 4, so the count before the open plays no
    // part.
    EXPECT_EQ(gNodeGraph.TagCount, 4u);
    EXPECT_TRUE(CapturingLog::TakeErrors().empty());
}

// A parse failure must leave the graph, its links, the title and the project path as they were, so
// the old tree may be dropped only once the new one is known to be good.
TEST_F(FileCommandsTest, OpenOfABadFileLosesNothingAndSaysWhy)
{
    SubstituteParentFrame substitute;
    MakeWork();
    const std::string path = m_dir.File("broken.json");
    // The array is closed by a brace, so this is not valid JSON, although the keys before it are
    // the expected ones.
    WriteFileBytes(path, "{ \"TagCount\" : 2, \"Nodes\" : [ }");

    MessageBoxRecord error;
    // The loader reports a parse error on stdout as well as in a box. The capture has to end
    // before the comparison, and the exact match also rules out a second line of output.
    testing::internal::CaptureStdout();
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(path),
                  ExpectMessageBox(wxID_OK, &error));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PARSE ERROR\n");

    EXPECT_NE(error.message.find("broken.json"), std::string::npos) << error.message;
    EXPECT_TRUE(error.style & wxICON_ERROR);
    EXPECT_EQ(error.parent, m_frame);
    EXPECT_EQ(Title(), kUntitledTitle);
    EXPECT_EQ(ProjectPath(), "../Arborist");
    ASSERT_EQ(gNodeGraph.Nodes.size(), 2u);
    EXPECT_EQ(gNodeGraph.Nodes[1]->NodeText(), "Work");
    EXPECT_EQ(gNodeGraph.Nodes[1]->Parent(), gNodeGraph.Nodes[0].get());

    // The next save must not go to the file that failed to load.
    const std::string other = m_dir.File("other.json");
    // Save opens a file dialog only while no project file is chosen. Had the broken path been
    // kept, the expected dialog would not appear and the broken file would be overwritten.
    wxTEST_DIALOG(Command(ID_SAVE), ExpectFileDialog(other));
    EXPECT_EQ(ReadFileBytes(path), "{ \"TagCount\" : 2, \"Nodes\" : [ }");
    EXPECT_TRUE(FileExists(other));
}

// The file is there when the dialog is answered and gone when the command reads it. Unlike a parse
// error, this one shows no box after the file dialog; it arrives as a single logged error.
TEST_F(FileCommandsTest, OpenOfAFileThatVanishedLogsCannotOpen)
{
    MakeWork();
    const std::string path = m_dir.File("gone.json");
    WriteFileBytes(path, kGuardProject);
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES),
                  ExpectFileDialogThenRemove(path, path));
    const std::vector<std::string> errors = CapturingLog::TakeErrors();
    // Stops the test here if nothing was logged, as errors[0] below would read past the end of an
    // empty vector.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot open file '" + path + "'.");
    EXPECT_EQ(Title(), kUntitledTitle);
    EXPECT_EQ(gNodeGraph.Nodes.size(), 2u);
}

// With no project file yet, Save acts like Save As. The chosen path then becomes the project,
// which the second Save relies on.
TEST_F(FileCommandsTest, SaveBeforeAnyFileWasChosenAsksWhereAndSaveThenWritesThere)
{
    MakeWork();
    const std::string path = m_dir.File("tree.json");
    FileDialogRecord dialog;
    wxTEST_DIALOG(Command(ID_SAVE), ExpectFileDialog(path, wxID_OK, &dialog));
    EXPECT_EQ(dialog.message, "Save File As _?");
    EXPECT_EQ(dialog.wildcard, "Json files (*.json)|*.json");
    EXPECT_TRUE(dialog.style & wxFD_SAVE);
    EXPECT_TRUE(dialog.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(Title(), "Kestrel Behavior Tree Project - tree.json");
    EXPECT_EQ(ProjectPath(), path);
    const std::string first = ReadFileBytes(path);
    EXPECT_NE(first.find("\"NodeText\" : \"Work\""), std::string::npos) << first;

    // A later Save writes to the same file without any dialog; the title stays.
    gNodeGraph.Nodes[1]->SetNodeText("Changed");
    // Not wrapped in wxTEST_DIALOG: a dialog opened here would reach the fallback hook registered
    // in main, which records a failure.
    Command(ID_SAVE);
    EXPECT_NE(ReadFileBytes(path).find("\"NodeText\" : \"Changed\""), std::string::npos);
    EXPECT_EQ(Title(), "Kestrel Behavior Tree Project - tree.json");
}

// Needs no MakeWork: Open alone sets the path that Save uses.
TEST_F(FileCommandsTest, SaveAfterOpenWritesToTheOpenedFile)
{
    const std::string path = m_dir.File("guard.json");
    WriteFileBytes(path, kGuardProject);
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(path));
    ASSERT_EQ(ProjectPath(), path);
    gNodeGraph.Nodes[1]->SetNodeText("Chase");
    Command(ID_SAVE);
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("\"NodeText\" : \"Chase\""), std::string::npos) << saved;
    // The counter is written as it stands after loading, 4, and not as the 2 the file held before.
    EXPECT_NE(saved.find("\t\"TagCount\" : 4,\n"), std::string::npos) << saved;
    EXPECT_EQ(Title(), "Kestrel Behavior Tree Project - guard.json");
}

// The new path may replace the old one only after the write has succeeded. The title, the path and
// a further Save must all still mean first.json.
TEST_F(FileCommandsTest, FailedSaveAsKeepsTheProjectThatWasOpen)
{
    MakeWork();
    const std::string first = m_dir.File("first.json");
    wxTEST_DIALOG(Command(ID_SAVE_AS), ExpectFileDialog(first));
    ASSERT_EQ(Title(), "Kestrel Behavior Tree Project - first.json");

    const std::string folder = m_dir.File("sub");
    std::filesystem::create_directory(folder);
    // The folder exists while the dialog is open and is removed afterwards, so second.json cannot
    // be created and the error box follows.
    wxTEST_DIALOG(Command(ID_SAVE_AS), ExpectFileDialogThenRemove(folder + "/second.json", folder),
                  ExpectMessageBox(wxID_OK));
    EXPECT_EQ(Title(), "Kestrel Behavior Tree Project - first.json");
    EXPECT_EQ(ProjectPath(), first);

    // Save still goes to the project that was open, without a dialog.
    gNodeGraph.Nodes[1]->SetNodeText("Later");
    Command(ID_SAVE);
    EXPECT_NE(ReadFileBytes(first).find("\"NodeText\" : \"Later\""), std::string::npos);
}

// The cancelled name must reach neither the disk nor the project path.
TEST_F(FileCommandsTest, SaveAsCancelledChangesNothing)
{
    MakeWork();
    wxTEST_DIALOG(Command(ID_SAVE_AS), ExpectFileDialog(m_dir.File("x.json"), wxID_CANCEL));
    EXPECT_EQ(Title(), kUntitledTitle);
    EXPECT_EQ(ProjectPath(), "../Arborist");
    EXPECT_FALSE(FileExists(m_dir.File("x.json")));
}

// The first save of an untitled graph fails here, so there is no earlier project to fall back to;
// the frame has to stay untitled.
TEST_F(FileCommandsTest, SaveIntoAFolderThatNoLongerExistsIsReported)
{
    SubstituteParentFrame substitute;
    MakeWork();
    const std::string folder = m_dir.File("sub");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/tree.json";
    MessageBoxRecord error;
    wxTEST_DIALOG(Command(ID_SAVE_AS), ExpectFileDialogThenRemove(path, folder),
                  ExpectMessageBox(wxID_OK, &error));
    EXPECT_NE(error.message.find(path), std::string::npos) << error.message;
    EXPECT_TRUE(error.style & wxICON_ERROR);
    EXPECT_EQ(error.parent, m_frame);
    // The command must not recreate the missing folder to make the save work.
    EXPECT_FALSE(FileExists(folder));
    // The file was never written, so it did not become the project.
    EXPECT_EQ(Title(), kUntitledTitle);
    EXPECT_EQ(ProjectPath(), "../Arborist");
}

// Here the project path is already set when the write fails, so Save asks for no file and goes
// straight to the error box.
TEST_F(FileCommandsTest, SaveOverSomethingThatIsNoLongerAFileIsReported)
{
    MakeWork();
    const std::string path = m_dir.File("tree.json");
    wxTEST_DIALOG(Command(ID_SAVE_AS), ExpectFileDialog(path));
    ASSERT_FALSE(ReadFileBytes(path).empty());

    std::filesystem::remove(path);
    // A directory now has the name of the project file, so it cannot be opened for writing. The
    // file put inside shows that Save did not clear the directory out of its way.
    std::filesystem::create_directory(path);
    WriteFileBytes(path + "/inside.txt", "kept");
    MessageBoxRecord error;
    wxTEST_DIALOG(Command(ID_SAVE), ExpectMessageBox(wxID_OK, &error));
    EXPECT_NE(error.message.find(path), std::string::npos) << error.message;
    EXPECT_EQ(ReadFileBytes(path + "/inside.txt"), "kept");
    EXPECT_EQ(Title(), "Kestrel Behavior Tree Project - tree.json");
}

// The order matters: the file dialog comes first and the graph is checked afterwards, yet before
// the chosen file is touched.
TEST_F(FileCommandsTest, ExportRefusesAnUnlinkedGraphAfterTheFileWasChosen)
{
    SubstituteParentFrame substitute;
    MakeWork();
    gNodeGraph.CreateNode("Action"); // unlinked
    const std::string path = m_dir.File("tree.xml");
    // Opening a file for writing would empty it at once, so these bytes survive only if the
    // refusal comes before the file is opened.
    WriteFileBytes(path, "keep me");
    FileDialogRecord dialog;
    MessageBoxRecord refusal;
    wxTEST_DIALOG(Command(ID_EXPORT), ExpectFileDialog(path, wxID_OK, &dialog),
                  ExpectMessageBox(wxID_OK, &refusal));
    EXPECT_EQ(dialog.message, "Export As _?");
    EXPECT_EQ(dialog.wildcard, "XML files (*.xml)|*.xml");
    EXPECT_TRUE(dialog.style & wxFD_SAVE);
    EXPECT_TRUE(dialog.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(refusal.message, "Hi. Your nodes are not linked properly or no Head node is set...");
    EXPECT_EQ(refusal.caption, "Serialize ErroR!!");
    EXPECT_TRUE(refusal.style & wxOK);
    // The opposite of the checks against m_frame: this box is opened with no parent, so wx picks
    // the substitute, which holds the focus.
    EXPECT_EQ(refusal.parent, substitute.Window()) << "opened without a parent";
    EXPECT_EQ(ReadFileBytes(path), "keep me");
    EXPECT_EQ(Title(), kUntitledTitle);
    EXPECT_EQ(ProjectPath(), "../Arborist");
}

TEST_F(FileCommandsTest, ExportSaysWhyATypeCannotBeAnElementName)
{
    MakeWork();
    // The tree stays linked and has its head, so only the type is at fault: a space cannot be part
    // of an XML element name. The message has to quote the type so the user can find the node.
    gNodeGraph.Nodes[0]->SetNodeType("Random Selector");
    const std::string path = m_dir.File("tree.xml");
    MessageBoxRecord refusal;
    wxTEST_DIALOG(Command(ID_EXPORT), ExpectFileDialog(path), ExpectMessageBox(wxID_OK, &refusal));
    EXPECT_EQ(refusal.caption, "Serialize ErroR!!");
    EXPECT_NE(refusal.message.find("\"Random Selector\""), std::string::npos) << refusal.message;
    EXPECT_FALSE(FileExists(path));
}

// The graph itself can be exported, so the failure comes from the file alone and is reported with
// the frame as parent, not as a refusal of the graph.
TEST_F(FileCommandsTest, ExportThatCannotCreateItsFileIsReported)
{
    SubstituteParentFrame substitute;
    MakeWork();
    const std::string folder = m_dir.File("out");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/tree.xml";
    MessageBoxRecord error;
    wxTEST_DIALOG(Command(ID_EXPORT), ExpectFileDialogThenRemove(path, folder),
                  ExpectMessageBox(wxID_OK, &error));
    // The record counts each box it answers, so a failure reported once for opening and again for
    // writing would not pass.
    EXPECT_EQ(error.shown, 1);
    EXPECT_NE(error.message.find(path), std::string::npos) << error.message;
    EXPECT_TRUE(error.style & wxICON_ERROR);
    EXPECT_EQ(error.parent, m_frame);
    EXPECT_FALSE(FileExists(folder));
    EXPECT_EQ(Title(), kUntitledTitle);
    EXPECT_EQ(ProjectPath(), "../Arborist");
}

TEST_F(FileCommandsTest, ExportWritesTheTree)
{
    MakeWork();
    const std::string path = m_dir.File("tree.xml");
    wxTEST_DIALOG(Command(ID_EXPORT), ExpectFileDialog(path));
    // A node's type becomes its element and its text the content, one tab deeper for each level
    // below Root. The Sequence has no text, so only its child stands inside it.
    EXPECT_EQ(ReadFileBytes(path), "<Root>\n"
                                   "\t<Sequence>\n"
                                   "\t\t<Action>Work</Action>\n"
                                   "\t</Sequence>\n"
                                   "</Root>\n");
    // An export does not become the project: a later Save must not write JSON over the XML file.
    EXPECT_EQ(Title(), kUntitledTitle);
}

TEST_F(FileCommandsTest, AboutShowsTheControlsAndColourCodes)
{
    SubstituteParentFrame substitute;
    MessageBoxRecord about;
    wxTEST_DIALOG(Command(ID_ABOUT), ExpectMessageBox(wxID_OK, &about));
    EXPECT_EQ(about.parent, substitute.Window()) << "opened without a parent";
    EXPECT_EQ(about.caption, "Kestrel Behavior Tree Editor");
    EXPECT_EQ(about.message,
              "Controls:\nMiddle mouse - pan screen\nDelete - Delete nodes\nG - On off grid\n\n"
              "Color Codes:\nGreen - Root Node\nRed - Unlinked Nodes\nGrey - Linked Nodes\n"
              "Border Red - Selected Nodes\n\nNumber beside node type\nis link order\n\n"
              "Saving:\nSave project files as json anywhere you like.\n\n"
              "Exporting:\nUnable to export when there are unlinked nodes.\n"
              "Export will be exported to output folder as xml files.");
    EXPECT_TRUE(about.style & wxOK);
    EXPECT_TRUE(about.style & wxICON_INFORMATION);
    EXPECT_FALSE(about.style & wxCANCEL);
}

/// Bytes the program holds from the allocator (under AddressSanitizer, its own count).
std::size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Counts blocks in use and leaves out freed ones that the allocator keeps for reuse, so memory
    // given back shows as a drop. The fields of mallinfo2 are size_t and do not wrap at 2 GB as
    // the int fields of mallinfo do.
    return mallinfo2().uordblks;
#endif
}

/// A project of `count` unlinked nodes, each with a label of its own that starts with
/// `prefix`, piled on a few spots of the view so that the first paint measures every one.
void WriteDistinctLabels(const std::string& path, const std::string& prefix, int count)
{
    std::ofstream out(path, std::ios::binary);
    out << "{\"TagCount\": " << count << ", \"Nodes\": [";
    // Five columns and four rows give 20 spots, used again and again: node 7 lands at (340, 160),
    // and node 23 at (490, 40), the same spot as node 3. ParentTag -1 leaves every node unlinked.
    for (int i = 0; i < count; ++i)
        out << (i > 0 ? "," : "") << "{\"NodeType\": \"Action\", \"NodeText\": \"" << prefix
            << " label " << i << "\", \"Position\": [" << 40 + (i % 5) * 150 << ", "
            << 40 + (i / 5 % 4) * 120 << "], \"HalfExtent\": [10, 10], \"IsHead\": false, "
            << "\"Tag\": " << i << ", \"ParentTag\": -1, \"Index\": 0}";
    out << "]}";
}

TEST_F(FileCommandsTest, NewAfterOpenGivesBackWhatTheProjectTook)
{
    // Each project's labels are new to the editor, so whatever the canvas kept of the last
    // one would add up from round to round. The first round warms up what is made once.
    constexpr int kNodes = 50000;
    std::size_t afterFirst = 0;
    for (int round = 0; round < 4; ++round)
    {
        const std::string path = m_dir.File("labels" + std::to_string(round) + ".json");
        WriteDistinctLabels(path, "round " + std::to_string(round), kNodes);
        wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(path));
        ASSERT_EQ(gNodeGraph.Nodes.size(), static_cast<std::size_t>(kNodes));
        // The paint has to happen while the project is open. If no node were drawn, no label would
        // be measured and the memory check would pass without testing anything, hence the
        // assertion on LastPaint.
        Canvas()->Update();
        PumpEvents();
        ASSERT_GT(Canvas()->LastPaint().nodes, 0u);
        wxTEST_DIALOG(Command(ID_NEW), ExpectMessageBox(wxID_YES));
        // The empty view painted in every round, so that its kept layers (5 MB) count in each.
        Canvas()->Refresh();
        Canvas()->Update();
        PumpEvents();
        std::filesystem::remove(path);
        // Taken after the events have run, so that whatever is freed only in idle time no longer
        // counts.
        const std::size_t now = AllocatedBytes();
        // Later rounds are compared with the first and not with the one before, so a slow leak
        // adds up: 400 KB a round is 1200 KB by round 3, over the 1024 KB allowed.
        if (round == 0)
            afterFirst = now;
        else
            // Measuring 50,000 labels keeps about 5 MB; a little for the toolkit's own caches.
            EXPECT_LT(now, afterFirst + 1024 * 1024)
                << "round " << round << ": " << now << " bytes held, " << afterFirst
                << " after the first project";
    }
}

TEST_F(FileCommandsTest, NewTellsEveryCanvasThatDrawsTheGraph)
{
    // A second canvas on the same graph holds a node of its own; New frees the nodes.
    auto* other = new wxFrame(nullptr, wxID_ANY, "second view");
    // The frame owns the panel as its child, so destroying the frame also deletes the panel.
    auto* second = new SpriteSheetPanel(other);
    other->Show();
    MakeWork();
    second->m_currentNode = gNodeGraph.Nodes[1].get();
    Canvas()->m_currentNode = gNodeGraph.Nodes[0].get();
    wxTEST_DIALOG(Command(ID_NEW), ExpectMessageBox(wxID_YES));
    EXPECT_EQ(second->m_currentNode, nullptr);
    EXPECT_EQ(Canvas()->m_currentNode, nullptr);
    // Destroy only queues a top-level window for deletion; the events must run before the panel is
    // really gone and the last part can begin.
    other->Destroy();
    PumpEvents();
    // Once that canvas is gone, a clear reaches the editor's alone.
    MakeWork();
    Canvas()->m_currentNode = gNodeGraph.Nodes[0].get();
    wxTEST_DIALOG(Command(ID_NEW), ExpectMessageBox(wxID_YES));
    EXPECT_EQ(Canvas()->m_currentNode, nullptr);
}
} // namespace
