// Writes a file through a temporary file in the same folder that replaces the target only
// once everything was written, so a failed write never truncates or half-writes the target.
#ifndef KESTREL_ATOMICFILE_H
#define KESTREL_ATOMICFILE_H

#include <fstream>
#include <string>

class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter(); ///< removes the temporary file unless Commit succeeded
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// False when the temporary file could not be created; `Error()` says why.
    bool IsOpen() const { return m_stream.is_open(); }
    std::ostream& Stream() { return m_stream; }

    /// Flushes, checks and renames the temporary file over the target.
    bool Commit();
    const std::string& Error() const { return m_error; }

private:
    std::string m_path;
    std::string m_tempPath;
    std::ofstream m_stream;
    std::string m_error;
    bool m_committed = false;
};

#endif
