#include "canvas/DcPainter.h"

#include "canvas/LongText.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
wxColour ToColour(const Rgb8& c) { return wxColour(c.r, c.g, c.b); }

// Everything handed over has been cut to the clip box, so it fits an int.
int I(std::int64_t v) { return SaturateToInt(v); }

wxPoint P(const ScreenPoint& p) { return wxPoint(I(p.x), I(p.y)); }

/// The cairo context under a DC that draws plainly; nullptr otherwise.
cairo_t* PlainCairoOf(wxDC& dc)
{
    if (dc.GetLogicalFunction() != wxCOPY)
        return nullptr;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    return gc != nullptr ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
}

// A link drawn straight on the DC's cairo context, as the same cairo operations the toolkit
// makes for DrawSpline and DrawPolygon with a solid pen 2 px wide: a link costs one stroke, one
// fill and one stroke, without the pen, brush and path objects (each path holds a cairo context
// of its own) the toolkit makes for every link.

/// A coordinate as the toolkit's path hands it over: held in cairo's 24.8 fixed point first.
double Held(double v) { return std::nearbyint(v * 256.0) / 256.0; }

void SetColour(cairo_t* cr, const Rgb8& c)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0);
}

void ApplyLinkPen(cairo_t* cr, const Rgb8& pen)
{
    SetColour(cr, pen);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(cr, nullptr, 0, 0);
}

/// Path steps as the toolkit's path object hands them over (its spline through a link's four
/// points is LinkCurve's steps).
void PathOnCairo(cairo_t* cr, const PathStep* steps, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const PathStep& step = steps[i];
        if (step.kind == PathStep::kMove)
            cairo_move_to(cr, Held(step.to.x), Held(step.to.y));
        else if (step.kind == PathStep::kLine)
            cairo_line_to(cr, Held(step.to.x), Held(step.to.y));
        else
            cairo_curve_to(cr, Held(step.c1.x), Held(step.c1.y), Held(step.c2.x), Held(step.c2.y),
                           Held(step.to.x), Held(step.to.y));
    }
}

/// The toolkit's polygon: the corners, closed, filled even-odd, then outlined.
void ArrowOnCairo(cairo_t* cr, const wxPoint p[3], const Rgb8& fill, const Rgb8& pen)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        cairo_move_to(cr, p[0].x, p[0].y);
        cairo_line_to(cr, p[1].x, p[1].y);
        cairo_line_to(cr, p[2].x, p[2].y);
        cairo_line_to(cr, p[0].x, p[0].y);
        cairo_close_path(cr);
        if (pass == 0)
        {
            SetColour(cr, fill);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
        }
        else
        {
            ApplyLinkPen(cr, pen);
            cairo_stroke(cr);
        }
    }
}

ClipBox ClipBoxOf(wxDC& dc)
{
    const wxSize size = dc.GetSize();
    const wxCoord x0 = dc.DeviceToLogicalX(0);
    const wxCoord y0 = dc.DeviceToLogicalY(0);
    const wxCoord x1 = dc.DeviceToLogicalX(size.x);
    const wxCoord y1 = dc.DeviceToLogicalY(size.y);
    return ClipBoxAround(std::min(x0, x1), std::min(y0, y1), std::abs(Wide(x1) - x0),
                         std::abs(Wide(y1) - y0));
}
} // namespace

DcPainter::DcPainter(wxDC& dc, const wxFont* font, const wxRect* visible,
                     LongTextLayouts* longTexts)
    : m_dc(dc), m_font(font), m_visible(visible), m_longTexts(longTexts), m_clip(ClipBoxOf(dc))
{
}

void DcPainter::BeginNode(const NodePicture& node)
{
    m_dc.SetPen(wxPen(ToColour(node.outline), 1, wxPENSTYLE_SOLID));
    m_dc.SetBrush(wxBrush(ToColour(node.fill), wxBRUSHSTYLE_SOLID));
    if (m_font != nullptr)
        m_dc.SetFont(*m_font);
    m_dc.SetTextBackground(ToColour(node.fill));
    m_dc.SetTextForeground(ToColour(Palette::kText));
}

void DcPainter::Rectangle(const ScreenBox& r)
{
    m_dc.DrawRectangle(I(r.left), I(r.top), I(r.width), I(r.height));
}

void DcPainter::Ellipse(const ScreenBox& r)
{
    m_dc.DrawEllipse(I(r.left), I(r.top), I(r.width), I(r.height));
}

void DcPainter::Separator(std::int64_t left, std::int64_t right, std::int64_t y)
{
    m_dc.DrawLine(I(left), I(y), I(right), I(y));
}

void DcPainter::Text(const wxString& text, const ScreenPoint& at, const TextSize&)
{
    DrawNodeText(m_dc, text, P(at), m_visible, m_longTexts);
}

void DcPainter::BeginLink(const LinkPicture& link)
{
    m_linkCairo = PlainCairoOf(m_dc);
    m_linkPen = link.pen;
    if (m_linkCairo != nullptr)
        return;
    m_dc.SetBrush(wxBrush(ToColour(Palette::kLink), wxBRUSHSTYLE_SOLID));
    m_dc.SetPen(wxPen(ToColour(link.pen), 2, wxPENSTYLE_SOLID));
}

void DcPainter::Spline(const ScreenPoint points[4])
{
    if (m_linkCairo != nullptr)
    {
        PathStep steps[kLinkCurveSteps];
        LinkCurveSteps(points[0], points[3], steps);
        PathOnCairo(m_linkCairo, steps, kLinkCurveSteps);
        ApplyLinkPen(m_linkCairo, m_linkPen);
        cairo_stroke(m_linkCairo);
        return;
    }
    const wxPoint curve[4] = {P(points[0]), P(points[1]), P(points[2]), P(points[3])};
    m_dc.DrawSpline(4, curve);
}

void DcPainter::Stroke(const Path& path)
{
    if (m_linkCairo != nullptr)
    {
        PathOnCairo(m_linkCairo, path.data(), path.size());
        ApplyLinkPen(m_linkCairo, m_linkPen);
        cairo_stroke(m_linkCairo);
        return;
    }
    wxGraphicsContext* gc = m_dc.GetGraphicsContext();
    if (gc != nullptr)
    {
        wxGraphicsPath drawn = gc->CreatePath();
        for (const PathStep& step : path)
        {
            if (step.kind == PathStep::kMove)
                drawn.MoveToPoint(step.to.x, step.to.y);
            else if (step.kind == PathStep::kLine)
                drawn.AddLineToPoint(step.to.x, step.to.y);
            else
                drawn.AddCurveToPoint(step.c1.x, step.c1.y, step.c2.x, step.c2.y, step.to.x,
                                      step.to.y);
        }
        gc->StrokePath(drawn);
        return;
    }
    // A DC without a graphics context joins the pieces' ends by lines.
    std::vector<wxPoint> line;
    const auto flush = [&]()
    {
        if (line.size() > 1)
            m_dc.DrawLines(static_cast<int>(line.size()), line.data());
        line.clear();
    };
    for (const PathStep& step : path)
    {
        if (step.kind == PathStep::kMove)
            flush();
        line.push_back(wxPoint(static_cast<int>(step.to.x), static_cast<int>(step.to.y)));
    }
    flush();
}

void DcPainter::Arrow(const ScreenPoint corners[3])
{
    if (m_linkCairo != nullptr)
    {
        const wxPoint at[3] = {P(corners[0]), P(corners[1]), P(corners[2])};
        ArrowOnCairo(m_linkCairo, at, Palette::kLink, m_linkPen);
        return;
    }
    // Drawn with the shift as the polygon's offset, as it always was.
    const int shift = ArrowHead::kShiftRight;
    const wxPoint points[3] = {P(corners[0]) - wxPoint(shift, 0), P(corners[1]) - wxPoint(shift, 0),
                               P(corners[2]) - wxPoint(shift, 0)};
    m_dc.DrawPolygon(3, points, shift, 0, wxODDEVEN_RULE);
}
