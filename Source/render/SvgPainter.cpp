#include "render/SvgPainter.h"

#include "render/PangoText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace
{
void Number(std::string& out, std::int64_t v)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

/// Below this, a whole number or a half is written in fixed notation by the shortest
/// conversion (the exponent form is never shorter there).
constexpr double kPlainBelow = 100000;
/// Below this, every whole number is a double of its own, so its shortest form keeps every
/// digit up to the last one that is not zero.
constexpr double kWholeBelow = 9007199254740992.0; // 2^53

/// Appends the whole number `v` as std::to_chars would write the double, or returns false
/// where its exponent form would be shorter.
bool AppendWhole(std::string& out, std::int64_t v)
{
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    const char* first = buffer + (v < 0 ? 1 : 0);
    const auto digits = static_cast<std::size_t>(end - first);
    std::size_t zeros = 0;
    while (zeros + 1 < digits && end[-1 - static_cast<std::ptrdiff_t>(zeros)] == '0')
        ++zeros;
    const std::size_t significant = digits - zeros;
    // d[.ddd]e+XX: the exponent takes at least two digits.
    const std::size_t exponentForm =
        significant + (significant > 1 ? 1 : 0) + 2 + (digits - 1 >= 100 ? 3 : 2);
    if (digits > exponentForm)
        return false;
    out.append(buffer, static_cast<std::size_t>(end - buffer));
    return true;
}
} // namespace

void AppendSvgNumber(std::string& out, double v)
{
    // Most of a picture's numbers are pixel edges and their middles.
    const double magnitude = std::fabs(v);
    if (v == 0 && std::signbit(v))
    {
        out += "-0";
        return;
    }
    if (magnitude < kPlainBelow)
    {
        const double twice = v * 2;
        const auto halves = static_cast<std::int64_t>(twice);
        if (static_cast<double>(halves) == twice)
        {
            if (halves % 2 == 0)
                Number(out, halves / 2);
            else
            {
                if (halves < 0)
                    out += '-';
                Number(out, (halves < 0 ? -halves : halves) / 2);
                out += ".5";
            }
            return;
        }
    }
    else if (magnitude < kWholeBelow && std::trunc(v) == v &&
             AppendWhole(out, static_cast<std::int64_t>(v)))
        return;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

namespace
{
void Number(std::string& out, double v) { AppendSvgNumber(out, v); }

void Colour(std::string& out, const Rgb8& c)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const char text[7] = {'#',
                          kDigits[c.r >> 4],
                          kDigits[c.r & 15],
                          kDigits[c.g >> 4],
                          kDigits[c.g & 15],
                          kDigits[c.b >> 4],
                          kDigits[c.b & 15]};
    out.append(text, sizeof text);
}

void Attribute(std::string& out, const char* name, double v)
{
    out += ' ';
    out += name;
    out += "=\"";
    Number(out, v);
    out += '"';
}

double D(std::int64_t v) { return static_cast<double>(v); }

void PathPointText(std::string& out, const PathPoint& p)
{
    Number(out, p.x);
    out += ' ';
    Number(out, p.y);
}

constexpr std::size_t kFlushAt = 1 << 16;

/// The entity that stands for `c` in XML text and attributes, or null.
const char* Entity(wxUint32 c)
{
    switch (c)
    {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    // A reader would turn a raw CR into a line feed.
    case '\r': return "&#13;";
    default: return nullptr;
    }
}

/// Whether XML can hold the character `c`.
bool AllowedInXml(wxUint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

/// Whether the character `c` is ASCII other than NUL.
bool IsPlainAscii(wxUint32 c) { return c != 0 && c < 0x80; }

/// `text` in UTF-8; a text of ASCII alone without the toolkit's conversion.
std::string Utf8Of(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (const wxUniChar c : text)
    {
        const wxUint32 v = c.GetValue();
        if (!IsPlainAscii(v))
            return NodeTextUtf8(text);
        out += static_cast<char>(v);
    }
    return out;
}

/// Appends the UTF-8 text of `length` bytes at `utf8` as XmlEscaped gives it; a text of ASCII
/// alone without decoding it.
void AppendEscaped(std::string& out, const char* utf8, std::size_t length)
{
    const char* const end = utf8 + length;
    for (const char* p = utf8; p != end; ++p)
        if (!IsPlainAscii(static_cast<unsigned char>(*p)))
        {
            out += XmlEscaped(std::string(utf8, length));
            return;
        }
    for (const char* p = utf8; p != end; ++p)
    {
        const char c = *p;
        if (const char* entity = Entity(static_cast<wxUint32>(c)))
            out += entity;
        else if (!AllowedInXml(static_cast<wxUint32>(c)))
            out += "\xEF\xBF\xBD"; // U+FFFD
        else
            out += c;
    }
}
} // namespace

std::string XmlEscaped(const std::string& utf8)
{
    const wxString wide = wxString::FromUTF8(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (const wxUniChar c : wide)
    {
        const wxUint32 v = c.GetValue();
        if (const char* entity = Entity(v))
            out += entity;
        else
            out += wxString(AllowedInXml(v) ? c : wxUniChar(0xFFFD)).utf8_string();
    }
    return out;
}

SvgPainter::SvgPainter(std::ostream& out, std::int64_t width, std::int64_t height, int baseline,
                       int lineHeight, SvgTextLayout layout)
    : m_out(out), m_baseline(baseline), m_lineHeight(lineHeight), m_layout(std::move(layout))
{
    std::string& b = m_buffer;
    b += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
    Attribute(b, "width", D(width));
    Attribute(b, "height", D(height));
    b += " viewBox=\"0 0 ";
    Number(b, width);
    b += ' ';
    Number(b, height);
    b += "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // The face that measured the texts first, then the node font's own names. Pixel sizes:
    // the node font is 10 points at 96 dots an inch.
    std::string face;
    for (const char c : m_layout.face)
        if (c != '\'' && c != '\\' && c != '"')
            face += c;
    std::vector<std::string> names{face};
    for (const char* name : {kNodeFontFace, "DejaVu Sans"})
        if (face != name)
            names.emplace_back(name);
    b += "<g font-family=\"";
    for (const std::string& name : names)
        if (!name.empty())
            b += (name.find(' ') == std::string::npos ? XmlEscaped(name)
                                                      : "'" + XmlEscaped(name) + "'") +
                 ", ";
    b += "sans-serif\" font-size=\"";
    char size[32];
    b.append(
        size,
        std::to_chars(size, size + sizeof size, kNodeFontPixels, std::chars_format::fixed, 3).ptr);
    b += "px\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
}

void SvgPainter::Flush()
{
    if (m_buffer.size() < kFlushAt)
        return;
    m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
}

void SvgPainter::Finish()
{
    m_buffer += "</g>\n</svg>\n";
    m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
    m_out.flush();
}

void SvgPainter::BeginNode(const NodePicture& node)
{
    m_outline = node.outline;
    m_fill = node.fill;
}

// As the canvas draws it: filled one pixel smaller than the box, outlined half a pixel in.
void SvgPainter::Rectangle(const ScreenBox& r)
{
    std::string& b = m_buffer;
    b += "<rect";
    Attribute(b, "x", D(r.left));
    Attribute(b, "y", D(r.top));
    Attribute(b, "width", D(r.width - 1));
    Attribute(b, "height", D(r.height - 1));
    b += " fill=\"";
    Colour(b, m_fill);
    b += "\"/>\n<rect";
    Attribute(b, "x", D(r.left) + 0.5);
    Attribute(b, "y", D(r.top) + 0.5);
    Attribute(b, "width", D(r.width - 1));
    Attribute(b, "height", D(r.height - 1));
    b += " fill=\"none\" stroke=\"";
    Colour(b, m_outline);
    b += "\" stroke-width=\"1\"/>\n";
    Flush();
}

void SvgPainter::Ellipse(const ScreenBox& r)
{
    std::string& b = m_buffer;
    b += "<ellipse";
    Attribute(b, "cx", D(r.left) + D(r.width) / 2 + 0.5);
    Attribute(b, "cy", D(r.top) + D(r.height) / 2 + 0.5);
    Attribute(b, "rx", D(r.width) / 2);
    Attribute(b, "ry", D(r.height) / 2);
    b += " fill=\"";
    Colour(b, m_fill);
    b += "\" stroke=\"";
    Colour(b, m_outline);
    b += "\" stroke-width=\"1\"/>\n";
    Flush();
}

void SvgPainter::Separator(std::int64_t left, std::int64_t right, std::int64_t y)
{
    std::string& b = m_buffer;
    b += "<path d=\"M";
    PathPointText(b, {D(left) + 0.5, D(y) + 0.5});
    b += " H";
    Number(b, D(right) + 0.5);
    b += "\" stroke=\"";
    Colour(b, m_outline);
    b += "\" stroke-width=\"1\"/>\n";
    Flush();
}

void SvgPainter::Text(const wxString& text, const ScreenPoint& at, const TextSize& size)
{
    const std::string all = Utf8Of(text);
    if (all.empty())
        return;
    std::string& b = m_buffer;
    b += "<rect";
    Attribute(b, "x", D(at.x));
    Attribute(b, "y", D(at.y));
    Attribute(b, "width", size.width);
    Attribute(b, "height", size.height);
    b += " fill=\"";
    Colour(b, m_fill);
    b += "\"/>\n<text xml:space=\"preserve\" fill=\"";
    Colour(b, Palette::kText);
    b += '"';
    Attribute(b, "x", D(at.x));
    Attribute(b, "y", D(at.y + m_baseline));
    b += '>';
    // One line of the text for each line of the picture, broken where pango breaks it; the
    // text ends at a NUL, as pango's does.
    const std::string_view shown(all.data(), std::min(all.find('\0'), all.size()));
    std::size_t start = 0;
    for (int line = 0;; ++line)
    {
        std::size_t end = start;
        std::size_t breakLength = 0;
        for (; end < shown.size(); ++end)
        {
            if (shown[end] == '\n')
                breakLength = 1;
            else if (shown[end] == '\r')
                breakLength = end + 1 < shown.size() && shown[end + 1] == '\n' ? 2 : 1;
            else if (shown.compare(end, 3, "\xE2\x80\xA8") == 0 ||
                     shown.compare(end, 3, "\xE2\x80\xA9") == 0)
                breakLength = 3;
            if (breakLength != 0)
                break;
        }
        LineOfText(std::string(shown.substr(start, end - start)), D(at.x),
                   D(at.y + m_baseline + line * m_lineHeight),
                   breakLength != 0 && shown[end] == '\r');
        if (breakLength == 0)
            break;
        start = end + breakLength;
    }
    b += "</text>\n";
    Flush();
}

/// One line in a tspan, and each piece after a tab in one of its own where pango put it; a CR
/// that ends the line stays in the text as a reference, which XML readers keep.
void SvgPainter::LineOfText(const std::string& line, double x, double y, bool endsInReturn)
{
    std::string& b = m_buffer;
    std::vector<double> stops;
    if (m_layout.tabStops && line.find('\t') != std::string::npos)
        stops = m_layout.tabStops(line);
    std::size_t start = 0;
    for (std::size_t piece = 0;; ++piece)
    {
        const std::size_t tab = stops.empty() ? std::string::npos : line.find('\t', start);
        const std::size_t end = tab == std::string::npos ? line.size() : tab;
        b += "<tspan";
        Attribute(b, "x", x + (piece == 0 ? 0.0 : stops[piece - 1]));
        Attribute(b, "y", y);
        b += '>';
        AppendEscaped(b, line.data() + start, end - start);
        if (tab == std::string::npos || piece >= stops.size())
        {
            if (tab != std::string::npos)
                AppendEscaped(b, line.data() + end, line.size() - end);
            if (endsInReturn)
                b += Entity('\r');
            b += "</tspan>";
            return;
        }
        b += "</tspan>";
        start = tab + 1;
    }
}

void SvgPainter::BeginLink(const LinkPicture& link) { m_linkPen = link.pen; }

void SvgPainter::Spline(const ScreenPoint points[4])
{
    PathStep steps[kLinkCurveSteps];
    LinkCurveSteps(points[0], points[3], steps);
    StrokeSteps(steps, kLinkCurveSteps);
}

void SvgPainter::Stroke(const Path& path) { StrokeSteps(path.data(), path.size()); }

void SvgPainter::StrokeSteps(const PathStep* steps, std::size_t count)
{
    std::string& b = m_buffer;
    b += "<path d=\"";
    for (const PathStep* step = steps; step != steps + count; ++step)
    {
        if (step->kind == PathStep::kMove)
            b += 'M';
        else if (step->kind == PathStep::kLine)
            b += " L";
        else
        {
            b += " C";
            PathPointText(b, step->c1);
            b += ' ';
            PathPointText(b, step->c2);
            b += ' ';
        }
        PathPointText(b, step->to);
    }
    b += "\" fill=\"none\" stroke=\"";
    Colour(b, m_linkPen);
    b += "\" stroke-width=\"2\"/>\n";
    Flush();
}

void SvgPainter::Arrow(const ScreenPoint corners[3])
{
    std::string& b = m_buffer;
    b += "<path d=\"M";
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            b += " L";
        PathPointText(b, {D(corners[i].x), D(corners[i].y)});
    }
    b += " Z\" fill=\"#000000\" fill-rule=\"evenodd\" stroke=\"";
    Colour(b, m_linkPen);
    b += "\" stroke-width=\"2\"/>\n";
    Flush();
}
