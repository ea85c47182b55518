#include "canvas/KeptScene.h"

#include "canvas/DcPainter.h"
#include "canvas/FreeStorage.h"
#include "canvas/LinkShape.h"
#include "canvas/NodeDraw.h"
#include "canvas/NodeGeometry.h"
#include "model/Node.h"
#include "scene/SeenPaint.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cstdlib>

namespace
{
/// More damaged rectangles than this are drawn as the one box around them all.
constexpr size_t kMaxDamage = 24;
/// A moved link damages at most this many pieces along its curve.
constexpr size_t kMaxLinkPieces = 8;
const wxPoint kNoPan(0, 0);

/// A bound on the width of a printable-ASCII text of `length` bytes: kerning and shaping may
/// move glyphs a little, never by a tenth of the widest advance per character.
std::int64_t WidthBound(std::uint64_t length, int advance)
{
    const auto widest = static_cast<std::int64_t>(length) * advance;
    return widest + widest / 10 + 4;
}

std::uint32_t Length(const std::string& text)
{
    return static_cast<std::uint32_t>(std::min<size_t>(text.size(), 0xffffffffu));
}

std::int64_t Area(const SceneBox& box)
{
    return box.IsEmpty() ? 0 : (box.right - box.left + 1) * (box.bottom - box.top + 1);
}

SceneBox Within(const SceneBox& box, const SceneBox& bounds)
{
    return {std::max(box.left, bounds.left), std::max(box.top, bounds.top),
            std::min(box.right, bounds.right), std::min(box.bottom, bounds.bottom)};
}

/// Where in `view` the ink of `look` (its box `box`) may lie: a few pieces along its curve,
/// or the box when they would cover about as much of the view.
void LinkInk(const LinkLook& look, const SceneBox& box, const SceneBox& view, bool lead,
             std::vector<SceneBox>& ink)
{
    const std::int64_t boxArea = Area(Within(box, view));
    for (double side = 32; side <= 4096; side *= 2)
    {
        LinkInkPieces(look.start, look.end, view, side, lead, ink);
        if (ink.size() > kMaxLinkPieces)
            continue;
        std::int64_t area = 0;
        for (const SceneBox& piece : ink)
            area += Area(Within(piece, view));
        if (2 * area <= boxArea)
            return;
        break;
    }
    ink.assign(1, box);
}

SceneBox Grown(const SceneBox& box, std::int64_t by)
{
    if (box.IsEmpty())
        return box;
    return {box.left - by, box.top - by, box.right + by, box.bottom + by};
}
} // namespace

void KeptScene::Forget()
{
    m_layers.Release();
    FreeStorage(m_nodes);
    FreeStorage(m_links);
    FreeStorage(m_linkBegin);
    FreeStorage(m_incomingBegin);
    FreeStorage(m_incoming);
    m_nodeIndex = SceneIndex();
    m_linkIndex = SceneIndex();
    FreeStorage(m_noted);
    FreeStorage(m_found);
    FreeStorage(m_ink);
    m_recordAll = true;
    m_relist = false;
    m_pixelsValid = false;
}

void KeptScene::Note(const Node& node, std::uint8_t what)
{
    if (m_recordAll)
        return;
    if ((what & (kNodeRelinked | kNodeDeleted | kNodeCreated)) != 0)
        m_relist = true;
    // Past one note a node, recording every node costs no more than sorting the notes out.
    if (m_noted.size() > m_nodes.size() + 1024)
    {
        FreeStorage(m_noted);
        m_recordAll = true;
        return;
    }
    m_noted.push_back(node.Slot);
}

SceneBox KeptScene::NodeBox(const KeptNode& kept) const
{
    if ((kept.flags & kLive) == 0)
        return SceneBox();
    NodeTextSizes texts;
    ScreenPoint size;
    if ((kept.flags & kMeasured) != 0)
    {
        texts = kept.look.texts;
        size = {kept.look.width, kept.look.height};
    }
    else
    {
        // The size rule for bounds on the texts' extents bounds the size they will measure.
        const auto bound = [this](std::uint64_t length) {
            return SaturateToInt(
                std::min<std::int64_t>(WidthBound(length, m_bounds.advance), 1 << 28));
        };
        texts.title = {bound(NodeTitleLength(kept.typeLength, kept.linkOrder)),
                       m_bounds.height};
        texts.label = {bound(kept.textLength), kept.textLength > 0 ? m_bounds.height : 0};
        size = NodeSizeFor(texts);
    }
    const std::int64_t margin = NodeInkMargin(texts.title.height, texts.label.height);
    const std::int64_t x = kept.position.x;
    const std::int64_t y = kept.position.y;
    return {x - margin, y - kConnectorSide - margin, x + std::max<std::int64_t>(size.x, 0) + margin,
            y + std::max<std::int64_t>(size.y, 0) + kConnectorSide + margin};
}

const Node* KeptScene::ChildOf(const KeptLink& link) const
{
    if ((link.child & RenderState::kForeign) != 0)
        return m_render->ForeignChild(link.child);
    return m_graph->Nodes[link.child].get();
}

SceneBox KeptScene::LinkBox(const KeptLink& link) const
{
    if (link.exact)
    {
        const LinkExtent e = LinkExtentOf(link.look.start, link.look.end);
        return {e.left - kLinkBoxMargin, e.top - kLinkBoxMargin, e.right + kLinkBoxMargin,
                e.bottom + kLinkBoxMargin};
    }
    // The ends lie somewhere in their nodes' boxes; the curve within its control points,
    // which lie kLinkLead beyond the ends, and the pen's reach beyond those.
    const SceneBox start = NodeBox(m_nodes[link.parent]);
    const SceneBox end =
        (link.child & RenderState::kForeign) != 0
            ? SceneBox{link.look.end.x, link.look.end.y, link.look.end.x, link.look.end.y}
            : NodeBox(m_nodes[link.child]);
    return Grown(start.United(end), kLinkLead + 10);
}

void KeptScene::SetEnds(KeptLink& link)
{
    const KeptNode& kept = m_nodes[link.parent];
    const bool foreign = (link.child & RenderState::kForeign) != 0;
    const Node* child = ChildOf(link);
    const Node& parent = *m_graph->Nodes[link.parent];
    // A deleted child keeps the size it had, as a foreign one does: its end is known.
    link.exact = (kept.flags & kMeasured) != 0 &&
                 (foreign || (m_nodes[link.child].flags & (kLive | kMeasured)) != kLive);
    ScreenPoint start, end;
    if (link.exact)
        start = LinkStart(parent, kNoPan);
    if (link.exact || foreign)
        end = LinkEnd(*child, kNoPan);
    link.look = DescribeLink(parent, start, end);
}

void KeptScene::MeasureInto(KeptNode& kept, Node& node, NodeSizes& sizes) const
{
    const MeasuredTexts texts = sizes.Size(node, kept.linkOrder);
    kept.look = LookOfNode(node, kept.linkOrder, texts);
    kept.flags |= kMeasured;
}

void KeptScene::Measure(std::uint32_t slot, Node& node, unsigned linkOrder)
{
    KeptNode& kept = m_nodes[slot];
    kept.linkOrder = linkOrder;
    MeasureInto(kept, node, *m_sizes);
    const SceneBox box = NodeBox(kept);
    m_nodeIndex.Set(slot, box);
    Damage(box);
}

void KeptScene::MakeExact(KeptLink& link)
{
    for (const std::uint32_t end : {link.parent, link.child})
    {
        if ((end & RenderState::kForeign) != 0)
            continue;
        KeptNode& kept = m_nodes[end];
        if ((kept.flags & (kLive | kMeasured)) == kLive)
            Measure(end, *m_graph->Nodes[end], kept.linkOrder);
    }
    SetEnds(link);
    // A deleted node's listing keeps no size; its links are not drawn anyway.
}

bool KeptScene::Record(std::uint32_t slot, unsigned linkOrder)
{
    Node& node = *m_graph->Nodes[slot];
    KeptNode& kept = m_nodes[slot];
    KeptNode now;
    now.node = &node;
    now.position = node.Position();
    now.linkOrder = linkOrder;
    now.typeLength = Length(node.NodeType());
    now.textLength = Length(node.NodeText());
    // A node drawn before whose strings no longer match what it measured has changed, even
    // when the new strings measure the same.
    bool textsChanged = false;
    if (!node.IsDeleted())
    {
        now.flags = kLive;
        MeasuredTexts texts;
        bool measured = m_sizes->SizeIfRemembered(node, linkOrder, texts);
        textsChanged = !measured && kept.node == &node && (kept.flags & kMeasured) != 0;
        // Texts other than printable ASCII have no bound from their length.
        if (!measured && (textsChanged || !HasKnownInk(node.NodeType()) ||
                          !HasKnownInk(node.NodeText()) || NodeBox(now).Meets(ViewBox())))
        {
            texts = m_sizes->Size(node, linkOrder);
            measured = true;
        }
        if (measured)
        {
            now.look = LookOfNode(node, linkOrder, texts);
            now.flags |= kMeasured;
        }
    }
    // The look holds all a painter draws of the node; the rest, what bounds it unmeasured.
    const bool same = !textsChanged && kept.node == now.node && kept.flags == now.flags &&
                      kept.look == now.look && kept.position == now.position &&
                      kept.linkOrder == now.linkOrder && kept.typeLength == now.typeLength &&
                      kept.textLength == now.textLength;
    if (same)
        return false;
    if (kept.node != nullptr && (kept.flags & (kLive | kMeasured)) == (kLive | kMeasured))
        Damage(NodeBox(kept));
    kept = now;
    const SceneBox box = NodeBox(kept);
    m_nodeIndex.Set(slot, box);
    if ((kept.flags & kMeasured) != 0)
        Damage(box);
    return true;
}

SceneBox KeptScene::ViewBox() const { return CanvasBox(wxRect(m_view.size)); }

SceneBox KeptScene::CanvasBox(const wxRect& client) const
{
    const std::int64_t x = static_cast<std::int64_t>(client.x) - m_view.pan.x;
    const std::int64_t y = static_cast<std::int64_t>(client.y) - m_view.pan.y;
    return {x, y, x + client.width - 1, y + client.height - 1};
}

void KeptScene::Damage(const SceneBox& box)
{
    if (box.IsEmpty())
        return;
    const std::int64_t left = std::max<std::int64_t>(box.left + m_view.pan.x, 0);
    const std::int64_t top = std::max<std::int64_t>(box.top + m_view.pan.y, 0);
    const std::int64_t right = std::min<std::int64_t>(box.right + m_view.pan.x, m_view.size.x - 1);
    const std::int64_t bottom =
        std::min<std::int64_t>(box.bottom + m_view.pan.y, m_view.size.y - 1);
    if (right < left || bottom < top)
        return;
    const wxRect rect(static_cast<int>(left), static_cast<int>(top),
                      static_cast<int>(right - left + 1), static_cast<int>(bottom - top + 1));
    // Past a few dozen rectangles (a moved parent of many children) one box is cheaper to
    // draw than to sort out.
    if (m_damageMerged)
    {
        m_damage.front().Union(rect);
        return;
    }
    m_damage.push_back(rect);
    if (m_damage.size() >= 4 * kMaxDamage)
    {
        for (size_t i = 1; i < m_damage.size(); ++i)
            m_damage.front().Union(m_damage[i]);
        m_damage.resize(1);
        m_damageMerged = true;
    }
}

void KeptScene::Coalesce(std::vector<wxRect>& damage)
{
    // Every area is drawn again with all that meets it, so a link crossing two areas is
    // stroked twice. Two areas whose box is no larger than both together are drawn as that box:
    // the old and the new place of a moved link overlap nearly whole, and every link of its
    // parent crosses both at the parent's connector.
    const auto area = [](const wxRect& r) { return r.width * static_cast<long>(r.height); };
    for (bool merged = true; merged;)
    {
        merged = false;
        for (size_t i = 0; i < damage.size() && !merged; ++i)
            for (size_t j = i + 1; j < damage.size(); ++j)
            {
                wxRect both = damage[i];
                both.Union(damage[j]);
                if (damage[i].Intersects(damage[j]) &&
                    area(both) <= area(damage[i]) + area(damage[j]))
                {
                    damage[i] = both;
                    damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
    }
    // Rectangles inside others go; too many become the box around them all.
    std::sort(damage.begin(), damage.end(),
              [&area](const wxRect& a, const wxRect& b) { return area(a) > area(b); });
    std::vector<wxRect> kept;
    for (const wxRect& rect : damage)
    {
        bool inside = false;
        for (const wxRect& big : kept)
            if (big.Contains(rect))
            {
                inside = true;
                break;
            }
        if (!inside)
            kept.push_back(rect);
    }
    if (kept.size() > kMaxDamage)
    {
        wxRect all = kept.front();
        for (const wxRect& rect : kept)
            all.Union(rect);
        kept.assign(1, all);
    }
    damage.swap(kept);
}

void KeptScene::UpdateLink(std::uint32_t id)
{
    KeptLink& link = m_links[id];
    const KeptLink old = link;
    SetEnds(link);
    if (!link.exact && LinkBox(link).Meets(ViewBox()))
        MakeExact(link);
    if (old.exact == link.exact && old.look == link.look && m_linkIndex.BoxOf(id) == LinkBox(link))
        return;
    // Only where the old and the new ink lie: a child's link crosses every other link of its
    // parent near the parent's connector, but most of its box is crossed by few. Leaving the
    // same connector in the same pen, both leads are the same pixels.
    const bool sameLead = old.exact && link.exact && old.look.start == link.look.start &&
                          old.look.pen == link.look.pen;
    const SceneBox view = ViewBox();
    std::vector<SceneBox>& ink = m_ink;
    const auto damageInk = [&](const KeptLink& drawn, const SceneBox& box)
    {
        // Once the damage is one box that takes in everything, pieces only cost their finding.
        if (m_damageMerged)
            ink.assign(1, box);
        else
            LinkInk(drawn.look, box, view, !sameLead, ink);
        for (const SceneBox& piece : ink)
            Damage(piece);
    };
    if (old.exact)
        damageInk(old, LinkBox(old));
    const SceneBox box = LinkBox(link);
    if (link.exact)
        damageInk(link, box);
    m_linkIndex.Set(id, box);
}

void KeptScene::RecordNoted()
{
    const auto& nodes = m_graph->Nodes;
    if (m_nodes.size() > nodes.size())
    {
        // Only Clear takes nodes away, and it makes the canvas forget; be safe anyway.
        for (size_t slot = nodes.size(); slot < m_nodes.size(); ++slot)
        {
            if ((m_nodes[slot].flags & (kLive | kMeasured)) == (kLive | kMeasured))
                Damage(NodeBox(m_nodes[slot]));
            m_nodeIndex.Remove(static_cast<std::uint32_t>(slot));
        }
        m_recordAll = true;
    }
    m_nodes.resize(nodes.size());
    if (m_recordAll)
    {
        m_noted.resize(nodes.size());
        for (size_t slot = 0; slot < nodes.size(); ++slot)
            m_noted[slot] = static_cast<std::uint32_t>(slot);
        m_relist = true;
    }
    else
    {
        std::sort(m_noted.begin(), m_noted.end());
        m_noted.erase(std::unique(m_noted.begin(), m_noted.end()), m_noted.end());
        while (!m_noted.empty() && m_noted.back() >= nodes.size())
            m_noted.pop_back();
    }
    if (m_linkBegin.size() != nodes.size() + 1)
        m_relist = true;
    if (m_relist)
        m_render->ListLinks(*m_graph);
    // The noted nodes whose records changed stay in m_noted.
    size_t changed = 0;
    for (const std::uint32_t slot : m_noted)
    {
        const Node& node = *nodes[slot];
        // A change that moved no link leaves every link order as it was.
        const unsigned linkOrder = m_relist                      ? m_render->LinkOrderOf(node)
                                   : m_nodes[slot].node == &node ? m_nodes[slot].linkOrder
                                                                 : node.LinkOrder();
        if (Record(slot, linkOrder))
            m_noted[changed++] = slot;
    }
    m_noted.resize(changed);
    if (m_relist)
        RelistLinks();
    else
        for (const std::uint32_t slot : m_noted)
        {
            for (std::uint32_t id = m_linkBegin[slot]; id < m_linkBegin[slot + 1]; ++id)
                UpdateLink(id);
            for (std::uint32_t k = m_incomingBegin[slot]; k < m_incomingBegin[slot + 1]; ++k)
                UpdateLink(m_incoming[k]);
        }
    m_noted.clear();
    m_recordAll = false;
    m_relist = false;
}

void KeptScene::RelistLinks()
{
    const auto& nodes = m_graph->Nodes;
    // Compared parent by parent: a parent whose listing changed in any way has all
    // its old and new links damaged.
    const std::vector<RenderState::Listing>& listing = m_render->Links();
    std::vector<KeptLink> links(listing.size());
    std::vector<std::uint32_t> begin(nodes.size() + 1, 0);
    for (size_t i = 0; i < listing.size(); ++i)
    {
        links[i].parent = listing[i].parent;
        links[i].child = listing[i].child;
        ++begin[listing[i].parent + 1];
    }
    for (size_t slot = 0; slot < nodes.size(); ++slot)
        begin[slot + 1] += begin[slot];
    const bool sameListing = links.size() == m_links.size() &&
                             std::equal(links.begin(), links.end(), m_links.begin(),
                                        [](const KeptLink& a, const KeptLink& b)
                                        { return a.parent == b.parent && a.child == b.child; });
    const SceneBox view = ViewBox();
    for (KeptLink& link : links)
    {
        SetEnds(link);
        if (!link.exact && LinkBox(link).Meets(view))
            MakeExact(link);
    }
    const auto oldRange = [this](std::uint32_t slot, std::uint32_t& from, std::uint32_t& to)
    {
        from = to = 0;
        if (static_cast<size_t>(slot) + 1 < m_linkBegin.size())
        {
            from = m_linkBegin[slot];
            to = m_linkBegin[slot + 1];
        }
    };
    for (std::uint32_t slot = 0; slot < nodes.size(); ++slot)
    {
        std::uint32_t from = 0, to = 0;
        oldRange(slot, from, to);
        const std::uint32_t newFrom = begin[slot], newTo = begin[slot + 1];
        if (from == to && newFrom == newTo)
            continue;
        bool same = to - from == newTo - newFrom;
        for (std::uint32_t k = 0; same && k < newTo - newFrom; ++k)
        {
            const KeptLink& a = m_links[from + k];
            const KeptLink& b = links[newFrom + k];
            same = a.child == b.child && a.exact == b.exact && a.look == b.look;
        }
        if (same)
            continue;
        for (std::uint32_t k = from; k < to; ++k)
            if (m_links[k].exact)
                Damage(LinkBox(m_links[k]));
        for (std::uint32_t k = newFrom; k < newTo; ++k)
            if (links[k].exact)
                Damage(LinkBox(links[k]));
    }
    m_links.swap(links);
    m_linkBegin.swap(begin);
    if (!sameListing)
        m_linkIndex.Clear();
    for (size_t i = 0; i < m_links.size(); ++i)
        m_linkIndex.Set(static_cast<std::uint32_t>(i), LinkBox(m_links[i]));

    // Which links end at each node, for moving it.
    m_incomingBegin.assign(nodes.size() + 1, 0);
    for (const KeptLink& link : m_links)
        if ((link.child & RenderState::kForeign) == 0)
            ++m_incomingBegin[link.child + 1];
    for (size_t slot = 0; slot < nodes.size(); ++slot)
        m_incomingBegin[slot + 1] += m_incomingBegin[slot];
    m_incoming.resize(m_links.size());
    std::vector<std::uint32_t> fill(m_incomingBegin.begin(), m_incomingBegin.end() - 1);
    for (size_t i = 0; i < m_links.size(); ++i)
        if ((m_links[i].child & RenderState::kForeign) == 0)
            m_incoming[fill[m_links[i].child]++] = static_cast<std::uint32_t>(i);
}

void KeptScene::MeasureWhatMeets(const wxRect& area)
{
    const SceneBox box = CanvasBox(area);
    m_linkIndex.Query(box, m_found);
    for (const std::uint32_t id : m_found)
        if (!m_links[id].exact)
            UpdateLink(id);
    m_nodeIndex.Query(box, m_found);
    for (const std::uint32_t slot : m_found)
    {
        KeptNode& kept = m_nodes[slot];
        if ((kept.flags & (kLive | kMeasured)) == kLive)
            Measure(slot, *m_graph->Nodes[slot], kept.linkOrder);
    }
}

void KeptScene::RedrawNodes(wxDC& dc, const wxRect& area)
{
    m_nodeIndex.Query(CanvasBox(area), m_found);
    std::vector<const NodeLook*> shown;
    shown.reserve(m_found.size());
    for (const std::uint32_t slot : m_found)
    {
        const KeptNode& kept = m_nodes[slot];
        if ((kept.flags & (kLive | kMeasured)) == (kLive | kMeasured) &&
            LookMayReach(kept.look, m_view.pan, area))
            shown.push_back(&kept.look);
    }
    DcPainter painter(dc, &m_render->Font(), &area, &m_render->Extents().LongTexts());
    // Looks name their texts by the extent cache's entries, which stay put while its
    // generation does.
    m_drew.nodes += PaintSeenNodes(painter, shown, m_view.pan.x, m_view.pan.y, area, painter.Clip(),
                                   m_render->Extents().Generation(), m_render->SeenNodes());
}

void KeptScene::RedrawLinks(wxDC& dc, const wxRect& area)
{
    m_linkIndex.Query(CanvasBox(area), m_found);
    std::vector<LinkLook> shown;
    for (const std::uint32_t id : m_found)
    {
        const KeptLink& link = m_links[id];
        if (!link.exact)
            continue;
        const LinkLook look = link.look.Moved(m_view.pan.x, m_view.pan.y);
        if (LinkReaches(look.start, look.end, area))
            shown.push_back(look);
    }
    DcPainter painter(dc, nullptr);
    m_drew.links += PaintSeenLinks(painter, shown, painter.Clip());
}

bool KeptScene::Paint(wxDC& dc, const NodeGraph& graph, RenderState& render, const wxFont& font,
                      const View& view, const Background& background, Counts& drew)
{
    if (view.size.x <= 0 || view.size.y <= 0)
        return false;
    bool usable = false;
    if (m_layers.Fit(dc, view.size, usable))
        m_pixelsValid = false;
    if (!usable)
        return false;
    m_graph = &graph;
    m_render = &render;
    m_view = view;
    m_drew = Counts();
    m_damage.clear();
    m_damageMerged = false;
    wxMemoryDC measureDc(MeasureBitmap());
    render.PrepareExtents(measureDc, font);
    CanvasTextMeasurer measurer(render, measureDc);
    NodeSizes sizes(measurer);
    m_sizes = &sizes;
    m_bounds = render.Bounds(measureDc);
    try
    {
        if (render.Extents().Generation() != m_generation)
        {
            m_generation = render.Extents().Generation();
            m_recordAll = true;
        }
        if (m_pixelsValid && view.pan != m_pixelsPan)
            ShiftPixels(view.pan - m_pixelsPan);
        m_pixelsPan = view.pan;
        RecordNoted();
        if (!m_pixelsValid)
        {
            m_damage.assign(1, wxRect(view.size));
            m_damageMerged = true;
        }
        // Measuring what comes into view damages more; it settles after one round, as every
        // node then measured is already inside the damage that found it.
        const std::vector<wxRect> damaged = m_damage;
        for (const wxRect& area : damaged)
            MeasureWhatMeets(area);
        Coalesce(m_damage);
        for (const wxRect& area : m_damage)
        {
            // Everything that meets the area, in the order of a whole repaint, clipped to it.
            const std::unique_ptr<wxGCDC> layer = m_layers.Draw(area);
            background(*layer);
            RedrawNodes(*layer, area);
            RedrawLinks(*layer, area);
        }
        m_pixelsValid = true;
    }
    catch (...)
    {
        // Half-made records would show stale pixels later: start afresh next time.
        m_sizes = nullptr;
        Forget();
        throw;
    }
    m_sizes = nullptr;
    drew = m_drew;
    m_layers.Composite(dc);
    return true;
}

void KeptScene::ShiftPixels(const wxPoint& by)
{
    const wxSize size = m_view.size;
    if (std::abs(static_cast<long>(by.x)) >= size.x / 2 ||
        std::abs(static_cast<long>(by.y)) >= size.y / 2)
    {
        m_pixelsValid = false;
        return;
    }
    m_layers.Shift(by);
    // The strips that come into view, two pixels wider: the grid's axes are drawn only while
    // the origin lies in the view, so near an edge they may have been left out.
    std::vector<wxRect> strips;
    constexpr int kPad = 2;
    if (by.x > 0)
        strips.push_back(wxRect(0, 0, by.x + kPad, size.y));
    if (by.x < 0)
        strips.push_back(wxRect(size.x + by.x - kPad, 0, -by.x + kPad, size.y));
    if (by.y > 0)
        strips.push_back(wxRect(0, 0, size.x, by.y + kPad));
    if (by.y < 0)
        strips.push_back(wxRect(0, size.y + by.y - kPad, size.x, -by.y + kPad));
    for (const wxRect& strip : strips)
        m_damage.push_back(strip.Intersect(wxRect(size)));
    // The background's outline runs along the top and left edges of the view, not with the
    // pan: where it was and where it is.
    const wxRect view(size);
    m_damage.push_back(wxRect(0, 0, 1 + kPad, size.y));
    m_damage.push_back(wxRect(0, 0, size.x, 1 + kPad));
    m_damage.push_back(wxRect(std::max(by.x - kPad, 0), 0, 1 + 2 * kPad, size.y).Intersect(view));
    m_damage.push_back(wxRect(0, std::max(by.y - kPad, 0), size.x, 1 + 2 * kPad).Intersect(view));
}

wxBitmap& KeptScene::MeasureBitmap()
{
    if (!m_measureBitmap.IsOk())
        m_measureBitmap = wxBitmap(1, 1, 24);
    return m_measureBitmap;
}

bool KeptScene::MayMeet(Node& node, const SceneBox& area, RenderState& render, const wxFont& font)
{
    const std::uint32_t slot = node.Slot;
    if (slot >= m_nodes.size() || m_nodes[slot].node != &node || node.IsDeleted())
        return true;
    KeptNode& kept = m_nodes[slot];
    if ((kept.flags & (kLive | kMeasured)) != kLive)
        return true;
    // Where the node is now, with the texts it has now.
    KeptNode now = kept;
    now.position = node.Position();
    now.typeLength = Length(node.NodeType());
    now.textLength = Length(node.NodeText());
    if (!NodeBox(now).Meets(area))
        return false;
    wxMemoryDC measureDc(MeasureBitmap());
    render.PrepareExtents(measureDc, font);
    CanvasTextMeasurer measurer(render, measureDc);
    NodeSizes sizes(measurer);
    MeasureInto(kept, node, sizes);
    // Its box shrinks to the measured one; the index keeps the larger box until the node is
    // recorded again, which only costs a look at it.
    return true;
}

void KeptScene::SizeEveryNode(const NodeGraph& graph, RenderState& render, const wxFont& font)
{
    wxMemoryDC measureDc(MeasureBitmap());
    render.PrepareExtents(measureDc, font);
    // Every live node, recorded or not: one opened or made since the last repaint has no
    // record yet. The records stay as they are: one not measured yet bounds its node by its
    // texts' lengths, not by its size, and a measured one holds the size given here.
    CanvasTextMeasurer measurer(render, measureDc);
    NodeSizes(measurer).SizeAll(graph);
}
