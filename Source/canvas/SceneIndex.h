// A spatial index of boxes in canvas coordinates: a grid of 512-px cells, each listing the ids
// of the boxes that meet it. Boxes that span many cells (a link across the graph) are kept in
// one list that every query scans, so that a wide fan of links costs one entry each.
// Coordinates are 64-bit: a position plus a size or pan can leave the int range.
#ifndef KESTREL_SCENEINDEX_H
#define KESTREL_SCENEINDEX_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

/// An inclusive box; empty when right < left or bottom < top.
struct SceneBox
{
    std::int64_t left = 0, top = 0, right = -1, bottom = -1;

    bool IsEmpty() const { return right < left || bottom < top; }
    bool Meets(const SceneBox& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && left <= o.right && o.left <= right &&
               top <= o.bottom && o.top <= bottom;
    }
    bool operator==(const SceneBox& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const SceneBox& o) const { return !(*this == o); }
    /// The smallest box holding both; an empty one adds nothing.
    SceneBox United(const SceneBox& o) const;
};

class SceneIndex
{
public:
    /// Forgets every box.
    void Clear();
    /// Files `id` under `box` (nothing for an empty box), replacing what it was filed under.
    void Set(std::uint32_t id, const SceneBox& box);
    /// Takes `id` out.
    void Remove(std::uint32_t id);
    /// The box `id` is filed under (empty when none).
    SceneBox BoxOf(std::uint32_t id) const
    {
        return id < m_boxes.size() ? m_boxes[id] : SceneBox();
    }
    /// The ids whose boxes meet `area`, ascending, each once. The same area asked again
    /// while no box changed (a repaint looks for what to measure, then for what to draw) is
    /// answered from the last answer.
    void Query(const SceneBox& area, std::vector<std::uint32_t>& ids) const;

private:
    static constexpr std::int64_t kCellShift = 9; // 512-px cells
    static constexpr std::int64_t kMaxCellsAcross = 4;
    static constexpr std::size_t kFirstCellCapacity = 16;
    static std::uint64_t Key(std::int64_t cx, std::int64_t cy)
    {
        return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cy);
    }
    static bool IsLarge(const SceneBox& box);
    /// Sorts ids that are each there once.
    void InAscendingOrder(std::vector<std::uint32_t>& ids) const;
    void Unfile(std::uint32_t id);

    std::vector<SceneBox> m_boxes; ///< by id
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_large;
    static constexpr std::uint32_t kNotLarge = 0xffffffffu;
    std::vector<std::uint32_t> m_largeAt; ///< by id: position in m_large; shorter for the rest

    // The last query, while it holds.
    mutable SceneBox m_askedArea;
    mutable std::vector<std::uint32_t> m_answer;
    mutable bool m_answerHolds = false;
};

#endif
