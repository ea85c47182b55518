/*
 * Turns picture calls into cairo paths, fills and strokes on a context the caller owns. BeginNode
 * and BeginLink only store colours that later drawing calls read, so they must come before the
 * shapes they colour. Node outlines are stroked under a half pixel translation, which is taken
 * back before the method returns. Texts share one pango layout, made at the first text that has
 * something to show and kept until the painter goes.
 */
#include "render/CairoPainter.h"

#include "render/PangoText.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace
{
void SetColour(cairo_t* cr, const Rgb8& c)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0);
}

double D(std::int64_t v) { return static_cast<double>(v); }

/// Appends `path`, made at the identity transform, shifted by half a pixel: a 1 px pen's
/// line then covers whole pixels.
void AppendShifted(cairo_t* cr, const cairo_path_t* path)
{
    // The translation outlives this call, so each use must be paired with Unshift, or later shapes
    // drift by half a pixel.
    cairo_translate(cr, 0.5, 0.5);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
}

void Unshift(cairo_t* cr) { cairo_translate(cr, -0.5, -0.5); }

void AddPath(cairo_t* cr, const Path& path)
{
    for (const PathStep& step : path)
    {
        if (step.kind == PathStep::kMove)
            cairo_move_to(cr, step.to.x, step.to.y);
        else if (step.kind == PathStep::kLine)
            cairo_line_to(cr, step.to.x, step.to.y);
        else
            cairo_curve_to(cr, step.c1.x, step.c1.y, step.c2.x, step.c2.y, step.to.x, step.to.y);
    }
}
} // namespace

CairoPainter::~CairoPainter()
{
    if (m_layout != nullptr)
        g_object_unref(m_layout);
}

// Strokes the current path and leaves none behind. The pen's settings are made anew here, so a
// stroke does not depend on what an earlier one left in the context.
void CairoPainter::StrokeWithPen(double width, const Rgb8& colour)
{
    SetColour(m_cr, colour);
    cairo_set_line_width(m_cr, width);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(m_cr, nullptr, 0, 0);
    cairo_stroke(m_cr);
}

void CairoPainter::BeginNode(const NodePicture& node)
{
    m_outline = node.outline;
    m_fill = node.fill;
}

// The toolkit's rectangle with a pen is one pixel smaller than asked, so that its outline
// stays inside the box a raster DC would fill.
void CairoPainter::Rectangle(const ScreenBox& r)
{
    // For left 5 and width 10 the fill covers pixels 5 to 13, and the outline, centred on 5.5 and
    // 14.5, covers pixels 5 and 14, the box's last.
    const double w = D(r.width - 1);
    const double h = D(r.height - 1);
    cairo_new_path(m_cr);
    SetColour(m_cr, m_fill);
    cairo_rectangle(m_cr, D(r.left), D(r.top), w, h);
    cairo_fill(m_cr);
    cairo_translate(m_cr, 0.5, 0.5);
    cairo_rectangle(m_cr, D(r.left), D(r.top), w, h);
    StrokeWithPen(1, m_outline);
    Unshift(m_cr);
}

void CairoPainter::Ellipse(const ScreenBox& r)
{
    const double rx = D(r.width) / 2.0;
    const double ry = D(r.height) / 2.0;
    const double cx = D(r.left) + rx;
    const double cy = D(r.top) + ry;
    cairo_new_path(m_cr);
    cairo_move_to(m_cr, cx + rx, cy);
    // The scale is in force only while the path is built: undone before the stroke, it cannot
    // stretch the pen into an uneven outline.
    cairo_save(m_cr);
    cairo_translate(m_cr, cx, cy);
    cairo_scale(m_cr, rx, ry);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(m_cr);
    cairo_close_path(m_cr);
    // A fill or stroke uses up the current path, so a copy serves both passes.
    cairo_path_t* path = cairo_copy_path(m_cr);

    AppendShifted(m_cr, path);
    SetColour(m_cr, m_fill);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cr);
    Unshift(m_cr);
    AppendShifted(m_cr, path);
    StrokeWithPen(1, m_outline);
    Unshift(m_cr);
    cairo_path_destroy(path);
}

void CairoPainter::Separator(std::int64_t left, std::int64_t right, std::int64_t y)
{
    cairo_new_path(m_cr);
    cairo_translate(m_cr, 0.5, 0.5);
    cairo_move_to(m_cr, D(left), D(y));
    cairo_line_to(m_cr, D(right), D(y));
    StrokeWithPen(1, m_outline);
    Unshift(m_cr);
}

void CairoPainter::Text(const wxString& text, const ScreenPoint& at, const TextSize&)
{
    // The second test catches a text that cannot be converted: it gets neither a background nor a
    // layout.
    if (text.empty() || NodeTextUtf8(text).empty())
        return;
    if (m_layout == nullptr)
        m_layout = NewNodeTextLayout(m_cr, text);
    else
    {
        // The context follows the surface's transform and font options, as a new one would.
        pango_cairo_update_layout(m_cr, m_layout);
        SetNodeText(m_layout, text);
    }
    PangoLayout* layout = m_layout;
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // The text background, opaque in the fill colour.
    cairo_new_path(m_cr);
    SetColour(m_cr, m_fill);
    // Sized from the layout just set, not from the size passed in.
    cairo_rectangle(m_cr, D(at.x), D(at.y), width, height);
    cairo_fill(m_cr);
    SetColour(m_cr, Palette::kText);
    cairo_move_to(m_cr, D(at.x), D(at.y));
    pango_cairo_show_layout(m_cr, layout);
    cairo_new_path(m_cr);
}

void CairoPainter::BeginLink(const LinkPicture& link) { m_linkPen = link.pen; }

void CairoPainter::Spline(const ScreenPoint points[4])
{
    // Only the two end points count; LinkCurve gives the curve between them.
    Stroke(LinkCurve(points[0], points[3]));
}

void CairoPainter::Stroke(const Path& path)
{
    cairo_new_path(m_cr);
    AddPath(m_cr, path);
    StrokeWithPen(2, m_linkPen);
}

void CairoPainter::Arrow(const ScreenPoint corners[3])
{
    cairo_new_path(m_cr);
    cairo_move_to(m_cr, D(corners[0].x), D(corners[0].y));
    cairo_line_to(m_cr, D(corners[1].x), D(corners[1].y));
    cairo_line_to(m_cr, D(corners[2].x), D(corners[2].y));
    cairo_line_to(m_cr, D(corners[0].x), D(corners[0].y));
    cairo_close_path(m_cr);
    cairo_path_t* path = cairo_copy_path(m_cr);
    SetColour(m_cr, Palette::kLink);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cr);
    // No half pixel shift here, unlike the node shapes. The fill emptied the path, so the copy is
    // put back for the pen.
    cairo_append_path(m_cr, path);
    StrokeWithPen(2, m_linkPen);
    cairo_path_destroy(path);
}
