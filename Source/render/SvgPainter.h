// Node and link pictures as SVG: the geometry the canvas draws, with each text an SVG text
// element (so a viewer can select and search it), in the node font.
#ifndef KESTREL_SVGPAINTER_H
#define KESTREL_SVGPAINTER_H

#include "scene/ScenePainter.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

/// How the text was laid out where it was measured, for placing what SVG cannot place alone.
struct SvgTextLayout
{
    /// The face that measured the text, named first in the document's font family.
    std::string face;
    /// Where each piece of one line of text (UTF-8, without line breaks) after a tab starts,
    /// in pixels from the line's start: one figure for each tab.
    std::function<std::vector<double>(const std::string& line)> tabStops;
};

class SvgPainter : public ScenePainter
{
public:
    /// Writes the document's start for a picture of `width` x `height` pixels, on white.
    /// `baseline`: how far below a text's top its first baseline lies; `lineHeight`: the
    /// height of one line of text. Without `layout`, tabs stand as they are and the node
    /// font is asked for by its names alone.
    SvgPainter(std::ostream& out, std::int64_t width, std::int64_t height, int baseline,
               int lineHeight, SvgTextLayout layout = {});
    /// Writes the document's end.
    void Finish();

    void BeginNode(const NodePicture& node) override;
    void Rectangle(const ScreenBox& r) override;
    void Ellipse(const ScreenBox& r) override;
    void Separator(std::int64_t left, std::int64_t right, std::int64_t y) override;
    void Text(const wxString& text, const ScreenPoint& at, const TextSize& size) override;
    void BeginLink(const LinkPicture& link) override;
    void Spline(const ScreenPoint points[4]) override;
    void Stroke(const Path& path) override;
    void Arrow(const ScreenPoint corners[3]) override;

private:
    void Flush();
    void StrokeSteps(const PathStep* steps, std::size_t count);
    void LineOfText(const std::string& line, double x, double y, bool endsInReturn);

    std::ostream& m_out;
    std::string m_buffer;
    int m_baseline;
    int m_lineHeight;
    SvgTextLayout m_layout;
    Rgb8 m_outline{};
    Rgb8 m_fill{};
    Rgb8 m_linkPen{};
};

/// Appends `v` as std::to_chars writes it (the shortest form that reads back as `v`), faster
/// for whole numbers and halves.
void AppendSvgNumber(std::string& out, double v);

/// `text` with the five XML specials and CR escaped and characters XML cannot hold replaced by
/// U+FFFD.
std::string XmlEscaped(const std::string& utf8);

#endif
