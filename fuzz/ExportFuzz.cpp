// Loads arbitrary bytes as a project and exports what loads both ways kestrel-cli does: to a
// file (through its temporary file, as File > Export As writes it) and to a stream (as to
// standard output: the check, then the writer). Both must give the same bytes, or the same
// refusal; the check's size must be the document's; a refused or failed export must leave no
// file behind. Any violation aborts, so the fuzzer keeps the input.
#include "model/Node.h"
#include "files/ProjectReader.h"
#include "files/XmlExport.h"

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
void Require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "export fuzzer: %s\n", what);
        std::abort();
    }
}

/// A folder for the exported files, in memory where there is such a file system (syncing a
/// file there costs nothing), made once for the process.
const std::string& Folder()
{
    static const std::string folder = []
    {
        std::string pattern =
            std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
            "/kestrel-export-fuzz-XXXXXX";
        Require(::mkdtemp(&pattern[0]) != nullptr, "a scratch folder can be made");
        return pattern;
    }();
    static const bool removedAtExit = std::atexit([] { ::rmdir(Folder().c_str()); }) == 0;
    (void)removedAtExit;
    return folder;
}

/// How many entries the folder holds besides "." and "..".
int Entries(const std::string& folder)
{
    int count = 0;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
            count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
        ::closedir(dir);
    }
    return count;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    NodeGraph graph;
    if (!LoadProjectText(text, graph).ok)
        return 0;

    const std::string path = Folder() + "/tree.xml";
    const ExportResult toFile = ExportTreeXml(path, graph);

    std::ostringstream out;
    const ExportCheck check = WriteTreeXml(out, graph);
    Require(check.head == CheckExportable(graph).head, "the stream export checks as the check does");

    if (!toFile.ok)
    {
        Require(toFile.refused, "an export to a scratch folder fails only by a refusal");
        Require(check.head == nullptr, "the stream export refuses what the file export refuses");
        Require(toFile.error == check.error, "both refuse with the same reason");
        Require(!check.error.empty(), "a refusal says why");
        Require(Entries(Folder()) == 0, "a refused export leaves no file");
        return 0;
    }
    Require(check.head != nullptr, "the stream export writes what the file export writes");
    const std::string written = ReadWhole(path);
    Require(written == out.str(), "the file and the stream get the same bytes");
    Require(check.size == written.size(), "the check works out the document's size");
    Require(Entries(Folder()) == 1, "an export leaves its file and no temporary one");
    Require(::unlink(path.c_str()) == 0, "the exported file can be removed");
    return 0;
}
