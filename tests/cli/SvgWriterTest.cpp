// The SVG writer's quick paths against the general conversions they stand in for: numbers
// against std::to_chars, ASCII texts against XmlEscaped and the node texts against ToWide.
// The pictures' bytes depend on each of them agreeing everywhere, not only on the fixtures.
#include "render/SvgPainter.h"
#include "scene/NodePicture.h"
#include "text/TextConv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>

namespace
{
std::string Shortest(double v)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

std::string Written(double v)
{
    std::string out = "x";
    AppendSvgNumber(out, v);
    return out.substr(1);
}

void ExpectShortest(double v) { ASSERT_EQ(Written(v), Shortest(v)) << "for " << Shortest(v); }
} // namespace

TEST(SvgNumber, IsTheShortestFormOfEveryWholeNumberHalfAndOtherValue)
{
    // Every pixel edge and middle of a picture up to 300,000 px across, either side of 0.
    for (int halves = -600000; halves <= 600000; ++halves)
        ExpectShortest(halves / 2.0);
    // Whole numbers where the exponent form starts to win or lose: round numbers, their
    // neighbours and multiples, up to where doubles stop holding every whole number.
    for (double power = 1; power < 1e20; power *= 10)
        for (int k = 1; k < 100; ++k)
            for (double step : {-1.0, 0.0, 1.0})
            {
                ExpectShortest(k * power + step);
                ExpectShortest(-(k * power + step));
            }
    for (double v :
         {-0.0, 0.1, -1.0 / 3, 1e-300, 4503599627370495.5, 9007199254740992.0, 9007199254740993.0,
          1e21, std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()})
        ExpectShortest(v);
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    for (int i = 0; i < 100000; ++i)
    {
        const double v = any(random);
        ExpectShortest(v);
        ExpectShortest(std::round(v));
    }
}

TEST(SvgText, AsciiIsEscapedAsXmlEscapedDoesIt)
{
    // Every ASCII character but NUL and the line breaks, LF and CR, which end a tspan.
    std::string ascii;
    for (int c = 1; c < 0x80; ++c)
        if (c != '\n' && c != '\r')
            ascii += static_cast<char>(c);
    std::ostringstream out;
    SvgPainter painter(out, 10, 10, 12, 16);
    painter.Text(wxString::FromUTF8(ascii), {0, 0}, {5, 5});
    painter.Finish();
    const std::string svg = out.str();
    const std::string tspan = svg.substr(svg.find("<tspan"));
    const std::size_t start = tspan.find('>') + 1;
    EXPECT_EQ(tspan.substr(start, tspan.find("</tspan>") - start), XmlEscaped(ascii));
}

TEST(NodeWideText, IsWhatToWideMakesOfTheText)
{
    for (const std::string& text :
         {std::string(), std::string("node 12"), std::string("tab\there\nand <&>"),
          std::string(300, 'x'), std::string("\x01\x7f"), std::string("caf\xc3\xa9"),
          std::string("a\0b", 3)})
        EXPECT_EQ(NodeWideText(text), ToWide(text)) << text;
    EXPECT_EQ(NodeTitleText("Sequence", 4294967295u), wxString("Sequence [4294967295]"));
}
