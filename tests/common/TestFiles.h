// File helpers shared by the unit and GUI tests.
#ifndef KESTREL_TESTFILES_H
#define KESTREL_TESTFILES_H

#include <string>

/// A fresh temporary folder, removed with everything in it when the object dies.
class TempDir
{
public:
    TempDir();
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
/// Path of a file under tests/data.
std::string TestDataPath(const std::string& relative);

#endif
