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
    m_boxes.clear();
    m_cells.clear();
    m_large.clear();
    m_largeAt.clear();
}

void SceneIndex::Unfile(std::uint32_t id)
{
    if (id >= m_boxes.size() || m_boxes[id].IsEmpty())
        return;
    const SceneBox& box = m_boxes[id];
    if (m_largeAt[id] != kNotLarge)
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
    {
        m_boxes.resize(static_cast<size_t>(id) + 1);
        m_largeAt.resize(static_cast<size_t>(id) + 1, kNotLarge);
    }
    if (box.IsEmpty())
        return;
    m_boxes[id] = box;
    if (IsLarge(box))
    {
        m_largeAt[id] = static_cast<std::uint32_t>(m_large.size());
        m_large.push_back(id);
        return;
    }
    for (std::int64_t cy = box.top >> kCellShift; cy <= box.bottom >> kCellShift; ++cy)
        for (std::int64_t cx = box.left >> kCellShift; cx <= box.right >> kCellShift; ++cx)
            m_cells[Key(cx, cy)].push_back(id);
}

void SceneIndex::Query(const SceneBox& area, std::vector<std::uint32_t>& ids) const
{
    ids.clear();
    if (area.IsEmpty())
        return;
    for (const std::uint32_t id : m_large)
        if (m_boxes[id].Meets(area))
            ids.push_back(id);
    const std::int64_t x0 = area.left >> kCellShift;
    const std::int64_t x1 = area.right >> kCellShift;
    const std::int64_t y0 = area.top >> kCellShift;
    const std::int64_t y1 = area.bottom >> kCellShift;
    // An area of more cells than are filed is answered from the filed cells themselves. (Each
    // side is compared first: the product of two sides of a huge area would overflow.)
    const auto filed = static_cast<std::int64_t>(m_cells.size());
    const std::int64_t across = x1 - x0 + 1;
    const std::int64_t down = y1 - y0 + 1;
    if (across > filed || down > filed || across * down > filed)
    {
        for (const auto& cell : m_cells)
            for (const std::uint32_t id : cell.second)
                if (m_boxes[id].Meets(area))
                    ids.push_back(id);
    }
    else
    {
        for (std::int64_t cy = y0; cy <= y1; ++cy)
            for (std::int64_t cx = x0; cx <= x1; ++cx)
            {
                const auto cell = m_cells.find(Key(cx, cy));
                if (cell == m_cells.end())
                    continue;
                for (const std::uint32_t id : cell->second)
                    if (m_boxes[id].Meets(area))
                        ids.push_back(id);
            }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}
