// Lines and columns of offsets, worked out by hand for the texts below.
#include "text/TextPosition.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One row of the table below: a zero-based byte offset into the text, and the line and column
// expected there, both counted from 1.
struct PositionCase
{
    // Also becomes the end of the test's name, so it must be unique in its list and hold only
    // letters, digits or underscores.
    const char* name;
    std::string text;
    std::size_t offset;
    std::size_t line;
    std::size_t column;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const PositionCase& position, std::ostream* out) { *out << position.name; }

class TextPositionOf : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(TextPositionOf, CountsLinesAndCharacters)
{
    // No unit is passed, so this covers the default, which counts characters: é, 世 and 🦅 fill
    // bytes 0 to 8, and offset 9 is column 4.
    const TextPosition position = PositionInText(GetParam().text, GetParam().offset);
    EXPECT_EQ(position.line, GetParam().line);
    EXPECT_EQ(position.column, GetParam().column);
}

// In "a\r\nb\rc" the second line starts at byte 3, so offset 5 is column 3: only the line feed
// ended a line. A hex escape swallows every hex digit after it, hence the x that follows such
// bytes.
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

namespace
{
// One offset with its column in each of the three units; the line is shared, as the unit must not
// change it.
struct UnitCase
{
    const char* name;
    std::string text;
    std::size_t offset;
    std::size_t line;
    std::size_t character; ///< the column in each unit
    std::size_t display;
    // Offset less the start of the line, plus 1: in OnTheSecondLine, 10 - 9 + 1 = 2.
    std::size_t byte;
};

void PrintTo(const UnitCase& unit, std::ostream* out) { *out << unit.name; }

class TextColumnUnits : public ::testing::TestWithParam<UnitCase>
{
};

// Screen cells: a tab moves on to the next multiple of 8 (plus 1); East Asian wide characters
// take 2 cells, combining marks none; a byte that is no UTF-8 takes 1, as in characters.
TEST_P(TextColumnUnits, CountCharactersCellsAndBytes)
{
    const UnitCase& unit = GetParam();
    const struct
    {
        ColumnUnit unit;
        std::size_t column;
    } expected[] = {{ColumnUnit::Character, unit.character},
                    {ColumnUnit::Display, unit.display},
                    {ColumnUnit::Byte, unit.byte}};
    for (const auto& each : expected)
    {
        const TextPosition position = PositionInText(unit.text, unit.offset, each.unit);
        EXPECT_EQ(position.line, unit.line);
        // A scoped enum has no stream output of its own, so the cast prints a number telling which
        // unit failed.
        EXPECT_EQ(position.column, each.column) << static_cast<int>(each.unit);
    }
}

// In "a\tb" the tab stands in cell 2 and moves on to cell 9, while characters and bytes both give
// 3.
INSTANTIATE_TEST_SUITE_P(
    Units, TextColumnUnits,
    ::testing::Values(UnitCase{"AfterATab", "a\tb", 2, 1, 3, 9, 3},
                      UnitCase{"AfterTwoTabs", "\t\tx", 2, 1, 3, 17, 3},
                      UnitCase{"ATabThatStopsAtTheNextStop", "abcdefg\tx", 8, 1, 9, 9, 9},
                      UnitCase{"AfterAWideCharacter", "\xE4\xB8\x96x", 3, 1, 2, 3, 4},
                      UnitCase{"InsideAWideCharacter", "\xE4\xB8\x96x", 1, 1, 1, 1, 2},
                      UnitCase{"AfterAnEmoji", "\xF0\x9F\xA6\x85x", 4, 1, 2, 3, 5},
                      UnitCase{"AfterACombiningMark", "e\xCC\x81x", 3, 1, 3, 2, 4},
                      UnitCase{"AfterAByteThatIsNoUtf8", "\xFFx", 1, 1, 2, 2, 2},
                      UnitCase{"OnTheSecondLine", "wide \xE4\xB8\x96\n\tx", 10, 2, 2, 9, 2}),
    [](const auto& test) { return std::string(test.param.name); });
} // namespace
