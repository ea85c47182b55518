// Node texts of thousands of characters are measured and drawn in pieces: laying out a text
// costs time in its whole length, however little of it can be seen. Where the pieces fall is
// part of a node's size (its texts' widths are the sums of their pieces'), so every painter
// cuts them alike.
#ifndef KESTREL_TEXTPIECES_H
#define KESTREL_TEXTPIECES_H

#include <wx/string.h>

#include <cstddef>
#include <vector>

/// Texts of fewer characters are measured and drawn whole. A type at its limit of 4096 bytes
/// has at least this many.
inline constexpr std::size_t kLongTextLength = 1024;

inline bool IsLongText(const wxString& text) { return text.length() >= kLongTextLength; }

/// The first character of each piece of a long `text`, in order, starting with 0.
std::vector<std::size_t> TextPieceStarts(const wxString& text);

#endif
