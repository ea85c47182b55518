/*
 * Walks the links from last to first, putting each one's four end coordinates into a hash set; a
 * link whose coordinates are already there is drawn again later and gets marked.
 */
#include "scene/RepeatedLinks.h"

#include <array>
#include <cstdint>
#include <unordered_set>

namespace
{
using Ends = std::array<std::int64_t, 4>;

struct EndsHash
{
    size_t operator()(const Ends& ends) const
    {
        std::uint64_t h = 0;
        for (const std::int64_t v : ends)
            h = (h ^ static_cast<std::uint64_t>(v)) * 0x9e3779b97f4a7c15ull;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};
} // namespace

std::vector<bool> FindRepeatedLinks(const std::vector<LinkEnds>& links)
{
    std::vector<bool> repeated(links.size(), false);
    std::unordered_set<Ends, EndsHash> later;
    // The cap limits only the memory taken up front; with more than 4096 distinct ends the set
    // still grows.
    later.reserve(links.size() < 4096 ? links.size() : 4096);
    for (size_t i = links.size(); i-- > 0;)
    {
        const LinkEnds& link = links[i];
        repeated[i] = !later.insert({link.start.x, link.start.y, link.end.x, link.end.y}).second;
    }
    return repeated;
}
