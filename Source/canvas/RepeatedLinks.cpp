/*
 * Marks every link that has the same start and end as a later one, so the last of equals stays
 * unmarked: A, B, A gives true, false, false.
 */
#include "canvas/RepeatedLinks.h"

#include <cstdint>
#include <unordered_set>
#include <utility>

namespace
{
std::uint64_t Pack(const wxPoint& p)
{
    // Without the cast to 32 bits a negative y would be sign-extended over the bits of x.
    return (std::uint64_t(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

struct EndsHash
{
    size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& ends) const
    {
        const std::uint64_t h = ends.first * 0x9e3779b97f4a7c15ull ^ ends.second;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};
} // namespace

std::vector<bool> FindRepeatedLinks(const std::vector<LinkEnds>& links)
{
    std::vector<bool> repeated(links.size(), false);
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, EndsHash> later;
    later.reserve(links.size() < 4096 ? links.size() : 4096);
    for (size_t i = links.size(); i-- > 0;)
        repeated[i] = !later.emplace(Pack(links[i].start), Pack(links[i].end)).second;
    return repeated;
}
