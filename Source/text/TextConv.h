// Node strings are narrow (8-bit, the locale's multibyte encoding); controls and paths are
// wide. Every conversion between the two goes through wxConvLibc; text that cannot be
// converted becomes the empty string.
#ifndef KESTREL_TEXTCONV_H
#define KESTREL_TEXTCONV_H

#include <wx/string.h>

#include <string>

std::string ToNarrow(const wxString& wide);
wxString ToWide(const std::string& narrow);

/// `path` in the bytes the file system holds: converted as the toolkit converts file names
/// (its file dialogs included), whatever the text locale. Empty when it cannot be converted.
std::string ToFileSystemPath(const wxString& path);

/// Makes wxConvLibc follow the user's locale (wxGTK leaves the C library in the "C" locale,
/// where every non-ASCII text would convert to the empty string). Only LC_CTYPE changes.
void UseUserTextLocale();

#endif
