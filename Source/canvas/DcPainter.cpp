#include "canvas/DcPainter.h"

#include "canvas/LongText.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
wxColour ToColour(const Rgb8& c) { return wxColour(c.r, c.g, c.b); }

// Everything handed over has been cut to the clip box, so it fits an int.
int I(std::int64_t v) { return SaturateToInt(v); }

wxPoint P(const ScreenPoint& p) { return wxPoint(I(p.x), I(p.y)); }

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
    m_dc.SetBrush(wxBrush(ToColour(Palette::kLink), wxBRUSHSTYLE_SOLID));
    m_dc.SetPen(wxPen(ToColour(link.pen), 2, wxPENSTYLE_SOLID));
}

void DcPainter::Spline(const ScreenPoint points[4])
{
    const wxPoint curve[4] = {P(points[0]), P(points[1]), P(points[2]), P(points[3])};
    m_dc.DrawSpline(4, curve);
}

void DcPainter::Stroke(const Path& path)
{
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
    // Drawn with the shift as the polygon's offset, as it always was.
    const int shift = ArrowHead::kShiftRight;
    const wxPoint points[3] = {P(corners[0]) - wxPoint(shift, 0), P(corners[1]) - wxPoint(shift, 0),
                               P(corners[2]) - wxPoint(shift, 0)};
    m_dc.DrawPolygon(3, points, shift, 0, wxODDEVEN_RULE);
}
