/*
 * Works out where the parts of a node and of a link lie and which colours they take, as plain
 * values that a painter can draw. A node is first frozen by LookOfNode into a look without pan;
 * NodeLook::Picture then adds the pan and lays out body, connectors, texts and separator. The
 * functions that take a Node directly share the same connector helpers, so both routes give the
 * same squares. A link is built from its two end points alone, and its curve, extent and arrowhead
 * all derive from them. Looks borrow their strings by pointer, so those strings must outlive them.
 */
#include "scene/NodePicture.h"

#include "model/Node.h"
#include "text/TextConv.h"

#include <algorithm>
#include <charconv>

namespace
{
/// Whether every byte of `text` is a character of ASCII other than NUL: such a text reads the
/// same in every locale, one character a byte.
bool IsPlainAscii(const std::string& text)
{
    for (const char c : text)
        if (c <= 0) // NUL, or a byte above 0x7F as a signed char
            return false;
    return true;
}
} // namespace

wxRect ToRect(const ScreenBox& box)
{
    const int left = SaturateToInt(box.left);
    const int top = SaturateToInt(box.top);
    // The size is measured from the saturated corner, not copied from the box: a box whose left
    // edge was clamped still ends at its true right edge, as long as that distance fits an int.
    return wxRect(left, top, SaturateToInt(box.Right() - left), SaturateToInt(box.Bottom() - top));
}

wxPoint ToPoint(const ScreenPoint& p) { return wxPoint(SaturateToInt(p.x), SaturateToInt(p.y)); }

wxString NodeWideText(const std::string& text)
{
    if (!IsPlainAscii(text))
        return ToWide(text);
    // Widened here: the toolkit's own FromAscii goes through the locale's converter too.
    constexpr std::size_t kShort = 128;
    // Texts of up to 128 characters are widened on the stack, longer ones in a string. Neither
    // needs a terminator, since the length is passed along.
    wchar_t shortText[kShort];
    std::wstring longText;
    wchar_t* wide = shortText;
    if (text.size() > kShort)
    {
        longText.resize(text.size());
        wide = longText.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<wchar_t>(text[i]);
    return wxString(wide, text.size());
}

wxString NodeTitleText(const std::string& type, unsigned linkOrder)
{
    wxString title = NodeWideText(type);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, linkOrder).ptr;
    // Room for the digits plus the three characters " [" and "]". Type "Wait" with link order 12
    // becomes "Wait [12]".
    wchar_t wide[sizeof digits + 3] = {L' ', L'['};
    std::size_t length = 2;
    for (const char* c = digits; c != end; ++c)
        wide[length++] = static_cast<wchar_t>(*c);
    wide[length++] = L']';
    title.append(wide, length);
    return title;
}

std::uint64_t NodeTitleLength(std::uint64_t typeLength, unsigned linkOrder)
{
    // Starts at one because link order 0 still prints a digit. Must agree with NodeTitleText: 4
    // characters and link order 12 give 4 + 3 + 2 = 9.
    std::uint64_t digits = 1;
    for (; linkOrder >= 10; linkOrder /= 10)
        ++digits;
    return typeLength + 3 + digits;
}

std::int64_t NodeInkMargin(std::int64_t titleHeight, std::int64_t labelHeight)
{
    return 8 + titleHeight + labelHeight;
}

int ConnectorOffsetFor(int width)
{
    // A size loaded from a file may be anywhere in the int range; only drawing sizes it.
    return static_cast<int>(static_cast<float>(Wide(width) - kConnectorSide) * 0.5f);
}

ScreenPoint NodeOrigin(const Node& node, std::int64_t panX, std::int64_t panY)
{
    return {Wide(node.Position().x) + panX, Wide(node.Position().y) + panY};
}

ScreenBox BodyBox(const Node& node, std::int64_t panX, std::int64_t panY)
{
    const ScreenPoint at = NodeOrigin(node, panX, panY);
    return {at.x, at.y, node.HalfExtent().x, node.HalfExtent().y};
}

namespace
{
/// The connector squares of a body (of a width from HalfExtent).
ScreenBox TopConnectorOf(const ScreenBox& body)
{
    // The cast loses nothing only because body widths start out as int. The square's lower edge
    // touches the body's top; the bottom connector likewise starts at the body's lower edge.
    return {body.left + ConnectorOffsetFor(static_cast<int>(body.width)), body.top - kConnectorSide,
            kConnectorSide, kConnectorSide};
}

ScreenBox BottomConnectorOf(const ScreenBox& body)
{
    return {body.left + ConnectorOffsetFor(static_cast<int>(body.width)), body.Bottom(),
            kConnectorSide, kConnectorSide};
}
} // namespace

ScreenBox TopConnectorBox(const Node& node, std::int64_t panX, std::int64_t panY)
{
    return TopConnectorOf(BodyBox(node, panX, panY));
}

ScreenBox BottomConnectorBox(const Node& node, std::int64_t panX, std::int64_t panY)
{
    return BottomConnectorOf(BodyBox(node, panX, panY));
}

ScreenPoint TopConnectorMiddle(const Node& node, std::int64_t panX, std::int64_t panY)
{
    const ScreenBox r = TopConnectorBox(node, panX, panY);
    return {r.left + kConnectorSide / 2, r.top + kConnectorSide / 2};
}

ScreenPoint BottomConnectorMiddle(const Node& node, std::int64_t panX, std::int64_t panY)
{
    const ScreenBox r = BottomConnectorBox(node, panX, panY);
    return {r.left + kConnectorSide / 2, r.top + kConnectorSide / 2};
}

ScreenBox ReachAroundBody(const ScreenBox& body, std::int64_t margin)
{
    // A body may still have a loaded size, negative in a hostile file.
    const std::int64_t w = std::max<std::int64_t>(body.width, kConnectorSide);
    const std::int64_t h = std::max<std::int64_t>(body.height, 0);
    // Each side gets the margin, and the height one connector above and one below. A 100 x 80 body
    // at (0, 0) with margin 5 gives left -5, top -25, width 110, height 130.
    return {body.left - margin, body.top - kConnectorSide - margin, w + 2 * margin,
            h + 2 * kConnectorSide + 2 * margin};
}

ScreenBox NodeReach(const Node& node, std::int64_t panX, std::int64_t panY, std::int64_t margin)
{
    return ReachAroundBody(BodyBox(node, panX, panY), margin);
}

NodeLook LookOfNode(const Node& node, unsigned linkOrder, const MeasuredTexts& texts)
{
    NodeLook look;
    // Pan is left out, so scrolling alone does not make a look differ from an earlier one.
    look.origin = NodeOrigin(node, 0, 0);
    look.texts = texts.sizes;
    // Only the addresses are kept. Comparing looks compares these pointers, not the characters,
    // while Title, Label and KnownInk read through them.
    look.type = texts.type;
    look.label = texts.label;
    look.width = node.HalfExtent().x;
    look.height = node.HalfExtent().y;
    look.linkOrder = linkOrder;
    look.outline = node.IsSelected() ? Palette::kSelected : Palette::kOutline;
    look.fill = node.IsHead() ? Palette::kHeadFill : Palette::kFill;
    // Comes after the head test on purpose: an unlinked node takes the unlinked fill even when it
    // is the head.
    if (node.IsUnlinked())
        look.fill = Palette::kUnlinkedFill;
    look.ellipse = node.IsFunction() ? 1 : 0;
    return look;
}

NodePicture NodeLook::Picture(std::int64_t panX, std::int64_t panY) const
{
    NodePicture p;
    p.outline = outline;
    p.fill = fill;
    p.ellipse = ellipse != 0;
    // The flag alone says whether to paint the bottom connector; its box is filled in below for an
    // ellipse too.
    p.bottomConnector = !p.ellipse;
    const std::int64_t x = origin.x + panX;
    const std::int64_t y = origin.y + panY;
    p.body = {x, y, width, height};
    p.top = TopConnectorOf(p.body);
    p.bottom = BottomConnectorOf(p.body);
    p.texts = texts;
    const double titleSpace = static_cast<double>(Wide(width) - texts.title.width);
    // Centres the title, truncating half pixels: a 105 wide body with a 70 wide title puts it 17
    // from the left. A title wider than the body gives a negative offset and sticks out on both
    // sides.
    p.title = {x + static_cast<std::int64_t>(titleSpace * 0.5), y + 10};
    // Everything below the title moves with its height. With a title 16 high, the separator lies
    // 36 and the label 46 below the body's top.
    p.label = {x + 10, y + texts.title.height + 30};
    p.separatorY = y + texts.title.height + 20;
    p.separatorLeft = x + 10;
    p.separatorRight = x + width - 10;
    return p;
}

wxString NodeLook::Title() const { return NodeTitleText(*type, linkOrder); }

wxString NodeLook::Label() const { return NodeWideText(*label); }

// Checking the type is enough for the title, because the brackets, space and digits added to it
// are printable ASCII themselves.
bool NodeLook::KnownInk() const { return HasKnownInk(*type) && HasKnownInk(*label); }

ScreenBox NodeLook::Reach() const
{
    return ReachAroundBody({origin.x, origin.y, width, height},
                           NodeInkMargin(texts.title.height, texts.label.height));
}

bool HasKnownInk(const std::string& text)
{
    // An empty text passes, having no glyphs.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// --- Links -----------------------------------------------------------------------------------

void LinkSplinePoints(const ScreenPoint& start, const ScreenPoint& end, ScreenPoint points[4])
{
    points[0] = start;
    // Screen y grows downward, so the lead points lie 30 below the start and 30 above the end,
    // even when the end is higher than the start.
    points[1] = {start.x, start.y + kLinkLead};
    points[2] = {end.x, end.y - kLinkLead};
    points[3] = end;
}

namespace
{
PathPoint ToPath(const ScreenPoint& p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

PathPoint Mid(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

/// The quadratic from `from` over `control` to `to`, raised to a cubic as the toolkit does.
PathStep Quadratic(const PathPoint& from, const PathPoint& control, const PathPoint& to)
{
    const double third = 1 / 3.0;
    const double twoThirds = 2 / 3.0;
    // Each control point lies two thirds of the way from an end to the quadratic's control: along
    // one axis, 0 over 30 to 60 gives 20 and 40.
    const PathPoint c1{third * from.x + twoThirds * control.x,
                       third * from.y + twoThirds * control.y};
    const PathPoint c2{twoThirds * control.x + third * to.x, twoThirds * control.y + third * to.y};
    return {PathStep::kCurve, c1, c2, to};
}
} // namespace

void LinkCurveSteps(const ScreenPoint& start, const ScreenPoint& end,
                    PathStep steps[kLinkCurveSteps])
{
    ScreenPoint points[4];
    LinkSplinePoints(start, end, points);
    const PathPoint p0 = ToPath(points[0]);
    const PathPoint p1 = ToPath(points[1]);
    const PathPoint p2 = ToPath(points[2]);
    const PathPoint p3 = ToPath(points[3]);
    // Each midpoint lies on the segment between two control points, so neighbouring pieces meet
    // there in the same direction. From (0, 0) to (100, 200) the midpoints are (0, 15), (50, 100)
    // and (100, 185).
    const PathPoint m01 = Mid(p0, p1);
    const PathPoint m12 = Mid(p1, p2);
    const PathPoint m23 = Mid(p2, p3);
    steps[0] = {PathStep::kMove, {}, {}, p0};
    steps[1] = {PathStep::kLine, {}, {}, m01};
    steps[2] = Quadratic(m01, p1, m12);
    steps[3] = Quadratic(m12, p2, m23);
    steps[4] = {PathStep::kLine, {}, {}, p3};
}

Path LinkCurve(const ScreenPoint& start, const ScreenPoint& end)
{
    PathStep steps[kLinkCurveSteps];
    LinkCurveSteps(start, end, steps);
    return Path(steps, steps + kLinkCurveSteps);
}

LinkExtent LinkExtentOf(const ScreenPoint& start, const ScreenPoint& end)
{
    const std::int64_t arrowX = end.x + ArrowHead::kShiftRight;
    // Terms that cannot win are left out: the arrowhead spans end.x - 5 to end.x + 9, so it covers
    // end.x, and its back corners lie below the lead point. From (0, 0) to (100, 200) the extent
    // is 0, 0, 109, 210.
    return {std::min(start.x, arrowX - ArrowHead::kHalfWidth), std::min(start.y, end.y - kLinkLead),
            std::max(start.x, arrowX + ArrowHead::kHalfWidth),
            std::max(start.y + kLinkLead, end.y + ArrowHead::kTipBelow)};
}

void ArrowCorners(const ScreenPoint& end, ScreenPoint corners[3])
{
    const std::int64_t x = end.x + ArrowHead::kShiftRight;
    // The order is tip, back left, back right. An end at (100, 200) gives (102, 210), (95, 193)
    // and (109, 193).
    corners[0] = {x, end.y + ArrowHead::kTipBelow};
    corners[1] = {x - ArrowHead::kHalfWidth, end.y - ArrowHead::kBackAbove};
    corners[2] = {x + ArrowHead::kHalfWidth, end.y - ArrowHead::kBackAbove};
}

LinkPicture LinkBetween(const ScreenPoint& start, const ScreenPoint& end, const Rgb8& pen)
{
    // Default initialisation zeroes the filler bytes, which take part in the byte comparison of
    // two pictures.
    LinkPicture link;
    link.start = start;
    link.end = end;
    link.pen = pen;
    return link;
}

LinkPicture DescribeLink(const Node& parent, const ScreenPoint& start, const ScreenPoint& end)
{
    return LinkBetween(start, end, parent.IsSelected() ? Palette::kSelected : Palette::kLink);
}

LinkPicture LinkPicture::Moved(std::int64_t dx, std::int64_t dy) const
{
    LinkPicture moved = *this;
    moved.start = {start.x + dx, start.y + dy};
    moved.end = {end.x + dx, end.y + dy};
    return moved;
}
