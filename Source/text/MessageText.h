// Texts for message boxes that may quote long paths or names. A message box is as wide as its
// longest unbreakable run of text, so a long path would make it wider than the screen.
#ifndef KESTREL_MESSAGETEXT_H
#define KESTREL_MESSAGETEXT_H

#include <wx/string.h>

/// Longest run of characters left without a place to wrap (at most about 700 pixels wide).
inline constexpr std::size_t kMessageRunLength = 80;
/// Longest run of text between line breaks kept whole; longer ones lose their middle.
inline constexpr std::size_t kMessageParagraphLength = 2000;

/// `text` with zero-width spaces in every run of more than kMessageRunLength characters without
/// a space (after a '/' where one is near), so that it wraps within the box; a line longer than
/// kMessageParagraphLength keeps its start and end around an ellipsis.
wxString WrappableMessage(const wxString& text);

#endif
