// The order and clipping every painter paints a node and a link in, recorded by a painter that
// writes down each call.
#include "scene/ScenePainter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace
{
// Each override appends one token and a trailing space, so a whole sequence of calls compares as
// one string, and expected strings must end in a space too.
class RecordingPainter : public ScenePainter
{
public:
    std::string calls;

    void BeginNode(const NodePicture&) override { calls += "node "; }
    void Rectangle(const ScreenBox& r) override { calls += "rect" + Box(r) + " "; }
    void Ellipse(const ScreenBox& r) override { calls += "ellipse" + Box(r) + " "; }
    void Separator(std::int64_t left, std::int64_t right, std::int64_t y) override
    {
        std::ostringstream out;
        out << "line(" << left << ".." << right << "@" << y << ") ";
        calls += out.str();
    }
    // Position and size are not recorded, so these tests cannot notice a text painted in the wrong
    // place.
    void Text(const wxString& text, const ScreenPoint&, const TextSize&) override
    {
        calls += "text:" + text.utf8_string() + " ";
    }
    void BeginLink(const LinkPicture&) override { calls += "link "; }
    void Spline(const ScreenPoint*) override { calls += "spline "; }
    void Stroke(const Path&) override { calls += "stroke "; }
    void Arrow(const ScreenPoint*) override { calls += "arrow "; }

private:
    static std::string Box(const ScreenBox& r)
    {
        std::ostringstream out;
        out << "(" << r.left << "," << r.top << " " << r.width << "x" << r.height << ")";
        return out.str();
    }
};

/// A branch node's picture with its body at (left, 100), 120 x 80.
NodePicture Branch(std::int64_t left, bool ellipse)
{
    NodePicture node;
    node.ellipse = ellipse;
    // Without this flag the lower box is not painted, although it is filled in below; the ellipse
    // case therefore expects one connector only.
    node.bottomConnector = !ellipse;
    node.body = {left, 100, 120, 80};
    // Both connectors are centred on the body and touch it: 50 + 20 / 2 is half of 120, and rows
    // 80 to 100 end where the body starts.
    node.top = {left + 50, 80, 20, 20};
    node.bottom = {left + 50, 180, 20, 20};
    node.title = {left + 10, 105};
    node.label = {left + 10, 140};
    node.texts = {{60, 17}, {40, 17}};
    node.separatorY = 125;
    node.separatorLeft = left + 10;
    node.separatorRight = left + 110;
    return node;
}

TEST(PaintNode, PaintsThePartsInOneOrderAndOnlyWhatCanReachTheArea)
{
    const ClipBox view = ClipBoxAround(0, 0, 1000, 600);
    struct Case
    {
        const char* what;
        NodePicture node;
        const char* calls;
    };
    // With left at -164 the body spans -164 to -44, so the cut at -64 leaves 20 px. The title ends
    // at -154 + 60 = -94 and the connectors at -94, both outside. At -400 not even BeginNode is
    // called.
    const Case cases[] = {
        {"a rectangle node", Branch(100, false),
         "node rect(150,80 20x20) rect(150,180 20x20) rect(100,100 120x80) text:T "
         "line(110..210@125) "
         "text:L "},
        {"an ellipse node", Branch(100, true),
         "node rect(150,80 20x20) ellipse(100,100 120x80) text:T line(110..210@125) text:L "},
        // The clip box reaches 64 px left of the area: the body is cut there, the separator too,
        // and the texts and connectors left of it are left out.
        {"cut by the clip box", Branch(-164, false),
         "node rect(-64,100 20x80) line(-64..-54@125) "},
        {"out of reach", Branch(-400, false), ""},
    };
    for (const Case& c : cases)
    {
        // A fresh painter for each case, since the calls accumulate in one string.
        RecordingPainter painter;
        PaintNode(painter, c.node, "T", "L", view);
        EXPECT_EQ(painter.calls, c.calls) << c.what;
    }
}

TEST(PaintLinkShape, HandsOverASplineInRangeAndAStrokeOfPiecesBeyondIt)
{
    const ClipBox view = ClipBoxAround(0, 0, 1000, 600);
    struct Case
    {
        const char* what;
        ScreenPoint start, end;
        const char* calls;
    };
    // 2^33 does not fit in 32 bits, so such a link cannot be handed over as a plain spline.
    const std::int64_t far = std::int64_t{1} << 33;
    // The arrow belongs to the end point: it is missing when the child is far off and present when
    // only the parent is. Unlike a node out of reach, a link with nothing to show still gets its
    // BeginLink.
    const Case cases[] = {
        {"in view", {100, 100}, {300, 400}, "link spline arrow "},
        {"to a child far below", {100, 100}, {300, far}, "link stroke "},
        {"from a parent far above", {300, -far}, {100, 400}, "link stroke arrow "},
        {"both ends far off", {-far, -far}, {-far, far}, "link "},
    };
    for (const Case& c : cases)
    {
        RecordingPainter painter;
        PaintLink(painter, LinkBetween(c.start, c.end, Palette::kLink), view);
        EXPECT_EQ(painter.calls, c.calls) << c.what;
    }
}
} // namespace
