// Texts for message boxes that may quote long paths or names. A message box is as wide as its
// longest unbreakable run of text, so a long path would make it wider than the screen.
#ifndef KESTREL_MESSAGETEXT_H
#define KESTREL_MESSAGETEXT_H

#include <wx/string.h>

/// Longest run of characters left without a place to wrap.
inline constexpr std::size_t kMessageRunLength = 40;
/// Longest run of text between line breaks kept whole; longer ones lose their middle.
inline constexpr std::size_t kMessageParagraphLength = 2000;

/// `text` with zero-width spaces after every '/' and within every run of more than
/// kMessageRunLength characters without a space, so that it wraps to the box; a line longer
/// than kMessageParagraphLength keeps its start and end around an ellipsis.
wxString WrappableMessage(const wxString& text);

#endif
