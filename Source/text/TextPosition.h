// Lines and columns of a byte offset in a text, as compilers print them in diagnostics.
#ifndef KESTREL_TEXTPOSITION_H
#define KESTREL_TEXTPOSITION_H

#include <cstddef>
#include <string_view>

/// What a column counts, as the editors that read diagnostics count it.
enum class ColumnUnit
{
    Character, ///< characters: a tab is one (Vim's quickfix, VS Code)
    Display,   ///< screen cells: tabs stop every 8, wide characters take 2 (GNU, GCC, Emacs)
    Byte,      ///< bytes (Clang)
};

struct TextPosition
{
    std::size_t line = 1;   ///< from 1; lines end at a line feed
    std::size_t column = 1; ///< from 1, in the unit asked for (characters by default)
};

/// Where the byte at `offset` of `text` stands. A character is a UTF-8 sequence, or a byte that
/// belongs to none. An offset inside a character is that character's column; one at or past the
/// end of `text` is the column after its last character.
TextPosition PositionInText(std::string_view text, std::size_t offset,
                            ColumnUnit unit = ColumnUnit::Character);

/// The column of `offset` on a line where the byte at `from` (at or before it, on the same
/// line, starting a character) stands in `column`.
std::size_t ColumnAfter(std::string_view text, std::size_t from, std::size_t column,
                        std::size_t offset, ColumnUnit unit);

/// The length of the UTF-8 sequence at `at` (strict: no overlong forms, no surrogates, nothing
/// above U+10FFFF), or 1 when the byte there starts none.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t at);

/// Screen cells that the code point takes in a terminal: 2 for East Asian wide and fullwidth
/// characters, 0 for combining marks and zero-width characters, 1 for the rest.
std::size_t DisplayWidth(char32_t codePoint);

#endif
