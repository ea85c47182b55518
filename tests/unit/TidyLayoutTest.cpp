// The tidy rules, each checked from the placement alone against its own definition, on trees
// generated with repeated subtrees; every check is also shown to fail once on a placement
// spoilt on purpose in the way it guards against.
#include "layout/TidyLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr TidyGaps kGaps{20, 40};

/// Builds a TidyForest node by node.
class ForestBuilder
{
public:
    std::size_t Add(std::int64_t width, std::int64_t height, std::size_t parent = kNoParent)
    {
        m_width.push_back(width);
        m_height.push_back(height);
        m_children.emplace_back();
        if (parent == kNoParent)
            m_roots.push_back(m_width.size() - 1);
        else
            m_children[parent].push_back(m_width.size() - 1);
        return m_width.size() - 1;
    }

    /// A copy of the subtree under `from` (of this builder), hung under `parent`.
    std::size_t Copy(std::size_t from, std::size_t parent)
    {
        std::vector<std::pair<std::size_t, std::size_t>> stack{
            {from, Add(m_width[from], m_height[from], parent)}};
        const std::size_t top = stack.back().second;
        while (!stack.empty())
        {
            const auto [source, copy] = stack.back();
            stack.pop_back();
            const std::vector<std::size_t> children = m_children[source];
            for (const std::size_t child : children)
                stack.push_back({child, Add(m_width[child], m_height[child], copy)});
        }
        return top;
    }

    TidyForest Build() const
    {
        TidyForest forest;
        forest.widths = m_width;
        forest.heights = m_height;
        for (const auto& children : m_children)
        {
            forest.childStart.push_back(forest.children.size());
            forest.children.insert(forest.children.end(), children.begin(), children.end());
        }
        forest.childStart.push_back(forest.children.size());
        forest.roots = m_roots;
        return forest;
    }

    static constexpr std::size_t kNoParent = std::numeric_limits<std::size_t>::max();

private:
    std::vector<std::int64_t> m_width;
    std::vector<std::int64_t> m_height;
    std::vector<std::vector<std::size_t>> m_children;
    std::vector<std::size_t> m_roots;
};

std::vector<std::size_t> ChildrenOf(const TidyForest& f, std::size_t node)
{
    return {f.children.begin() + static_cast<std::ptrdiff_t>(f.childStart[node]),
            f.children.begin() + static_cast<std::ptrdiff_t>(f.childStart[node + 1])};
}

/// The nodes of the subtree under `top`, in preorder.
std::vector<std::size_t> Subtree(const TidyForest& f, std::size_t top)
{
    std::vector<std::size_t> order;
    std::vector<std::size_t> stack{top};
    while (!stack.empty())
    {
        const std::size_t node = stack.back();
        stack.pop_back();
        order.push_back(node);
        const auto children = ChildrenOf(f, node);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return order;
}

/// What is wrong with `p` as a tidy drawing of `f`, one line a broken rule; empty when none.
std::vector<std::string> BrokenRules(const TidyForest& f, const TidyPlacement& p)
{
    std::vector<std::string> broken;
    const std::size_t n = f.widths.size();
    std::int64_t tallest = 0;
    for (const std::int64_t h : f.heights)
        tallest = std::max(tallest, h);
    // Children level, in order, parent centred.
    for (std::size_t v = 0; v < n; ++v)
    {
        const auto children = ChildrenOf(f, v);
        for (std::size_t k = 0; k < children.size(); ++k)
        {
            const std::size_t c = children[k];
            if (p.top[c] < p.top[v] + tallest + kGaps.down)
                broken.push_back("child " + std::to_string(c) + " not a row below its parent");
            if (p.top[c] != p.top[children[0]])
                broken.push_back("children of " + std::to_string(v) + " not level");
            if (k > 0 && p.left[c] < p.left[children[k - 1]] + f.widths[children[k - 1]])
                broken.push_back("children of " + std::to_string(v) + " out of order");
        }
        if (children.empty())
            continue;
        const std::int64_t doubledCentre = 2 * p.left[v] + f.widths[v];
        const std::int64_t middle = (2 * p.left[children.front()] + f.widths[children.front()] +
                                     2 * p.left[children.back()] + f.widths[children.back()]);
        if (std::abs(2 * doubledCentre - middle) >= 4)
            broken.push_back("node " + std::to_string(v) + " not centred over its children");
    }
    // No two boxes of a row closer than the gap.
    std::map<std::int64_t, std::vector<std::size_t>> rows;
    for (std::size_t v = 0; v < n; ++v)
        rows[p.top[v]].push_back(v);
    for (auto& [top, row] : rows)
    {
        std::sort(row.begin(), row.end(),
                  [&](std::size_t a, std::size_t b) { return p.left[a] < p.left[b]; });
        for (std::size_t i = 1; i < row.size(); ++i)
            if (p.left[row[i]] < p.left[row[i - 1]] + f.widths[row[i - 1]] + kGaps.across)
                broken.push_back("nodes " + std::to_string(row[i - 1]) + " and " +
                                 std::to_string(row[i]) + " closer than the gap");
    }
    // Pushed together: each subtree after the first of its parent touches, on some row, the
    // subtrees before it at exactly the gap.
    for (std::size_t v = 0; v < n; ++v)
    {
        const auto children = ChildrenOf(f, v);
        std::map<std::int64_t, std::int64_t> rightOfBefore; // by row
        for (std::size_t k = 0; k < children.size(); ++k)
        {
            const auto members = Subtree(f, children[k]);
            std::map<std::int64_t, std::int64_t> leftOf;
            for (const std::size_t m : members)
            {
                auto [at, added] = leftOf.emplace(p.top[m], p.left[m]);
                if (!added)
                    at->second = std::min(at->second, p.left[m]);
            }
            if (k > 0)
            {
                std::int64_t closest = std::numeric_limits<std::int64_t>::max();
                for (const auto& [top, left] : leftOf)
                    if (rightOfBefore.count(top) != 0)
                        closest = std::min(closest, left - rightOfBefore[top]);
                if (closest != kGaps.across)
                    broken.push_back("subtree of " + std::to_string(children[k]) +
                                     " not pushed against its left siblings");
            }
            for (const std::size_t m : members)
                rightOfBefore[p.top[m]] = std::max(rightOfBefore.count(p.top[m])
                                                       ? rightOfBefore[p.top[m]]
                                                       : std::numeric_limits<std::int64_t>::min(),
                                                   p.left[m] + f.widths[m]);
        }
    }
    return broken;
}

/// Whether the subtrees under `a` and `b`, of the same shape, are drawn alike.
bool DrawnAlike(const TidyForest& f, const TidyPlacement& p, std::size_t a, std::size_t b)
{
    const auto first = Subtree(f, a);
    const auto second = Subtree(f, b);
    if (first.size() != second.size())
        return false;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (p.left[first[i]] - p.left[a] != p.left[second[i]] - p.left[b] ||
            p.top[first[i]] - p.top[a] != p.top[second[i]] - p.top[b])
            return false;
    return true;
}

/// A random tree of about `count` nodes under `parent`, of varied widths and heights, and in
/// it copies of one of its subtrees at other places and depths; returns the copies.
std::vector<std::size_t> GrowTree(ForestBuilder& b, std::mt19937& random, std::size_t count)
{
    std::uniform_int_distribution<std::int64_t> width(100, 260);
    std::uniform_int_distribution<std::int64_t> height(57, 140);
    std::vector<std::size_t> nodes{b.Add(width(random), height(random))};
    for (std::size_t i = 1; i < count; ++i)
    {
        // Recent nodes are likelier parents: trees deep as well as wide.
        std::uniform_int_distribution<std::size_t> pick(nodes.size() / 2, nodes.size() - 1);
        nodes.push_back(b.Add(width(random), height(random), nodes[pick(random)]));
    }
    const std::size_t model = nodes[nodes.size() / 3];
    std::vector<std::size_t> copies{model};
    for (std::size_t i = 0; i < 3; ++i)
    {
        // A parent made before the model cannot lie in it (parents come before children).
        std::uniform_int_distribution<std::size_t> pick(0, nodes.size() / 3 - 1);
        copies.push_back(b.Copy(model, nodes[pick(random)]));
    }
    return copies;
}

struct Generated
{
    TidyForest forest;
    std::vector<std::size_t> copies;
};

Generated Generate(unsigned seed, std::size_t count)
{
    std::mt19937 random(seed);
    ForestBuilder b;
    Generated g;
    g.copies = GrowTree(b, random, count);
    g.forest = b.Build();
    return g;
}

TEST(TidyLayoutTest, GeneratedTreesKeepEveryRule)
{
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Generated g = Generate(seed, 20 + seed * 7);
        const TidyPlacement p = LayOutTidy(g.forest, kGaps);
        EXPECT_EQ(BrokenRules(g.forest, p), std::vector<std::string>());
        for (std::size_t i = 1; i < g.copies.size(); ++i)
            EXPECT_TRUE(DrawnAlike(g.forest, p, g.copies[0], g.copies[i]));
    }
}

TEST(TidyLayoutTest, ContoursFollowThreadsBelowShorterSubtrees)
{
    // A deep left subtree, a shallow middle one and a deep right one: the right one must clear
    // the left one on rows that the middle one does not reach.
    ForestBuilder b;
    const std::size_t root = b.Add(100, 60);
    std::size_t left = b.Add(100, 60, root);
    const std::size_t middle = b.Add(100, 60, root);
    std::size_t right = b.Add(100, 60, root);
    for (int i = 0; i < 4; ++i)
    {
        const std::size_t l = b.Add(300, 60, left);
        b.Add(100, 60, left);
        left = l;
        right = b.Add(300, 60, right);
    }
    static_cast<void>(middle);
    const TidyForest f = b.Build();
    EXPECT_EQ(BrokenRules(f, LayOutTidy(f, kGaps)), std::vector<std::string>());
}

/// Each check fails on a drawing spoilt in the one way it is there to see.
TEST(TidyLayoutTest, EachCheckSeesItsRuleBroken)
{
    ForestBuilder b;
    const std::size_t root = b.Add(100, 60);
    const std::size_t a = b.Add(100, 60, root);
    const std::size_t c = b.Add(100, 60, root);
    b.Add(100, 60, a);
    b.Add(100, 60, a);
    const std::size_t copy = b.Copy(a, c);
    const TidyForest f = b.Build();
    const TidyPlacement good = LayOutTidy(f, kGaps);
    ASSERT_EQ(BrokenRules(f, good), std::vector<std::string>());
    ASSERT_TRUE(DrawnAlike(f, good, a, copy));

    auto expectBroken = [&](const TidyPlacement& spoilt, const std::string& words)
    {
        const auto broken = BrokenRules(f, spoilt);
        EXPECT_TRUE(std::any_of(broken.begin(), broken.end(),
                                [&](const std::string& line)
                                { return line.find(words) != std::string::npos; }))
            << words;
    };
    TidyPlacement p = good;
    p.left[root] += 2;
    expectBroken(p, "not centred");
    p = good;
    std::swap(p.left[a], p.left[c]);
    expectBroken(p, "out of order");
    p = good;
    p.top[c] += 1;
    expectBroken(p, "not level");
    p = good;
    p.left[c] = p.left[a] + f.widths[a] + kGaps.across - 1;
    expectBroken(p, "closer than the gap");
    p = good;
    for (const std::size_t m : Subtree(f, c))
        p.left[m] += 1;
    expectBroken(p, "not pushed against");
    p = good;
    p.left[Subtree(f, copy).back()] += 1;
    EXPECT_FALSE(DrawnAlike(f, p, a, copy));
}

TEST(TidyLayoutTest, TreesOfAForestFollowEachOtherLeftToRight)
{
    ForestBuilder b;
    const std::size_t first = b.Add(100, 60);
    b.Add(300, 60, first);
    b.Add(300, 60, first);
    const std::size_t lone = b.Add(120, 60);
    const std::size_t third = b.Add(100, 60);
    const TidyForest f = b.Build();
    const TidyPlacement p = LayOutTidy(f, kGaps);
    // Its children stand at 0 and 320, their centres at 150 and 470: the root is 260 to 360.
    EXPECT_EQ(p.left[first], 260);
    EXPECT_EQ(p.left[lone], 640);
    EXPECT_EQ(p.left[third], 640 + 120 + 20);
    EXPECT_EQ(p.top[lone], 0);
    EXPECT_EQ(p.top[third], 0);
}

TEST(TidyLayoutTest, AMillionDeepChainAndAMillionWideFan)
{
    constexpr std::size_t kCount = 1000000;
    {
        TidyForest chain;
        chain.widths.assign(kCount, 100);
        chain.heights.assign(kCount, 60);
        for (std::size_t i = 0; i < kCount; ++i)
        {
            chain.childStart.push_back(i);
            if (i + 1 < kCount)
                chain.children.push_back(i + 1);
        }
        chain.childStart.push_back(kCount - 1);
        chain.roots = {0};
        const TidyPlacement p = LayOutTidy(chain, kGaps);
        EXPECT_EQ(p.left[kCount - 1], 0);
        EXPECT_EQ(p.top[kCount - 1], static_cast<std::int64_t>(kCount - 1) * (60 + kGaps.down));
    }
    {
        TidyForest fan;
        fan.widths.assign(kCount, 100);
        fan.heights.assign(kCount, 60);
        fan.childStart.push_back(0);
        for (std::size_t i = 1; i < kCount; ++i)
            fan.children.push_back(i);
        fan.childStart.insert(fan.childStart.end(), kCount, kCount - 1);
        fan.roots = {0};
        const TidyPlacement p = LayOutTidy(fan, kGaps);
        const std::int64_t span = static_cast<std::int64_t>(kCount - 2) * 120 + 100;
        EXPECT_EQ(p.left[1], 0);
        EXPECT_EQ(p.left[kCount - 1], span - 100);
        EXPECT_EQ(2 * p.left[0] + 100, span);
    }
}
} // namespace
