// The File commands and the properties panel against inputs an unlucky user or a hostile file
// brings: FIFOs and devices picked in the Open dialog, saves through links, failed writes,
// labels over the length limit, and file names in a locale that is not UTF-8.
#include "GuiTestSupport.h"
#include "PanelTestSupport.h"

#include "app/AppGlobals.h"
#include "app/ControlPanel.h"
#include "app/Ids.h"
#include "LogCapture.h"
#include "app/MainFrame.h"
#include "model/Node.h"
#include "canvas/SpriteSheetPanel.h"

#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

/// Answers a message box and, while it is up, runs `check` (to look at the disk then).
class ExpectMessageBoxAndCheck : public ExpectMessageBox
{
public:
    ExpectMessageBoxAndCheck(MessageBoxRecord* record, std::function<void()> check)
        : ExpectMessageBox(wxID_OK, record), m_check(std::move(check))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_check();
        return ExpectMessageBox::OnInvoked(dialog);
    }

private:
    std::function<void()> m_check;
};

/// Should a command block on `fifo` for longer than the deadline, fails the test and opens
/// the FIFO's other end, so that the blocked open returns and the run goes on.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const std::string& fifo)
        : m_thread(
              [this, fifo]
              {
                  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                  while (!m_done && std::chrono::steady_clock::now() < deadline)
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  if (m_done)
                      return;
                  m_fired = true;
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
              })
    {
    }
    ~FifoWatchdog()
    {
        m_done = true;
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;
    bool Fired() const { return m_fired; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

class HostileFilesTest : public MainFrameTest
{
protected:
    std::size_t Entries(const std::string& folder) const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
    }

    TempDir m_dir;
};

struct OpenRefusal
{
    const char* name;
    std::string (*make)(const TempDir& dir);
    const char* reason;
};

const OpenRefusal kOpenRefusals[] = {
    {"fifo",
     [](const TempDir& dir)
     {
         ::mkfifo(dir.File("x.json").c_str(), 0600);
         return dir.File("x.json");
     },
     "it is a named pipe (FIFO), not a regular file"},
    {"link_to_dev_zero",
     [](const TempDir& dir)
     {
         fs::create_symlink("/dev/zero", dir.File("zero.json"));
         return dir.File("zero.json");
     },
     "it is a device, not a regular file"},
};

class HostileOpen : public HostileFilesTest, public ::testing::WithParamInterface<OpenRefusal>
{
};

TEST_P(HostileOpen, IsRefusedAtOnceAndKeepsTheWork)
{
    MakeWork();
    const std::string path = GetParam().make(m_dir);
    MessageBoxRecord error;
    {
        FifoWatchdog watchdog(path);
        wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(path),
                      ExpectMessageBox(wxID_OK, &error));
        EXPECT_FALSE(watchdog.Fired()) << "Open blocked on the FIFO";
    }
    EXPECT_NE(error.message.find(GetParam().reason), std::string::npos) << error.message;
    EXPECT_EQ(error.caption, "Open failed");
    ASSERT_EQ(gNodeGraph.Nodes.size(), 2u);
    EXPECT_EQ(gNodeGraph.Nodes[1]->NodeText(), "Work");
    EXPECT_EQ(m_frame->GetProjectPath(), "../Arborist");
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileOpen, ::testing::ValuesIn(kOpenRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(HostileFilesTest, SaveAsOntoADanglingLinkWritesTheFileItNames)
{
    MakeWork();
    fs::create_directory(m_dir.File("real"));
    const std::string link = m_dir.File("tree.json");
    fs::create_symlink("real/tree.json", link);
    wxTEST_DIALOG(Command(ID_SAVE_AS), ExpectFileDialog(link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadFileBytes(m_dir.File("real/tree.json")).find("\"NodeText\" : \"Work\""),
              std::string::npos);
    EXPECT_EQ(m_frame->GetProjectPath(), link);
}

TEST_F(HostileFilesTest, FailedSaveNamesTheErrorAfterTheTemporaryFileIsGone)
{
    MakeWork();
    const std::string path = m_dir.File("tree.json");
    wxTEST_DIALOG(Command(ID_SAVE_AS), ExpectFileDialog(path));
    const std::string saved = ReadFileBytes(path);
    gNodeGraph.Nodes[1]->SetNodeText(std::string(100000, 'x'));

    // Writes beyond a file size limit fail with EFBIG, as writes to a full disk fail with
    // ENOSPC.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4096, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    MessageBoxRecord error;
    std::size_t entriesWhileShown = 0;
    wxTEST_DIALOG(
        Command(ID_SAVE),
        ExpectMessageBoxAndCheck(&error, [&] { entriesWhileShown = Entries(m_dir.Path()); }));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_NE(error.message.find(std::strerror(EFBIG)), std::string::npos) << error.message;
    EXPECT_EQ(error.caption, "Save failed");
    EXPECT_EQ(entriesWhileShown, 1u);
    EXPECT_EQ(ReadFileBytes(path), saved);
    EXPECT_EQ(gNodeGraph.Nodes[1]->NodeText().size(), 100000u);
}

/// Checks that a message shown for `path` wraps (no run of more than 80 characters without a
/// place to break) and, without its zero-width spaces, holds `whole`.
void ExpectWrapped(const std::string& message, const std::string& whole)
{
    const wxString shown = wxString::FromUTF8(message);
    wxString plain = shown;
    plain.Replace(wxString(wxUniChar(0x200B)), "");
    EXPECT_NE(plain.utf8_string().find(whole), std::string::npos) << message;
    std::size_t run = 0;
    std::size_t longest = 0;
    for (const wxUniChar c : shown)
    {
        run = c == ' ' || c == '\n' || c == wxUniChar(0x200B) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 80u) << message;
}

TEST_F(HostileFilesTest, ErrorsForALongPathWrapAndKeepThePath)
{
    MakeWork();
    const std::string folder = m_dir.File("sub");
    const std::string path = folder + "/" + std::string(250, 'n') + ".json";

    fs::create_directory(folder);
    MessageBoxRecord error;
    wxTEST_DIALOG(Command(ID_SAVE_AS), ExpectFileDialogThenRemove(path, folder),
                  ExpectMessageBox(wxID_OK, &error));
    ExpectWrapped(error.message, path);

    fs::create_directory(folder);
    WriteFileBytes(path, "{}");
    CapturingLog::TakeErrors();
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES),
                  ExpectFileDialogThenRemove(path, path));
    const std::vector<std::string> logged = CapturingLog::TakeErrors();
    ASSERT_EQ(logged.size(), 1u);
    ExpectWrapped(logged[0], "Cannot open file '" + path + "'.");
}

struct LabelCase
{
    const char* name;
    std::size_t count;
    const char* unit;
    bool taken;
};

// GTK's single-line field holds at most 65534 bytes, so the texts over the limit are handed to
// the panel the way UpdateLabel hands it the field's text.
const LabelCase kLabels[] = {
    {"ascii_as_long_as_the_field_holds", 65534, "x", true},
    {"two_byte_as_long_as_the_field_holds", 32767, "\xc3\xa9", true},
    {"two_byte_at_the_limit", 32768, "\xc3\xa9", true},
    {"two_byte_over_the_limit", 32769, "\xc3\xa9", false},
    {"three_byte_far_over_the_limit", 300000, "\xe4\xb8\x96", false},
};

class LongLabel : public HostileFilesTest, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(LongLabel, IsTakenUpToTheLimitAndRefusedBeyond)
{
    const LabelCase& c = GetParam();
    Node* node = gNodeGraph.CreateNode("Selector");
    node->SetNodeText("before");
    Canvas()->m_currentNode = node;
    Panel()->ShowNode(node);
    std::string label;
    for (std::size_t i = 0; i < c.count; ++i)
        label += c.unit;
    const wxString text = wxString::FromUTF8(label);
    if (label.size() <= 65534)
    {
        // Through the field and the button, as the user does it.
        Panel()->GetLabelField()->SetValue(text);
        ASSERT_EQ(Panel()->GetLabelField()->GetValue().utf8_string().size(), label.size());
        Click(Panel()->GetUpdateButton());
    }
    else if (c.taken)
        EXPECT_TRUE(Panel()->ApplyLabel(*node, text));
    else
    {
        MessageBoxRecord refusal;
        wxTEST_DIALOG(EXPECT_FALSE(Panel()->ApplyLabel(*node, text)),
                      ExpectMessageBox(wxID_OK, &refusal));
        EXPECT_EQ(refusal.caption, "Label too long");
        EXPECT_EQ(refusal.message, "The label is not changed: it has " +
                                       std::to_string(label.size()) +
                                       " bytes, and a label may have at most 65536 bytes.");
    }
    // Compared by size first: a failure must not print 64 KiB.
    const std::string expected = c.taken ? label : "before";
    EXPECT_EQ(node->NodeText().size(), expected.size());
    EXPECT_TRUE(node->NodeText() == expected);

    // The canvas paints with the node in view and logs no failure.
    PaintCounter paints(Canvas());
    EXPECT_TRUE(paints.Settle());
}

INSTANTIATE_TEST_SUITE_P(Cases, LongLabel, ::testing::ValuesIn(kLabels),
                         [](const auto& test) { return std::string(test.param.name); });

/// Switches the text locale to ISO-8859-1, compiled into a private folder, and back.
class Latin1Locale
{
public:
    Latin1Locale()
    {
        const std::string command = "localedef -i en_US -f ISO-8859-1 " +
                                    m_dir.File("en_US.ISO-8859-1") + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        const char* previous = std::getenv("LOCPATH");
        m_hadLocPath = previous != nullptr;
        if (previous != nullptr)
            m_previousLocPath = previous;
        ::setenv("LOCPATH", m_dir.Path().c_str(), 1);
        m_active = std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr;
    }
    ~Latin1Locale()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        if (m_hadLocPath)
            ::setenv("LOCPATH", m_previousLocPath.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    Latin1Locale(const Latin1Locale&) = delete;
    Latin1Locale& operator=(const Latin1Locale&) = delete;
    bool Active() const { return m_active; }

private:
    TempDir m_dir;
    bool m_active = false;
    bool m_hadLocPath = false;
    std::string m_previousLocPath;
};

TEST_F(HostileFilesTest, NonAsciiNamesWorkInALatin1Locale)
{
    Latin1Locale locale;
    if (!locale.Active())
        GTEST_SKIP() << "localedef could not build en_US.ISO-8859-1 (is the locales package "
                        "installed?)";
    MakeWork();
    // "é" exists in ISO-8859-1 but is spelt differently there; "ř" does not exist in it.
    const std::string project = m_dir.File("caf\xc3\xa9-\xc5\x99.json");
    const std::string exported = m_dir.File("caf\xc3\xa9-\xc5\x99.xml");
    wxTEST_DIALOG(Command(ID_SAVE_AS), ExpectFileDialog(project));
    ASSERT_TRUE(FileExists(project));
    EXPECT_EQ(m_frame->GetProjectPath().utf8_string(), project);

    gNodeGraph.Clear();
    wxTEST_DIALOG(Command(ID_OPEN), ExpectMessageBox(wxID_YES), ExpectFileDialog(project));
    ASSERT_EQ(gNodeGraph.Nodes.size(), 2u);
    EXPECT_EQ(gNodeGraph.Nodes[1]->NodeText(), "Work");

    wxTEST_DIALOG(Command(ID_EXPORT), ExpectFileDialog(exported));
    EXPECT_EQ(ReadFileBytes(exported), "<Root>\n\t<Sequence>\n\t\t<Action>Work</Action>\n"
                                       "\t</Sequence>\n</Root>\n");
    EXPECT_EQ(Entries(m_dir.Path()), 2u);
}
} // namespace
