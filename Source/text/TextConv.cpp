/*
 * Converts text between wide and narrow through wxConvLibc, and paths through wxString's own
 * file-name conversion. UseUserTextLocale has to run before non-ASCII text is converted, because
 * wxConvLibc depends on LC_CTYPE.
 */
#include "text/TextConv.h"

#include <wx/strconv.h>

#include <clocale>

std::string ToNarrow(const wxString& wide)
{
    if (wide.empty())
        return std::string();
    size_t length = 0;
    const wxCharBuffer buffer = wxConvLibc.cWC2MB(wide.wc_str(), wide.length(), &length);
    // wxCONV_FAILED is the largest size_t, so it must be caught before it serves as a string
    // length.
    if (length == wxCONV_FAILED || !buffer.data())
        return std::string();
    // The explicit length keeps embedded NUL characters.
    return std::string(buffer.data(), length);
}

wxString ToWide(const std::string& narrow)
{
    if (narrow.empty())
        return wxString();
    size_t length = 0;
    const wxWCharBuffer buffer = wxConvLibc.cMB2WC(narrow.data(), narrow.size(), &length);
    if (length == wxCONV_FAILED || !buffer.data())
        return wxString();
    return wxString(buffer.data(), length);
}

std::string ToFileSystemPath(const wxString& path)
{
    if (path.empty())
        return std::string();
    const wxScopedCharBuffer buffer = path.fn_str();
    if (!buffer.data() || buffer.length() == 0)
        return std::string();
    return std::string(buffer.data(), buffer.length());
}

void UseUserTextLocale() { std::setlocale(LC_CTYPE, ""); }
