// Tests of eight bytes of a text at once: labels are mostly plain text, and testing a word at
// once instead of each byte takes about a third off the check of a tree.
#ifndef KESTREL_XMLWORDS_H
#define KESTREL_XMLWORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace XmlExporting
{
inline constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t Word(const std::string& text, std::size_t at)
{
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
}

/// Whether every byte of `word` lies in 0x20..0x7F. A byte below 0x20 borrows in the
/// subtraction and so sets its own high bit; a borrow it passes on can only make the answer
/// false, never true.
inline bool AllPrintableAscii(std::uint64_t word)
{
    return ((word | (word - 0x20 * kEveryByte)) & kHighBits) == 0;
}

/// The high bit of each byte of `word` that equals `byte`, and no other bit. (HasByte's test
/// may also mark a byte above an equal one, which is enough to tell whether there is one but
/// not to count them.)
inline std::uint64_t BytesEqualTo(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t lowBits = ~kHighBits;
    const std::uint64_t zeroWhereEqual = word ^ (byte * kEveryByte);
    return ~(((zeroWhereEqual & lowBits) + lowBits) | zeroWhereEqual) & kHighBits;
}

/// Whether some byte of `word` equals `byte`.
inline bool HasByte(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t zeroWhereEqual = word ^ (byte * kEveryByte);
    return ((zeroWhereEqual - kEveryByte) & ~zeroWhereEqual & kHighBits) != 0;
}
} // namespace XmlExporting

#endif
