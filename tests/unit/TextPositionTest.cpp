// Lines and columns of offsets, worked out by hand for the texts below.
#include "text/TextPosition.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct PositionCase
{
    const char* name;
    std::string text;
    std::size_t offset;
    std::size_t line;
    std::size_t column;
};

void PrintTo(const PositionCase& position, std::ostream* out) { *out << position.name; }

class TextPositionOf : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(TextPositionOf, CountsLinesAndCharacters)
{
    const TextPosition position = PositionInText(GetParam().text, GetParam().offset);
    EXPECT_EQ(position.line, GetParam().line);
    EXPECT_EQ(position.column, GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextPositionOf,
    ::testing::Values(PositionCase{"Start", "abc", 0, 1, 1},
                      PositionCase{"AfterALineFeed", "ab\ncd", 3, 2, 1},
                      PositionCase{"TheLineFeedItself", "ab\ncd", 2, 1, 3},
                      PositionCase{"ATabIsOne", "\t\tx", 2, 1, 3},
                      PositionCase{"CarriageReturnIsACharacter", "a\r\nb\rc", 5, 2, 3},
                      // "é" is two bytes, "世" three, "🦅" four.
                      PositionCase{"CharactersOfSeveralBytes",
                                   "\xC3\xA9\xE4\xB8\x96\xF0\x9F\xA6\x85x", 9, 1, 4},
                      PositionCase{"InsideACharacterIsThatCharacter", "a\xE4\xB8\x96", 3, 1, 2},
                      PositionCase{"BytesOfNoCharacterCountOneEach", "\xFF\x80\xC0\xAFx", 4, 1, 5},
                      PositionCase{"ASequenceCutShortCountsByItsBytes", "\xE4\xB8x", 2, 1, 3},
                      PositionCase{"AnEncodedSurrogateIsNoCharacter", "\xED\xA0\x80x", 3, 1, 4},
                      PositionCase{"PastTheEndIsAfterTheLastCharacter", "ab\n\xC3\xA9", 99, 2, 2}),
    [](const auto& test) { return std::string(test.param.name); });
} // namespace
