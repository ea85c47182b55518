/*
 * Checks that a link is flagged as repeated exactly when an equal one, with its ends in the same
 * order, comes later in the list.
 */
#include "scene/RepeatedLinks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(RepeatedLinks, OnlyTheLastOfEqualLinksIsDrawn)
{
    const LinkEnds a{{10, 20}, {30, 40}};
    const LinkEnds b{{10, 20}, {30, 41}}; // one pixel lower end
    const LinkEnds c{{30, 40}, {10, 20}}; // the same points the other way round
    const LinkEnds far{{-2147483647 - 1, 5}, {5, 2147483647}};
    const std::vector<LinkEnds> links{a, b, a, c, a, b, far, far};
    // a stands at 0, 2 and 4, so only 4 stays.
    EXPECT_EQ(FindRepeatedLinks(links),
              (std::vector<bool>{true, true, true, false, false, false, true, false}));
}

TEST(RepeatedLinks, NoLinksNoRepeats) { EXPECT_TRUE(FindRepeatedLinks({}).empty()); }
} // namespace
