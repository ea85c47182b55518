// kestrel-cli against the real editor: every fixture opened with File > Open and exported
// with File > Export As in the real frame, then given to kestrel-cli (which runs with no
// display). The files must be the same bytes, and the CLI's messages the texts of the
// editor's message boxes.
#include "GuiTestSupport.h"

#include "CliTestSupport.h"
#include "app/Ids.h"
#include "app/MainFrame.h"

#include <algorithm>

namespace
{
class CliMatchesEditorTest : public MainFrameTest
{
protected:
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    /// File > Open of `project`, answering its dialogs; returns the error box's message, or
    /// an empty string when the project opened.
    std::string OpenInEditor(const std::string& project, bool fails)
    {
        MessageBoxRecord error;
        testing::internal::CaptureStdout(); // the editor's "PARSE ERROR" line
        if (fails)
        {
            wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(project),
                          ExpectMessageBox(wxID_OK, &error));
        }
        else
        {
            wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(project));
        }
        testing::internal::GetCapturedStdout();
        return error.message;
    }

    /// File > Export As to `output`; returns the refusal box's message, or an empty string
    /// when the tree was exported.
    std::string ExportInEditor(const std::string& output, bool refused)
    {
        MessageBoxRecord refusal;
        if (refused)
        {
            wxTEST_DIALOG(Command(ID_EXPORT), ExpectFileDialog(output),
                          ExpectMessageBox(wxID_OK, &refusal));
        }
        else
        {
            wxTEST_DIALOG(Command(ID_EXPORT), ExpectFileDialog(output));
        }
        return refusal.message;
    }

    static std::string OneLine(std::string message)
    {
        std::replace(message.begin(), message.end(), '\n', ' ');
        return message;
    }

    TempDir m_dir;
};

TEST_F(CliMatchesEditorTest, EveryProjectExportsOrIsRefusedAsInTheEditor)
{
    int exported = 0;
    int refused = 0;
    for (const std::string& name : FolderEntries(TestDataPath("projects")))
    {
        SCOPED_TRACE(name);
        const std::string project = TestDataPath("projects/" + name);
        const std::string cliOutput = m_dir.File(name + ".cli.xml");
        const ProcessResult cli = RunCli({"export", project, cliOutput});
        ASSERT_TRUE(cli.status == 0 || cli.status == 1) << cli.err;
        const bool cliRefused = cli.status == 1;

        OpenInEditor(project, false);
        const std::string editorOutput = m_dir.File(name + ".editor.xml");
        const std::string refusal = ExportInEditor(editorOutput, cliRefused);
        if (cliRefused)
        {
            ++refused;
            EXPECT_FALSE(FileExists(editorOutput));
            EXPECT_FALSE(FileExists(cliOutput));
            EXPECT_EQ(cli.err, project + ": " + OneLine(refusal) + "\n");
        }
        else
        {
            ++exported;
            EXPECT_EQ(cli.err, "");
            EXPECT_EQ(ReadFileBytes(cliOutput), ReadFileBytes(editorOutput));
        }
    }
    // Both kinds are among the fixtures, so neither half of the comparison is empty.
    EXPECT_GE(exported, 5);
    EXPECT_GE(refused, 5);
}

TEST_F(CliMatchesEditorTest, EveryMalformedFileIsRefusedWithTheEditorsMessage)
{
    for (const std::string& name : FolderEntries(TestDataPath("malformed")))
    {
        SCOPED_TRACE(name);
        const std::string project = TestDataPath("malformed/" + name);
        const std::string message = OpenInEditor(project, true);
        ASSERT_FALSE(message.empty());

        const ProcessResult check = RunCli({"check", project});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.err, project + ": " + OneLine(message) + "\n");
        const ProcessResult exported = RunCli({"export", project, m_dir.File("tree.xml")});
        EXPECT_EQ(exported.status, 1);
        EXPECT_EQ(exported.err, check.err);
        EXPECT_FALSE(FileExists(m_dir.File("tree.xml")));
    }
}
} // namespace
