// Lines and columns of a byte offset in a text, as compilers print them in diagnostics.
#ifndef KESTREL_TEXTPOSITION_H
#define KESTREL_TEXTPOSITION_H

#include <cstddef>
#include <string_view>

struct TextPosition
{
    std::size_t line = 1;   ///< from 1; lines end at a line feed
    std::size_t column = 1; ///< from 1, in characters
};

/// Where the byte at `offset` of `text` stands. A column counts characters: a tab is one, a
/// UTF-8 sequence is one, and so is each byte that belongs to none. An offset inside a
/// character is that character's column; one at or past the end of `text` is the column after
/// its last character.
TextPosition PositionInText(std::string_view text, std::size_t offset);

#endif
