// What the file benchmarks share: a scratch folder on the real disk, the baseline of one
// write and one fsync, and memory figures taken in a fresh process of their own.
#ifndef KESTREL_BENCH_FILEBENCH_H
#define KESTREL_BENCH_FILEBENCH_H

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

/// A folder in the system's temporary folder, removed with everything in it at the end.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = "/tmp/kestrel-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch folder");
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        const std::string command = "rm -rf '" + m_path + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", m_path.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// The floor any save of `bytes` pays: create or truncate, one write, fsync, close.
inline void WriteAndSync(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0)
        throw std::runtime_error("the baseline write failed");
    ::close(fd);
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- Memory ---------------------------------------------------------------------------------

/// A figure from /proc/self/status, in kB ("VmRSS", "VmHWM").
inline long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

/// Resident memory of a probe, relative to what the process held when it began.
struct MemoryUse
{
    long peakKb = -1; ///< highest resident size while it ran
    long heldKb = -1; ///< resident size when it was done
};

/// In a probe process: starts the peak afresh from what is resident now, runs `work` (which
/// keeps whatever it built alive) and prints the figures for ProbeMemory.
template <typename Work> void RunMemoryProbe(Work&& work)
{
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5"; // resets VmHWM to the current VmRSS
    }
    const long start = StatusKb("VmRSS");
    work();
    std::printf("%ld %ld\n", StatusKb("VmHWM") - start, StatusKb("VmRSS") - start);
    std::fflush(stdout);
}

/// Runs this very program again as `program --memory-probe=<probe> <argument>` and returns
/// what it printed. A fresh process starts with an empty heap, so nothing this process
/// allocated earlier can hide (or pad) what the probe costs.
inline std::string RunProbeProcess(const std::string& probe, const std::string& argument)
{
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    self[length] = '\0';
    const std::string command =
        "'" + std::string(self) + "' --memory-probe=" + probe + " '" + argument + "'";
    std::string printed;
    if (std::FILE* output = ::popen(command.c_str(), "r"))
    {
        char chunk[4096];
        std::size_t read = 0;
        while ((read = std::fread(chunk, 1, sizeof chunk, output)) > 0)
            printed.append(chunk, read);
        ::pclose(output);
    }
    return printed;
}

/// The figures RunMemoryProbe printed in the probe process.
inline MemoryUse ProbeMemory(const std::string& probe, const std::string& argument)
{
    MemoryUse use;
    if (std::sscanf(RunProbeProcess(probe, argument).c_str(), "%ld %ld", &use.peakKb,
                    &use.heldKb) != 2)
        use = {};
    return use;
}

/// The probe named by "--memory-probe=" on the command line, or empty.
inline std::string MemoryProbeName(int argc, char** argv)
{
    const std::string flag = "--memory-probe=";
    return argc >= 3 && std::string(argv[1]).rfind(flag, 0) == 0 ? argv[1] + flag.size() : "";
}

#endif
