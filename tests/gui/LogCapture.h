// A log target for the GUI tests: records every message and shows nothing.
#ifndef KESTREL_LOGCAPTURE_H
#define KESTREL_LOGCAPTURE_H

#include <wx/log.h>

#include <string>
#include <vector>

class CapturingLog : public wxLog
{
public:
    /// The messages logged at error level since the last call, oldest first.
    static std::vector<std::string> TakeErrors();

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override;
};

#endif
