#include "canvas/SceneIndex.h"

#include <algorithm>

SceneBox SceneBox::United(const SceneBox& o) const
{
    if (o.IsEmpty())
        return *this;
    if (IsEmpty())
        return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
}

bool SceneIndex::IsLarge(const SceneBox& box)
{
    return (box.right >> kCellShift) - (box.left >> kCellShift) >= kMaxCellsAcross ||
           (box.bottom >> kCellShift) - (box.top >> kCellShift) >= kMaxCellsAcross;
}

void SceneIndex::Clear()
{
    m_answerHolds = false;
    m_boxes.clear();
    m_cells.clear();
    m_large.clear();
    m_largeAt.clear();
}

void SceneIndex::Unfile(std::uint32_t id)
{
    if (id >= m_boxes.size() || m_boxes[id].IsEmpty())
        return;
    m_answerHolds = false;
    const SceneBox& box = m_boxes[id];
    if (id < m_largeAt.size() && m_largeAt[id] != kNotLarge)
    {
        const std::uint32_t at = m_largeAt[id];
        m_large[at] = m_large.back();
        m_largeAt[m_large[at]] = at;
        m_large.pop_back();
        m_largeAt[id] = kNotLarge;
    }
    else
    {
        for (std::int64_t cy = box.top >> kCellShift; cy <= box.bottom >> kCellShift; ++cy)
            for (std::int64_t cx = box.left >> kCellShift; cx <= box.right >> kCellShift; ++cx)
            {
                const auto cell = m_cells.find(Key(cx, cy));
                if (cell == m_cells.end())
                    continue;
                auto& ids = cell->second;
                const auto it = std::find(ids.begin(), ids.end(), id);
                if (it != ids.end())
                {
                    *it = ids.back();
                    ids.pop_back();
                }
            }
    }
    m_boxes[id] = SceneBox();
}

void SceneIndex::Remove(std::uint32_t id) { Unfile(id); }

void SceneIndex::Set(std::uint32_t id, const SceneBox& box)
{
    if (id < m_boxes.size() && m_boxes[id] == box)
        return;
    Unfile(id);
    if (id >= m_boxes.size())
        m_boxes.resize(static_cast<size_t>(id) + 1);
    if (box.IsEmpty())
        return;
    m_answerHolds = false;
    m_boxes[id] = box;
    if (IsLarge(box))
    {
        // Only ids of large boxes need a place in m_large; the others are not large.
        if (id >= m_largeAt.size())
            m_largeAt.resize(static_cast<size_t>(id) + 1, kNotLarge);
        m_largeAt[id] = static_cast<std::uint32_t>(m_large.size());
        m_large.push_back(id);
        return;
    }
    for (std::int64_t cy = box.top >> kCellShift; cy <= box.bottom >> kCellShift; ++cy)
        for (std::int64_t cx = box.left >> kCellShift; cx <= box.right >> kCellShift; ++cx)
        {
            std::vector<std::uint32_t>& ids = m_cells[Key(cx, cy)];
            // A cell of a graph's nodes holds dozens; growing it from one costs a graph's first
            // filing many small copies.
            if (ids.capacity() == 0)
                ids.reserve(kFirstCellCapacity);
            ids.push_back(id);
        }
}

void SceneIndex::Query(const SceneBox& area, std::vector<std::uint32_t>& ids) const
{
    ids.clear();
    if (area.IsEmpty())
        return;
    if (m_answerHolds && area == m_askedArea)
    {
        ids = m_answer;
        return;
    }
    for (const std::uint32_t id : m_large)
        if (m_boxes[id].Meets(area))
            ids.push_back(id);
    const std::int64_t x0 = area.left >> kCellShift;
    const std::int64_t x1 = area.right >> kCellShift;
    const std::int64_t y0 = area.top >> kCellShift;
    const std::int64_t y1 = area.bottom >> kCellShift;
    // A box that meets the area is filed in the cell where its first column and row within
    // the area's cells cross, and is taken from that cell only: no id comes twice.
    const auto firstCell = [x0, y0](const SceneBox& box)
    { return Key(std::max(box.left >> kCellShift, x0), std::max(box.top >> kCellShift, y0)); };
    const auto take = [&](std::uint64_t key, const std::vector<std::uint32_t>& filed)
    {
        for (const std::uint32_t id : filed)
        {
            const SceneBox& box = m_boxes[id];
            if (box.Meets(area) && firstCell(box) == key)
                ids.push_back(id);
        }
    };
    // An area of more cells than are filed is answered from the filed cells themselves. (Each
    // side is compared first: the product of two sides of a huge area would overflow.)
    const auto filed = static_cast<std::int64_t>(m_cells.size());
    const std::int64_t across = x1 - x0 + 1;
    const std::int64_t down = y1 - y0 + 1;
    if (across > filed || down > filed || across * down > filed)
    {
        for (const auto& cell : m_cells)
            take(cell.first, cell.second);
    }
    else
    {
        for (std::int64_t cy = y0; cy <= y1; ++cy)
            for (std::int64_t cx = x0; cx <= x1; ++cx)
            {
                const std::uint64_t key = Key(cx, cy);
                const auto cell = m_cells.find(key);
                if (cell != m_cells.end())
                    take(key, cell->second);
            }
    }
    InAscendingOrder(ids);
    m_askedArea = area;
    m_answer = ids;
    m_answerHolds = true;
}

void SceneIndex::InAscendingOrder(std::vector<std::uint32_t>& ids) const
{
    // Many ids (a whole view of a crowded graph) are put in order through one bit for each id
    // filed, which costs a pass over the bits instead of a sort of the ids.
    const size_t words = (m_boxes.size() + 63) / 64;
    if (ids.size() < 64 || ids.size() * 8 < words)
    {
        std::sort(ids.begin(), ids.end());
        return;
    }
    std::vector<std::uint64_t> bits(words, 0);
    for (const std::uint32_t id : ids)
        bits[id >> 6] |= std::uint64_t{1} << (id & 63);
    ids.clear();
    for (size_t word = 0; word < words; ++word)
    {
        std::uint32_t id = static_cast<std::uint32_t>(word * 64);
        for (std::uint64_t rest = bits[word]; rest != 0; rest >>= 1, ++id)
            if ((rest & 1) != 0)
                ids.push_back(id);
    }
}
