/*
 * Gives tests a scratch folder that lives as long as its object, and small helpers for whole-file
 * bytes, listings and names. The helpers share no state, so they can be called in any order. Reads
 * and writes report no errors: a file that cannot be opened reads as an empty string.
 */
#include "TestFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

TempDir::TempDir(const std::string& base)
{
    std::string folder = base;
    if (folder.empty())
    {
        const char* variable = std::getenv("TMPDIR");
        folder = variable != nullptr && *variable != '\0' ? variable : "/tmp";
    }
    std::string pattern = folder + "/kestrel-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Gives the owner access again in case a test took it away, since removal must list and unlink
    // the entries. Errors go to a code because a destructor must not throw.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string TestDataPath(const std::string& relative)
{
    return std::string(KESTREL_TEST_DATA_DIR) + "/" + relative;
}

std::string FixtureTestName(const std::string& fileName)
{
    // Only the last extension goes: "a-b.v2.json" becomes "a-b.v2", then "a_b_v2". Without a dot,
    // npos keeps the whole name.
    std::string name = fileName.substr(0, fileName.rfind('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}
