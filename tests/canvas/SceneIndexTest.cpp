// The spatial index answers every query as a scan of all the boxes would, through boxes filed,
// moved, refiled under the same box, taken out and cleared, small ones and ones wider than the
// index's cells.
#include "canvas/SceneIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
/// The ids whose boxes meet `area`, by scanning them all.
std::vector<std::uint32_t> Scan(const std::vector<SceneBox>& boxes, const SceneBox& area)
{
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 0; id < boxes.size(); ++id)
        if (boxes[id].Meets(area))
            ids.push_back(id);
    return ids;
}

SceneBox RandomBox(std::mt19937_64& random)
{
    std::uniform_int_distribution<std::int64_t> at(-5000, 5000);
    std::uniform_int_distribution<int> kind(0, 9);
    const std::int64_t left = at(random);
    const std::int64_t top = at(random);
    switch (kind(random))
    {
    case 0: // a link across much of the graph, wider than the index's cells go
        return {left, top, left + 6000,
                top + std::uniform_int_distribution<std::int64_t>(0, 3000)(random)};
    case 1: // empty
        return {left, top, left - 1, top};
    case 2: // far out, where positions and pans add up beyond 32 bits
        return {left + (std::int64_t{1} << 40), top - (std::int64_t{1} << 40),
                left + (std::int64_t{1} << 40) + 200, top - (std::int64_t{1} << 40) + 100};
    default: // a node
        return {left, top, left + std::uniform_int_distribution<std::int64_t>(0, 700)(random),
                top + std::uniform_int_distribution<std::int64_t>(0, 300)(random)};
    }
}

TEST(SceneIndex, AnswersEveryQueryAsAScanOfAllBoxesWould)
{
    std::mt19937_64 random(21);
    SceneIndex index;
    std::vector<SceneBox> boxes(400);
    std::uniform_int_distribution<std::uint32_t> anyId(0, 399);
    std::uniform_int_distribution<int> action(0, 9);
    std::vector<std::uint32_t> found;
    for (int round = 0; round < 3000; ++round)
    {
        const std::uint32_t id = anyId(random);
        switch (action(random))
        {
        case 0:
            index.Remove(id);
            boxes[id] = SceneBox();
            break;
        case 1: // filed again under the box it has
            index.Set(id, boxes[id]);
            break;
        case 2: // moved by a little, within its cells or across one
            if (!boxes[id].IsEmpty())
            {
                const std::int64_t dx =
                    std::uniform_int_distribution<std::int64_t>(-40, 40)(random);
                boxes[id].left += dx;
                boxes[id].right += dx;
                index.Set(id, boxes[id]);
            }
            break;
        default:
            boxes[id] = RandomBox(random);
            index.Set(id, boxes[id]);
        }
        if (round == 1500)
        {
            index.Clear();
            boxes.assign(boxes.size(), SceneBox());
        }
        // An empty box files nothing, and BoxOf gives the empty box then.
        const std::uint32_t probe = anyId(random);
        if (boxes[probe].IsEmpty())
            EXPECT_TRUE(index.BoxOf(probe).IsEmpty()) << "round " << round;
        else
            EXPECT_TRUE(index.BoxOf(probe) == boxes[probe]) << "round " << round;
        const SceneBox area = round % 50 == 0
                                  ? SceneBox{-(1LL << 42), -(1LL << 42), 1LL << 42, 1LL << 42}
                                  : RandomBox(random);
        index.Query(area, found);
        ASSERT_EQ(found, Scan(boxes, area)) << "round " << round;
    }
}

TEST(SceneIndex, AnswersQueriesOfACrowdedIndexAsAScanWould)
{
    // Thousands of boxes piled on a few spots, each across one to four cells, and areas from
    // a pixel to the whole pile: answers of a handful of ids and of nearly all of them.
    std::mt19937_64 random(5);
    SceneIndex index;
    std::vector<SceneBox> boxes(20000);
    std::uniform_int_distribution<std::int64_t> jitter(-3, 3);
    for (std::uint32_t id = 0; id < boxes.size(); ++id)
    {
        const std::int64_t left = 400 * static_cast<std::int64_t>(id % 7) - 700 + jitter(random);
        const std::int64_t top = 450 * static_cast<std::int64_t>(id % 3) - 300 + jitter(random);
        boxes[id] = {left, top, left + 150 + jitter(random), top + 130};
        index.Set(id, boxes[id]);
    }
    // Some taken out and some moved, so that the cells' lists are not in filing order.
    for (std::uint32_t id = 0; id < boxes.size(); id += 13)
    {
        index.Remove(id);
        boxes[id] = SceneBox();
    }
    for (std::uint32_t id = 5; id < boxes.size(); id += 17)
    {
        boxes[id].left += 600;
        boxes[id].right += 600;
        index.Set(id, boxes[id]);
    }
    std::uniform_int_distribution<std::int64_t> at(-1200, 2400);
    std::uniform_int_distribution<std::int64_t> size(0, 3000);
    std::vector<std::uint32_t> found;
    for (int round = 0; round < 200; ++round)
    {
        const std::int64_t left = at(random);
        const std::int64_t top = at(random);
        const std::int64_t across = round % 4 == 0 ? 0 : size(random);
        const SceneBox area{left, top, left + across, top + size(random) / 2};
        index.Query(area, found);
        ASSERT_EQ(found, Scan(boxes, area)) << "round " << round;
    }
    const SceneBox all{-2000, -2000, 4000, 4000};
    index.Query(all, found);
    EXPECT_EQ(found, Scan(boxes, all));
}

TEST(SceneIndex, AnAreaAskedAgainIsAnsweredAfreshOnceABoxChanged)
{
    // One area asked again after every kind of change, the changes inside it and outside.
    SceneIndex index;
    std::vector<SceneBox> boxes(300);
    for (std::uint32_t id = 0; id < boxes.size(); ++id)
    {
        const std::int64_t left = 37 * static_cast<std::int64_t>(id % 60);
        const std::int64_t top = 91 * static_cast<std::int64_t>(id / 60);
        boxes[id] = {left, top, left + 120, top + 80};
        index.Set(id, boxes[id]);
    }
    const SceneBox area{300, 100, 1400, 300};
    std::vector<std::uint32_t> found;
    const auto check = [&](const char* after)
    {
        for (int ask = 0; ask < 2; ++ask)
        {
            index.Query(area, found);
            ASSERT_EQ(found, Scan(boxes, area)) << "after " << after << ", asked " << ask + 1;
        }
    };
    check("filing");
    boxes[70] = {2000, 2000, 2100, 2100};
    index.Set(70, boxes[70]);
    check("a box moved out of the area");
    boxes[299] = {350, 150, 360, 160};
    index.Set(299, boxes[299]);
    check("a box moved into it");
    boxes.push_back({400, 120, 8000, 130});
    boxes.push_back({500, 200, 510, 210});
    index.Set(300, boxes[300]);
    index.Set(301, boxes[301]);
    check("new boxes, one of them wider than the cells go");
    index.Remove(75);
    boxes[75] = SceneBox();
    check("a box taken out");
    index.Set(76, SceneBox());
    boxes[76] = SceneBox();
    check("a box emptied");
    index.Set(77, boxes[77]);
    index.Remove(1000);
    check("nothing that changes a box");
    index.Clear();
    boxes.assign(boxes.size(), SceneBox());
    check("clearing");
}
} // namespace
