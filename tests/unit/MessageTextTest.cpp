/*
 * Checks how WrappableMessage makes a message fit a box of limited width: an unbroken run of more
 * than 80 characters gets zero-width spaces as places to break, and a very long line loses its
 * middle. The table compares the exact output, break marks included, while the last test strips
 * them first.
 */
#include "text/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const std::string kBreak = "\xe2\x80\x8b"; // zero-width space
const std::string kEllipsis = "\xe2\x80\xa6";

std::string Repeat(const std::string& unit, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

struct WrapCase
{
    const char* name;
    std::string text;
    std::string wrapped;
};

// A cut falls after the last slash among the run's first 80 characters, or at 80 if that slash
// comes too early: 70 x's and a slash make a piece of 71, whereas "a/" is passed over and takes 78
// b's along.
const WrapCase kWraps[] = {
    {"short_path_untouched", "Cannot save the project to '/tmp/a/tree.json':\nNo such file",
     "Cannot save the project to '/tmp/a/tree.json':\nNo such file"},
    {"words_untouched", Repeat("word ", 100), Repeat("word ", 100)},
    {"run_at_the_width_untouched", Repeat("a", 80), Repeat("a", 80)},
    {"long_run_cut_at_the_width", Repeat("a", 200),
     Repeat("a", 80) + kBreak + Repeat("a", 80) + kBreak + Repeat("a", 40)},
    {"cut_after_the_last_slash", Repeat("x", 70) + "/" + Repeat("y", 50),
     Repeat("x", 70) + "/" + kBreak + Repeat("y", 50)},
    {"slashes_every_four", Repeat("dir/", 30), Repeat("dir/", 20) + kBreak + Repeat("dir/", 10)},
    {"slash_too_early_ignored", "a/" + Repeat("b", 100),
     "a/" + Repeat("b", 78) + kBreak + Repeat("b", 22)},
    {"each_line_on_its_own", Repeat("c", 60) + "\n" + Repeat("d", 60),
     Repeat("c", 60) + "\n" + Repeat("d", 60)},
};

class WrappableMessageTest : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(WrappableMessageTest, BreaksOnlyRunsTooWideForTheBox)
{
    EXPECT_EQ(WrappableMessage(wxString::FromUTF8(GetParam().text)).utf8_string(),
              GetParam().wrapped);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrappableMessageTest, ::testing::ValuesIn(kWraps),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(WrappableMessage, VeryLongLineKeepsItsEnds)
{
    // 1 + 2998 + 1 makes 3000 characters, of which the first and last 1000 stay.
    const std::string line = "<" + Repeat("m", 2998) + ">";
    std::string shown = WrappableMessage(wxString::FromUTF8(line + "\nreason")).utf8_string();
    for (std::size_t at; (at = shown.find(kBreak)) != std::string::npos;)
        shown.erase(at, kBreak.size());
    EXPECT_EQ(shown,
              "<" + Repeat("m", 999) + " " + kEllipsis + " " + Repeat("m", 999) + ">" + "\nreason");
}
} // namespace
