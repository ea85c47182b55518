// File and text helpers shared by the unit and GUI tests.
#ifndef KESTREL_TESTFILES_H
#define KESTREL_TESTFILES_H

#include <cstddef>
#include <string>
#include <vector>

/// A fresh temporary folder, removed with everything in it when the object dies.
class TempDir
{
public:
    /// In `base` when given, else in $TMPDIR or /tmp.
    explicit TempDir(const std::string& base = std::string());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
/// The names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
/// Path of a file under tests/data.
std::string TestDataPath(const std::string& relative);
/// `piece` written `times` times over.
std::string Repeat(const std::string& piece, std::size_t times);
/// A fixture file's name as a test name: "tag_count_small.json" gives "tag_count_small".
std::string FixtureTestName(const std::string& fileName);

#endif
