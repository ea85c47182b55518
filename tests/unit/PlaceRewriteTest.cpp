// Rewriting the places of nodes in a project's own text: each case one node object written
// some way a project may be written, and the text expected with the new numbers.
#include "files/PlaceRewrite.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// A row fixes only how the node is written. The test passes the same two points for each, so
// `expected` must differ from `text` in four numbers and nothing else.
struct RewriteCase
{
    const char* name;
    std::string text;     ///< one node object, from offset 0
    std::string expected; ///< with Position (7, -8) and HalfExtent (90, 100)
};

// GoogleTest finds this by argument-dependent lookup when it reports a parameter, so it must stay
// in the namespace of RewriteCase.
void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

class PlaceRewrite : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(PlaceRewrite, ReplacesOnlyTheNumbers)
{
    const RewriteCase& c = GetParam();
    std::ostringstream out;
    // Offsets and new places are parallel lists; the single offset 0 is the node's opening brace.
    ASSERT_TRUE(RewritePlaces(c.text, {0}, {{wxPoint(7, -8), wxPoint(90, 100)}}, out));
    EXPECT_EQ(out.str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, PlaceRewrite,
    ::testing::Values(
        RewriteCase{"Plain", R"({"Position":[1,2],"HalfExtent":[3,4]})",
                    R"({"Position":[7,-8],"HalfExtent":[90,100]})"},
        RewriteCase{"SpacesKept", "{ \"HalfExtent\" :\n[ 3 ,\t4 ] , \"Position\": [-1, -2] }",
                    "{ \"HalfExtent\" :\n[ 90 ,\t100 ] , \"Position\": [7, -8] }"},
        RewriteCase{"FurtherElementsKept", R"({"Position":[1,2,3,[4]],"HalfExtent":[3,4,"x"]})",
                    R"({"Position":[7,-8,3,[4]],"HalfExtent":[90,100,"x"]})"},
        RewriteCase{
            "FirstOfTwiceGivenCounts",
            R"({"Position":[1,2],"Position":[5,6],"HalfExtent":[3,4],"HalfExtent":[0,0]})",
            R"({"Position":[7,-8],"Position":[5,6],"HalfExtent":[90,100],"HalfExtent":[0,0]})"},
        RewriteCase{"EscapedName", R"({"\u0050osition":[1,2],"Half\u0045xtent":[3,4]})",
                    R"({"\u0050osition":[7,-8],"Half\u0045xtent":[90,100]})"},
        RewriteCase{"LookalikesPassedOver",
                    R"({"NodeText":"\"Position\":[9,9]","Extra":{"Position":[9,9],"a":["]"]},)"
                    R"("Position":[1,2],"HalfExtent":[3,4]})",
                    R"({"NodeText":"\"Position\":[9,9]","Extra":{"Position":[9,9],"a":["]"]},)"
                    R"("Position":[7,-8],"HalfExtent":[90,100]})"}),
    [](const ::testing::TestParamInfo<RewriteCase>& param)
    { return std::string(param.param.name); });

TEST(PlaceRewriteTest, WritesNothingWhenANodeIsNotWhereItsOffsetSays)
{
    const std::string text = R"([{"Position":[1,2],"HalfExtent":[3,4]}])";
    std::ostringstream out;
    // Offset 0 holds the array's bracket, not a node's brace.
    EXPECT_FALSE(RewritePlaces(text, {0}, {{wxPoint(), wxPoint()}}, out));
    // A node does start at 1, but it cannot be given twice.
    EXPECT_FALSE(
        RewritePlaces(text, {1, 1}, {{wxPoint(), wxPoint()}, {wxPoint(), wxPoint()}}, out));
    // Without a "HalfExtent" the second point has no numbers to replace.
    EXPECT_FALSE(RewritePlaces(R"({"Position":[1,2]})", {0}, {{wxPoint(), wxPoint()}}, out));
    // The three refusals share `out`, so one look shows that none left a partial copy in it.
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(RewritePlaces(text, {1}, {{wxPoint(5, 6), wxPoint(7, 8)}}, out));
    EXPECT_EQ(out.str(), R"([{"Position":[5,6],"HalfExtent":[7,8]}])");
}
} // namespace
