/*
 * Hands a callback either std::cout, checked afterwards by a flush, or the stream of an
 * AtomicFileWriter, committed once the callback has succeeded.
 */
#include "CliOutput.h"

#include "CliReport.h"
#include "files/AtomicFile.h"

#include <cerrno>
#include <iostream>

bool WriteCliOutput(const std::string& output, const std::string& what,
                    const std::function<bool(std::ostream&)>& write)
{
    if (output == "-")
    {
        // FinishStandardOutput takes its reason from errno, so a value left by earlier calls must
        // go.
        errno = 0;
        const bool written = write(std::cout);
        // Flushed first, so lost output is reported even when `write` returned false.
        return FinishStandardOutput() && written;
    }
    AtomicFileWriter file(output);
    if (!file.IsOpen())
    {
        ReportFileError(output, what + ": " + file.Error());
        return false;
    }
    if (!write(file.Stream()))
        return false;
    if (!file.Commit())
    {
        ReportFileError(output, what + ": " + file.Error());
        return false;
    }
    return true;
}
