// The usual mistakes of hand-written JSON, named: where the parser stopped at a byte-order
// mark, a trailing comma, a comment, a single quote or NaN, its own words ("Invalid value")
// do not say which.
#ifndef KESTREL_JSONMISTAKES_H
#define KESTREL_JSONMISTAKES_H

#include <cstddef>
#include <string>
#include <string_view>

/// How many bytes after the offset NamedJsonMistake looks at.
inline constexpr std::size_t kJsonMistakeLookahead = 16;

/// The reason for a text that is no JSON where the parser stopped at `offset`, naming the
/// mistake found there (in `text`, which holds at least the bytes up to kJsonMistakeLookahead
/// after it), or empty when it is none of the usual ones.
std::string NamedJsonMistake(std::string_view text, std::size_t offset);

#endif
