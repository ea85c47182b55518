// kestrel-cli against the real editor: every fixture opened with File > Open and exported
// with File > Export As in the real frame, then given to kestrel-cli (which runs with no
// display). The files must be the same bytes; the CLI refuses what the editor refuses, giving
// the reader's reasons of the editor's message boxes at a place in the file, and listing every
// problem of a tree where the editor's box names the first.
#include "GuiTestSupport.h"

#include "CliTestSupport.h"
#include "app/Ids.h"
#include "app/MainFrame.h"
#include "files/XmlExport.h"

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
            // The editor's one message stands for the problems of links and of the head, or
            // names the first of the others (loops, types, labels); the CLI lists them all.
            const bool links = refusal == kExportNotLinkedMessage;
            const std::vector<Diagnostic> lines = ParseDiagnostics(cli.err, project);
            ASSERT_FALSE(lines.empty());
            bool sameKind = false;
            for (const Diagnostic& line : lines)
            {
                EXPECT_GT(line.line, 0) << line.message;
                // Warnings tell what an export would leave out; the editor says nothing of it.
                if (line.kind == "warning")
                    continue;
                EXPECT_EQ(line.kind, "error") << line.message;
                const bool linkProblem = line.message.find("is the root") != std::string::npos ||
                                         line.message.find("has no parent") != std::string::npos ||
                                         line.message.find("has no children") != std::string::npos;
                sameKind |= linkProblem == links;
            }
            EXPECT_TRUE(sameKind) << refusal << "\n" << cli.err;
        }
        else
        {
            ++exported;
            for (const Diagnostic& line : ParseDiagnostics(cli.err, project))
                EXPECT_EQ(line.kind, "warning") << line.message;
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

        // The box: "Cannot open the project 'NAME':" and the reader's reason, which gives the
        // offset in words where there is one; the CLI: the reason at its line and column.
        const ProcessResult check = RunCli({"check", project});
        EXPECT_EQ(check.status, 1);
        const std::vector<Diagnostic> lines = ParseDiagnostics(check.err, project);
        ASSERT_EQ(lines.size(), 1u) << check.err;
        EXPECT_GT(lines[0].line, 0) << check.err;
        EXPECT_EQ(lines[0].kind, "error");
        // Where the parser's words do not name the mistake (a byte-order mark, a trailing
        // comma, a comment, single quotes, NaN), the command line names it instead.
        std::string reason = lines[0].message;
        const std::string named = "not valid JSON: ";
        if (reason.rfind(named, 0) == 0 && message.find(reason) == std::string::npos)
        {
            const std::size_t start = message.find(named);
            ASSERT_NE(start, std::string::npos) << message;
            reason = message.substr(start, message.rfind(" (at offset ") - start);
        }
        const std::string opening = "Cannot open the project '" + name + "':\n" + reason;
        EXPECT_EQ(message.rfind(opening, 0), 0u) << message;
        const std::string rest = message.substr(std::min(opening.size(), message.size()));
        EXPECT_TRUE(rest.empty() || (rest.rfind(" (at offset ", 0) == 0 && rest.back() == ')'))
            << message;
        const ProcessResult exported = RunCli({"export", project, m_dir.File("tree.xml")});
        EXPECT_EQ(exported.status, 1);
        EXPECT_EQ(exported.err, check.err);
        EXPECT_FALSE(FileExists(m_dir.File("tree.xml")));
    }
}
} // namespace
