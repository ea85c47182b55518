#include "scene/CoveredNodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace
{
// Glyphs of printable ASCII in the node font overhang their box by at most one pixel.
constexpr int kInkMargin = 2;
// How far inside an ellipse's outline its pixels are surely opaque, and how far inside it
// a hidden ellipse's own pixels count as its interior rather than its antialiased edge.
constexpr double kEllipseOpaqueInset = 1.5;
constexpr double kEllipseCoreInset = 2.0;

/// One bit per pixel of the view.
class PixelMask
{
public:
    explicit PixelMask(const wxRect& view)
        : m_view(view), m_words((view.width + 63) / 64),
          m_bits(static_cast<size_t>(m_words) * static_cast<size_t>(std::max(view.height, 0)))
    {
    }

    // Spans run over x in [x0, x1) of screen row y; the parts outside the view are ignored
    // (they are not painted).
    void Set(int y, int x0, int x1)
    {
        if (!Clip(y, x0, x1))
            return;
        std::uint64_t* row = Row(y);
        for (int x = x0; x < x1;)
        {
            const int bit = x & 63;
            const int n = std::min(64 - bit, x1 - x);
            row[x >> 6] |= Bits(bit, n);
            x += n;
        }
    }

    bool AllSet(int y, int x0, int x1) const
    {
        if (!Clip(y, x0, x1))
            return true;
        const std::uint64_t* row = Row(y);
        for (int x = x0; x < x1;)
        {
            const int bit = x & 63;
            const int n = std::min(64 - bit, x1 - x);
            const std::uint64_t want = Bits(bit, n);
            if ((row[x >> 6] & want) != want)
                return false;
            x += n;
        }
        return true;
    }

private:
    static std::uint64_t Bits(int first, int count)
    {
        return (count == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1)) << first;
    }

    // Turns screen coordinates into view coordinates; false when nothing is left.
    bool Clip(int& y, int& x0, int& x1) const
    {
        y -= m_view.y;
        if (y < 0 || y >= m_view.height)
            return false;
        x0 = std::max(x0 - m_view.x, 0);
        x1 = std::min(x1 - m_view.x, m_view.width);
        return x0 < x1;
    }

    std::uint64_t* Row(int y)
    {
        return &m_bits[static_cast<size_t>(y) * static_cast<size_t>(m_words)];
    }
    const std::uint64_t* Row(int y) const
    {
        return &m_bits[static_cast<size_t>(y) * static_cast<size_t>(m_words)];
    }

    wxRect m_view;
    int m_words;
    std::vector<std::uint64_t> m_bits;
};

// A pixel set as rows of spans, handed to a visitor that returns false to stop.
template <typename Visit> bool ForRect(const wxRect& r, Visit&& visit)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        if (!visit(y, r.x, r.x + r.width))
            return false;
    return true;
}

// A rectangle without its four antialiased corner pixels.
template <typename Visit> bool ForRectOpaque(const wxRect& r, Visit&& visit)
{
    if (r.width <= 0 || r.height <= 0)
        return true;
    for (int y = r.y; y < r.y + r.height; ++y)
    {
        const bool edgeRow = y == r.y || y == r.y + r.height - 1;
        const int x0 = edgeRow ? r.x + 1 : r.x;
        const int x1 = edgeRow ? r.x + r.width - 1 : r.x + r.width;
        if (x0 < x1 && !visit(y, x0, x1))
            return false;
    }
    return true;
}

// The pixels whose squares lie wholly inside the ellipse inscribed in `box`, shrunk by
// `inset` on every side.
template <typename Visit> bool ForEllipseInside(const wxRect& box, double inset, Visit&& visit)
{
    const double cx = box.x + box.width / 2.0;
    const double cy = box.y + box.height / 2.0;
    const double a = box.width / 2.0 - inset;
    const double b = box.height / 2.0 - inset;
    if (a <= 0 || b <= 0)
        return true;
    for (int y = box.y; y < box.y + box.height; ++y)
    {
        const double dy = std::max(std::abs(y - cy), std::abs(y + 1 - cy));
        if (dy >= b)
            continue;
        const double half = a * std::sqrt(1.0 - (dy / b) * (dy / b));
        const int x0 = static_cast<int>(std::ceil(cx - half));
        const int x1 = static_cast<int>(std::floor(cx + half));
        if (x0 < x1 && !visit(y, x0, x1))
            return false;
    }
    return true;
}

/// `r` grown by `by` (positive) on every side, as wxRect::Inflate does it.
wxRect Grown(const wxRect& r, int by)
{
    return wxRect(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by);
}

// Everything a node may paint, antialiased pixels and glyph overhang included.
template <typename Visit> bool ForPainted(const NodeFootprint& node, Visit&& visit)
{
    const wxRect body = node.ellipse ? Grown(node.body, 1) : node.body;
    return ForRect(body, visit) && ForRect(node.topConnector, visit) &&
           ForRect(node.bottomConnector, visit) &&
           ForRect(Grown(node.title, kInkMargin), visit) &&
           ForRect(Grown(node.label, kInkMargin), visit);
}

// What a node surely paints opaquely; with `core`, what counts as its interior, which for
// an ellipse lies a little further inside.
template <typename Visit> bool ForOpaque(const NodeFootprint& node, bool core, Visit&& visit)
{
    const bool body =
        node.ellipse
            ? ForEllipseInside(node.body, core ? kEllipseCoreInset : kEllipseOpaqueInset, visit)
            : ForRectOpaque(node.body, visit);
    return body && ForRectOpaque(node.topConnector, visit) &&
           ForRectOpaque(node.bottomConnector, visit) && ForRect(node.title, visit) &&
           ForRect(node.label, visit);
}

using FootprintKey = std::array<int, 25>;

FootprintKey KeyOf(const NodeFootprint& node)
{
    FootprintKey key{};
    size_t i = 0;
    for (const wxRect* r :
         {&node.body, &node.topConnector, &node.bottomConnector, &node.title, &node.label})
    {
        key[i++] = r->x;
        key[i++] = r->y;
        key[i++] = r->width;
        key[i++] = r->height;
    }
    key[i] = node.ellipse ? 1 : 0;
    return key;
}

// The body and the text widths set every other rectangle of a real node; equality still
// compares them all.
struct FootprintKeyHash
{
    size_t operator()(const FootprintKey& key) const
    {
        std::uint64_t h = 0;
        for (const size_t i : {0u, 1u, 2u, 3u, 14u, 18u, 24u})
            h = (h + static_cast<std::uint32_t>(key[i])) * 0x9e3779b97f4a7c15ull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};
} // namespace

std::vector<bool> FindCoveredNodes(const std::vector<NodeFootprint>& nodes, const wxRect& view)
{
    std::vector<bool> covered(nodes.size(), false);
    if (view.width <= 0 || view.height <= 0)
        return covered;
    PixelMask opaque(view);
    PixelMask painted(view);
    // A node shaped exactly like a later one lies wholly under it, or under what hid that one.
    std::unordered_set<FootprintKey, FootprintKeyHash> seen;
    const auto isOpaque = [&opaque](int y, int x0, int x1) { return opaque.AllSet(y, x0, x1); };
    const auto isPainted = [&painted](int y, int x0, int x1) { return painted.AllSet(y, x0, x1); };
    const auto addOpaque = [&opaque](int y, int x0, int x1)
    {
        opaque.Set(y, x0, x1);
        return true;
    };
    const auto addPainted = [&painted](int y, int x0, int x1)
    {
        painted.Set(y, x0, x1);
        return true;
    };
    for (size_t i = nodes.size(); i-- > 0;)
    {
        const NodeFootprint& node = nodes[i];
        const bool known = !seen.insert(KeyOf(node)).second;
        if (node.knownInk &&
            (known || (ForOpaque(node, true, isOpaque) && ForPainted(node, isPainted))))
        {
            covered[i] = true;
            continue;
        }
        ForOpaque(node, false, addOpaque);
        ForPainted(node, addPainted);
    }
    return covered;
}

NodeFootprint FootprintOf(const NodePicture& picture, bool knownInk)
{
    NodeFootprint footprint;
    footprint.body = ToRect(picture.body);
    footprint.ellipse = picture.ellipse;
    footprint.topConnector = ToRect(picture.top);
    if (picture.bottomConnector)
        footprint.bottomConnector = ToRect(picture.bottom);
    footprint.title = ToRect(
        {picture.title.x, picture.title.y, picture.texts.title.width, picture.texts.title.height});
    footprint.label = ToRect(
        {picture.label.x, picture.label.y, picture.texts.label.width, picture.texts.label.height});
    footprint.knownInk = knownInk;
    return footprint;
}
