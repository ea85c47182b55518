// A save or an export that a signal ends at a random moment leaves the old file or the new
// one, byte for byte, and nothing else in the folder: on an unnamed temporary file whatever
// the signal, on a named one for the signals that a handler can see.
#include "files/AtomicFile.h"
#include "files/ProjectWriter.h"
#include "files/XmlExport.h"
#include "model/Node.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/// Set in a child process that this program starts to run one job (RunInChild), which it
/// runs before the tests' main and then ends.
constexpr char kChildVariable[] = "KESTREL_ATOMIC_FILE_CHILD";

enum class Job
{
    Save,   ///< the project file, as the editor's Save writes it
    Export, ///< the XML export, as the editor's Export As and the command line write it
};

/// What a child does beside its job, to show how the handler lives with others.
enum class Prelude
{
    None,
    ChainToExit,        ///< a SIGTERM handler that ends the process was there first
    ChainToReturn,      ///< a SIGTERM handler that lets the process go on was there first
    IgnoreHangUp,       ///< SIGHUP is ignored
    SmallFileSizeLimit, ///< files may grow to 1 MiB only, and SIGXFSZ does what it does by default
};

/// A tree whose project file and export are some megabytes each.
void BuildBigTree(NodeGraph& graph)
{
    Node* head = graph.CreateNode("Selector");
    head->SetHead(true);
    for (int branch = 0; branch < 200; ++branch)
    {
        Node* sequence = graph.CreateNode("Sequence");
        sequence->SetNodeText("branch " + std::to_string(branch));
        head->AddChild(sequence);
        for (int leaf = 0; leaf < 120; ++leaf)
        {
            Node* action = graph.CreateNode(kFunctionNodeType);
            action->SetNodeText("step " + std::to_string(leaf) + " of branch " +
                                std::to_string(branch) + ", with a label of some length");
            sequence->AddChild(action);
        }
    }
}

bool RunJob(Job job, const NodeGraph& graph, const std::string& target)
{
    if (job == Job::Export)
        return ExportTreeXml(target, graph).ok;
    AtomicFileWriter writer(target);
    if (!writer.IsOpen())
        return false;
    SaveProjectJson(writer.Stream(), graph);
    return writer.Commit();
}

void WriteAll(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size())
    {
        const ssize_t written = ::write(fd, text.data() + sent, text.size() - sent);
        if (written <= 0)
            return;
        sent += static_cast<std::size_t>(written);
    }
}

void ChainedExit(int) { ::_exit(42); }

volatile std::sig_atomic_t gChainedCalls = 0;

void ChainedReturn(int) { gChainedCalls = gChainedCalls + 1; }

/// The prelude's own signal and what it does: writes half, raises the signal, commits, and
/// reports the commit's outcome.
std::string RunPrelude(Prelude prelude, const std::string& target)
{
    const int signal = prelude == Prelude::IgnoreHangUp ? SIGHUP : SIGTERM;
    if (prelude == Prelude::IgnoreHangUp)
        std::signal(SIGHUP, SIG_IGN);
    else
        std::signal(SIGTERM, prelude == Prelude::ChainToExit ? ChainedExit : ChainedReturn);
    AtomicFileWriter writer(target);
    writer.Stream() << std::string(1 << 20, 'h');
    writer.Stream().flush();
    ::raise(signal);
    writer.Stream() << "end";
    const bool committed = writer.Commit();
    return std::string(committed ? "committed" : writer.Error()) + ", chained " +
           std::to_string(gChainedCalls);
}

/// In a child process: "job kind prelude fd target"; runs it and ends the process.
int RunChildIfAsked()
{
    const char* request = std::getenv(kChildVariable);
    if (request == nullptr)
        return 0;
    std::istringstream words(request);
    int job = 0;
    int named = 0;
    int prelude = 0;
    int fd = -1;
    std::string target;
    words >> job >> named >> prelude >> fd;
    std::getline(words >> std::ws, target);
    ForceNamedTemporaryFiles(named != 0);
    if (static_cast<Prelude>(prelude) == Prelude::SmallFileSizeLimit)
    {
        NodeGraph graph;
        BuildBigTree(graph);
        const rlimit small{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const ExportResult result = ExportTreeXml(target, graph);
        WriteAll(fd, result.ok ? "exported" : result.error);
        ::_exit(0);
    }
    if (static_cast<Prelude>(prelude) != Prelude::None)
    {
        WriteAll(fd, RunPrelude(static_cast<Prelude>(prelude), target));
        ::_exit(0);
    }
    NodeGraph graph;
    BuildBigTree(graph);
    WriteAll(fd, "r"); // the job starts now
    ::_exit(RunJob(static_cast<Job>(job), graph, target) ? 0 : 1);
}

const int kChildRan = RunChildIfAsked();

struct ChildEnd
{
    int status = -1;     ///< as waitpid gives it; -1 when the child hung and was killed
    double seconds = 0;  ///< from the start of the job to the end of the process
    std::string written; ///< what the child wrote to the test
};

/// Runs a job in a fresh process made from this program: so the signal handler is installed
/// there as in the editor or the command line, not inherited. `signal` (0 for none) is sent
/// `delay` after the job has started.
ChildEnd RunInChild(Job job, bool named, Prelude prelude, const std::string& target, int signal,
                    std::chrono::microseconds delay)
{
    ChildEnd end;
    int channel[2];
    if (::pipe(channel) != 0)
        return end;
    const std::string request =
        std::to_string(static_cast<int>(job)) + " " + std::to_string(named ? 1 : 0) + " " +
        std::to_string(static_cast<int>(prelude)) + " " + std::to_string(channel[1]) + " " + target;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        // As a process started from a terminal: the signals do what they do by default, but
        // those that dump core leave no core file.
        for (const int each : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXFSZ})
            std::signal(each, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setenv(kChildVariable, request.c_str(), 1);
        char self[] = "/proc/self/exe";
        char* const argv[] = {self, nullptr};
        ::execv(self, argv);
        ::_exit(127);
    }
    ::close(channel[1]);
    if (child < 0)
    {
        ::close(channel[0]);
        return end;
    }
    char ready = 0;
    const bool started = prelude != Prelude::None || ::read(channel[0], &ready, 1) == 1;
    const auto start = std::chrono::steady_clock::now();
    if (started && signal != 0)
    {
        std::this_thread::sleep_for(delay);
        ::kill(child, signal);
    }
    char chunk[256];
    ssize_t got = 0;
    while ((got = ::read(channel[0], chunk, sizeof chunk)) > 0)
        end.written.append(chunk, static_cast<std::size_t>(got));
    ::close(channel[0]);
    // The pipe closes when the child ends; wait for it, but not for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    end.status = status;
    end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return end;
}

const char kOldContents[] = "the old file, which an interrupted write must keep\n";

struct SignalCase
{
    const char* name;
    bool named;
    int signal;
};

const SignalCase kSignalCases[] = {
    {"unnamed_SIGINT", false, SIGINT}, {"unnamed_SIGTERM", false, SIGTERM},
    {"unnamed_SIGHUP", false, SIGHUP}, {"unnamed_SIGKILL", false, SIGKILL},
    {"named_SIGINT", true, SIGINT},    {"named_SIGTERM", true, SIGTERM},
    {"named_SIGHUP", true, SIGHUP},    {"named_SIGQUIT", true, SIGQUIT},
    {"named_SIGUSR1", true, SIGUSR1},  {"named_SIGALRM", true, SIGALRM},
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class AtomicFileSignals : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(AtomicFileSignals, LeaveTheOldFileOrTheNewOneAndNothingElse)
{
    ASSERT_EQ(kChildRan, 0);
    const SignalCase& c = GetParam();
    // Seeded, so a failing moment can be tried again.
    const unsigned seed = 20240917u + static_cast<unsigned>(c.signal) * 2u + (c.named ? 1u : 0u);
    std::mt19937 random(seed);
    constexpr int kRunsPerJob = 4;
    int interrupted = 0;
    for (const Job job : {Job::Save, Job::Export})
    {
        const std::string name = job == Job::Save ? "project.json" : "tree.xml";
        // An undisturbed run gives the new file's bytes and how long the job takes.
        TempDir quiet;
        const ChildEnd undisturbed =
            RunInChild(job, c.named, Prelude::None, quiet.File(name), 0, {});
        ASSERT_EQ(undisturbed.status, 0);
        const std::string newContents = ReadFileBytes(quiet.File(name));
        ASSERT_GT(newContents.size(), 1u << 20);
        // Moments from the job's start to its end (the last of which name the new file).
        std::uniform_int_distribution<long> moment(0, static_cast<long>(undisturbed.seconds * 1e6));
        for (int run = 0; run < kRunsPerJob; ++run)
        {
            const bool replaces = run % 2 == 0; // else the target is new
            const std::chrono::microseconds delay(moment(random));
            SCOPED_TRACE(testing::Message()
                         << name << ", seed " << seed << ", run " << run << ", signal after "
                         << delay.count() << " us of " << undisturbed.seconds * 1e6);
            TempDir dir;
            const std::string target = dir.File(name);
            if (replaces)
                WriteFileBytes(target, kOldContents);
            const ChildEnd end = RunInChild(job, c.named, Prelude::None, target, c.signal, delay);
            ASSERT_NE(end.status, -1) << "the child hung";
            const bool killed = WIFSIGNALED(end.status) && WTERMSIG(end.status) == c.signal;
            EXPECT_TRUE(killed || (WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0))
                << "status " << end.status;
            interrupted += killed ? 1 : 0;
            std::vector<std::string> entries = FolderEntries(dir.Path());
            // Linux cannot link a file over an existing name, so a complete unnamed file that
            // replaces a target gets a temporary name for the moment before its rename; a
            // SIGKILL there leaves it. It then holds the whole new file: anything else (a part
            // of it, or any stray name while the data is written) is a fault.
            if (c.signal == SIGKILL && replaces && killed && entries.size() == 2 &&
                entries[0].rfind(".kestrel-", 0) == 0 &&
                ReadFileBytes(dir.File(entries[0])) == newContents)
                entries.erase(entries.begin());
            if (entries.empty())
            {
                EXPECT_FALSE(replaces) << "the old file is gone";
                EXPECT_TRUE(killed);
                continue;
            }
            ASSERT_EQ(entries, std::vector<std::string>{name});
            const std::string contents = ReadFileBytes(target);
            EXPECT_TRUE(contents == newContents || (replaces && contents == kOldContents))
                << "a file of " << contents.size() << " bytes";
        }
    }
    // The moments fall within the job, so the runs are cut short (unless a disk that is busy
    // elsewhere made the undisturbed run slow).
    EXPECT_GE(interrupted, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileSignals, ::testing::ValuesIn(kSignalCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(AtomicFileSignalHandler, PassesTheSignalOnToTheHandlerThatWasThereBefore)
{
    const struct
    {
        Prelude prelude;
        int exitCode;
        std::string reported; ///< what the child wrote about its save
        bool replaced;
    } cases[] = {
        // The signal ends the process through the other handler: the temporary file is gone.
        {Prelude::ChainToExit, 42, "", false},
        // The other handler lets the process go on: the save it was making fails, and says so.
        {Prelude::ChainToReturn, 0, std::string(std::strerror(EINTR)) + ", chained 1", false},
        // An ignored signal changes nothing: the save goes through.
        {Prelude::IgnoreHangUp, 0, "committed, chained 0", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "prelude " << static_cast<int>(c.prelude));
        TempDir dir;
        const std::string target = dir.File("project.json");
        WriteFileBytes(target, kOldContents);
        const ChildEnd end = RunInChild(Job::Save, true, c.prelude, target, 0, {});
        ASSERT_TRUE(WIFEXITED(end.status)) << "status " << end.status;
        EXPECT_EQ(WEXITSTATUS(end.status), c.exitCode);
        EXPECT_EQ(end.written, c.reported);
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"project.json"});
        EXPECT_EQ(ReadFileBytes(target),
                  c.replaced ? std::string(1 << 20, 'h') + "end" : std::string(kOldContents));
    }
}
// A write past the file size limit raises SIGXFSZ, which by default ends the process without a
// word and leaves a named temporary file of the size reached. The export fails with the
// system's reason instead, and leaves the old file alone and nothing beside it.
TEST(AtomicFileSignalHandler, AWritePastTheFileSizeLimitFailsWithAReason)
{
    for (const bool named : {true, false})
    {
        SCOPED_TRACE(named ? "named" : "unnamed");
        TempDir dir;
        const std::string target = dir.File("tree.xml");
        WriteFileBytes(target, kOldContents);
        const ChildEnd end =
            RunInChild(Job::Export, named, Prelude::SmallFileSizeLimit, target, 0, {});
        ASSERT_TRUE(WIFEXITED(end.status)) << "status " << end.status;
        EXPECT_EQ(WEXITSTATUS(end.status), 0);
        EXPECT_EQ(end.written, std::strerror(EFBIG));
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"tree.xml"});
        EXPECT_EQ(ReadFileBytes(target), kOldContents);
    }
}
} // namespace
