// What a node and a link look like, apart from any toolkit: the colours, the texts a node
// shows, and where every part of its picture lies on screen (the size it takes from its measured
// texts is NodeSizes', scene/NodeSizes.h). The canvas paints these descriptions with a wxDC and
// kestrel-cli with cairo or as SVG, so the pictures cannot drift apart.
//
// Layout of this file: colours and font; texts and connectors; a node's picture; a link's
// picture.
#ifndef KESTREL_NODEPICTURE_H
#define KESTREL_NODEPICTURE_H

#include "scene/ScreenGeometry.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

struct Node;

/// `box` as a wxRect, saturating at the ends of the int range.
wxRect ToRect(const ScreenBox& box);
wxPoint ToPoint(const ScreenPoint& p);

/// An opaque colour.
struct Rgb8
{
    std::uint8_t r, g, b;
    bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
};

namespace Palette
{
inline constexpr Rgb8 kOutline{255, 255, 255};
inline constexpr Rgb8 kSelected{255, 100, 100};
inline constexpr Rgb8 kHeadFill{100, 150, 100};
inline constexpr Rgb8 kFill{100, 100, 100};
inline constexpr Rgb8 kUnlinkedFill{150, 100, 100};
inline constexpr Rgb8 kText{255, 255, 255};
inline constexpr Rgb8 kLink{0, 0, 0};
} // namespace Palette

/// The node font: this face at this size in points. "Tahoma" is DejaVu Sans where there is no
/// Tahoma; fontconfig picks the same face for the editor and for kestrel-cli.
inline constexpr char kNodeFontFace[] = "Tahoma";
inline constexpr int kNodeFontPoints = 10;
/// The node font's size in CSS pixels (96 to the inch), as an SVG document names it.
inline constexpr double kNodeFontPixels = kNodeFontPoints * 96.0 / 72.0;

/// A node's text (its type or label, in the project's bytes) as the toolkit draws it: what
/// ToWide makes of it, without the locale's conversion where every byte is ASCII.
wxString NodeWideText(const std::string& text);

/// A node's title: its type, then " [", its link order, "]".
wxString NodeTitleText(const std::string& type, unsigned linkOrder);
/// How many characters NodeTitleText gives for a type of `typeLength` characters: the type,
/// " [", the link order's digits and "]".
std::uint64_t NodeTitleLength(std::uint64_t typeLength, unsigned linkOrder);

/// The extent of one text in the node font, as the toolkit measures it.
struct TextSize
{
    int width = 0;
    int height = 0;
};

/// A node's two texts, measured.
struct NodeTextSizes
{
    TextSize title;
    TextSize label;
};

/// The side of both connector squares.
inline constexpr int kConnectorSide = 20;

/// How far ink may reach beyond a node's shapes: text overhanging its extent (up to a line of
/// each text's height) and the pen.
std::int64_t NodeInkMargin(std::int64_t titleHeight, std::int64_t labelHeight);

/// Horizontal offset of both connector squares from the body's left edge, for a body `width`
/// wide: (width - 20) / 2 in single precision, truncated.
int ConnectorOffsetFor(int width);

/// Where the node's top-left corner lies on screen.
ScreenPoint NodeOrigin(const Node& node, std::int64_t panX, std::int64_t panY);

/// A node's picture at its HalfExtent, in screen pixels. Painted in this order: the top
/// connector; then the ellipse (a function node) or the bottom connector and the body
/// rectangle, all outlined and filled; the title; the separator line; the label. Each text
/// sits on a box of its extent in the fill colour.
struct NodePicture
{
    Rgb8 outline;
    Rgb8 fill;
    bool ellipse = false;         ///< the body is the ellipse inscribed in `body`
    bool bottomConnector = false; ///< branch nodes only
    ScreenBox body;
    ScreenBox top;     ///< the top connector square
    ScreenBox bottom;  ///< the bottom connector square
    ScreenPoint title; ///< top-left corner of the title
    ScreenPoint label; ///< top-left corner of the label
    NodeTextSizes texts;
    std::int64_t separatorY = 0; ///< the separator runs from body.left + 10 ...
    std::int64_t separatorLeft = 0;
    std::int64_t separatorRight = 0; ///< ... to body.Right() - 10, both ends drawn
};

/// Whether two plain values hold the same bytes. Only for types without padding, whose every
/// byte belongs to a field: a field added to one is compared without anyone listing it.
template <class T> bool SameBytes(const T& a, const T& b)
{
    static_assert(std::has_unique_object_representations_v<T>,
                  "padding bytes would take part in the comparison");
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// The texts a node shows as they were measured: their extents and the strings measured, by
/// identity. Two nodes whose strings differ never share a string here, however alike their
/// extents.
struct MeasuredTexts
{
    NodeTextSizes sizes;
    const std::string* type = nullptr; ///< the title is this type and the link order
    const std::string* label = nullptr;
};

/// What one node looks like: everything a painter draws of it, in canvas coordinates (no
/// pan): where its body lies and how large it is, the colours its state picks, its shape, its
/// texts as measured and the link order in its title. Painters are handed pictures made from
/// looks alone, so whatever can change a picture is in the look, and comparing two looks with
/// == sees every byte of it.
struct NodeLook
{
    ScreenPoint origin; ///< the body's top-left corner
    NodeTextSizes texts;
    const std::string* type = nullptr;
    const std::string* label = nullptr;
    std::int32_t width = 0; ///< the body's, HalfExtent
    std::int32_t height = 0;
    std::uint32_t linkOrder = 0;
    Rgb8 outline{0, 0, 0};
    Rgb8 fill{0, 0, 0};
    std::uint8_t ellipse = 0;    ///< a function node: the body is an ellipse, no bottom connector
    std::uint8_t unused[5] = {}; ///< keeps the look free of padding

    bool operator==(const NodeLook& o) const { return SameBytes(*this, o); }
    bool operator!=(const NodeLook& o) const { return !(*this == o); }
    /// The node's picture seen with the pan offset (panX, panY).
    NodePicture Picture(std::int64_t panX, std::int64_t panY) const;
    /// The title and label as drawn.
    wxString Title() const;
    wxString Label() const;
    /// Whether the texts' glyphs are known to stay near their boxes (printable ASCII).
    bool KnownInk() const;
    /// The box every pixel of the picture lies in, with the ink margin of its texts.
    ScreenBox Reach() const;
};

/// Whether every byte of `text` is printable ASCII, whose glyphs stay near their box.
bool HasKnownInk(const std::string& text);

/// The look of `node` at its HalfExtent with `linkOrder` and its texts as measured.
NodeLook LookOfNode(const Node& node, unsigned linkOrder, const MeasuredTexts& texts);


/// The box every pixel of the node's picture lies in (connectors included), with `margin`
/// more on every side.
ScreenBox NodeReach(const Node& node, std::int64_t panX, std::int64_t panY, std::int64_t margin);
/// The same box around a body: the connectors above and below it, at least a connector wide.
ScreenBox ReachAroundBody(const ScreenBox& body, std::int64_t margin);

ScreenBox BodyBox(const Node& node, std::int64_t panX, std::int64_t panY);
ScreenBox TopConnectorBox(const Node& node, std::int64_t panX, std::int64_t panY);
ScreenBox BottomConnectorBox(const Node& node, std::int64_t panX, std::int64_t panY);
/// Where a link ends (the centre of the child's top connector) and starts (the centre of the
/// parent's bottom connector).
ScreenPoint TopConnectorMiddle(const Node& node, std::int64_t panX, std::int64_t panY);
ScreenPoint BottomConnectorMiddle(const Node& node, std::int64_t panX, std::int64_t panY);

// --- Links -----------------------------------------------------------------------------------

/// A path of straight lines and cubic curves in double precision.
struct PathPoint
{
    double x, y;
};
struct PathStep
{
    enum Kind : std::uint8_t
    {
        kMove,
        kLine,
        kCurve ///< a cubic through c1, c2 to `to`
    };
    Kind kind;
    PathPoint c1, c2, to;
};
using Path = std::vector<PathStep>;

/// How far a link's curve runs straight out of its connector before it bends.
inline constexpr int kLinkLead = 30;

/// The arrowhead at the end of a link, relative to the end point: the tip lies below it, the
/// two back corners above it, and the whole triangle is drawn shifted to the right. The
/// corners are the downward unit vector scaled by 10, and turned by 2.3565 and 3.9275 rad,
/// scaled by 10 and truncated: (-7, -7) and (7, -7).
struct ArrowHead
{
    static constexpr int kTipBelow = 10;
    static constexpr int kBackAbove = 7;
    static constexpr int kHalfWidth = 7;
    static constexpr int kShiftRight = 2;
};

/// The four points of the link spline from `start` to `end`: it leaves straight down and
/// arrives from above.
void LinkSplinePoints(const ScreenPoint& start, const ScreenPoint& end, ScreenPoint points[4]);
/// The spline through those points as the toolkit strokes it: a line to the midpoint of the
/// first two, a quadratic piece (as a cubic) to the midpoint of the middle two, another to the
/// midpoint of the last two, and a line to the end.
Path LinkCurve(const ScreenPoint& start, const ScreenPoint& end);
/// LinkCurve's steps, in place: a move, a line, two curves, a line.
inline constexpr std::size_t kLinkCurveSteps = 5;
void LinkCurveSteps(const ScreenPoint& start, const ScreenPoint& end,
                    PathStep steps[kLinkCurveSteps]);
/// The box a link's curve (which lies within its control points) and its arrowhead lie in,
/// edges included, before the pen.
struct LinkExtent
{
    std::int64_t left, top, right, bottom;
};
LinkExtent LinkExtentOf(const ScreenPoint& start, const ScreenPoint& end);
/// How far a link's ink may lie beyond its extent: half the pen, antialiasing, rounding of the
/// curve's midpoints.
inline constexpr int kLinkInkMargin = 6;
/// The arrowhead's corners at `end`, shifted: tip, back left, back right.
void ArrowCorners(const ScreenPoint& end, ScreenPoint corners[3]);

/// A link's picture, and its look in canvas coordinates: the curve stroked 2 px wide in `pen`,
/// the arrowhead filled black and outlined in `pen`.
struct LinkPicture
{
    ScreenPoint start;
    ScreenPoint end;
    Rgb8 pen{0, 0, 0};
    std::uint8_t unused[5] = {}; ///< keeps the picture free of padding

    bool operator==(const LinkPicture& o) const { return SameBytes(*this, o); }
    bool operator!=(const LinkPicture& o) const { return !(*this == o); }
    /// The same picture moved by (dx, dy).
    LinkPicture Moved(std::int64_t dx, std::int64_t dy) const;
};
using LinkLook = LinkPicture;

/// The link from `parent` (whose selection sets the colour) between these points.
LinkPicture DescribeLink(const Node& parent, const ScreenPoint& start, const ScreenPoint& end);
/// A link in `pen` between these points.
LinkPicture LinkBetween(const ScreenPoint& start, const ScreenPoint& end, const Rgb8& pen);

#endif
