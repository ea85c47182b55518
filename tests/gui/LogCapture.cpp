/*
 * Gathers logged errors in one list shared by every CapturingLog, which TakeErrors empties by
 * swapping.
 */
#include "LogCapture.h"

namespace
{
std::vector<std::string>& Errors()
{
    static std::vector<std::string> errors;
    return errors;
}
} // namespace

std::vector<std::string> CapturingLog::TakeErrors()
{
    std::vector<std::string> taken;
    taken.swap(Errors());
    return taken;
}

void CapturingLog::DoLogRecord(wxLogLevel level, const wxString& message,
                               const wxLogRecordInfo& WXUNUSED(info))
{
    // Lower levels are graver: fatal errors (0) pass too, warnings (2) are dropped.
    if (level <= wxLOG_Error)
        Errors().push_back(message.utf8_string());
}
