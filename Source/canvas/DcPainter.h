// The canvas's painter of node and link pictures: each primitive drawn on a wxDC with the
// calls the canvas has always made (a link, where the DC draws through cairo, as the cairo
// operations those calls make), so its pixels stay what they were.
#ifndef KESTREL_DCPAINTER_H
#define KESTREL_DCPAINTER_H

#include "scene/ScenePainter.h"

#include <wx/gdicmn.h>

class wxDC;
class wxFont;
class LongTextLayouts;
typedef struct _cairo cairo_t;

class DcPainter : public ScenePainter
{
public:
    /// Texts long enough to be cut in pieces are drawn in those of `longTexts` that reach
    /// `visible`; without both, whole. `font` is set for every node (nullptr: the DC's).
    DcPainter(wxDC& dc, const wxFont* font, const wxRect* visible = nullptr,
              LongTextLayouts* longTexts = nullptr);

    /// The clip box around the DC's area, in its logical units.
    const ClipBox& Clip() const { return m_clip; }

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
    wxDC& m_dc;
    const wxFont* m_font;
    const wxRect* m_visible;
    LongTextLayouts* m_longTexts;
    ClipBox m_clip;
    /// The DC's cairo context, where BeginLink's link is stroked without the toolkit's pen,
    /// brush and path objects; nullptr when the toolkit draws it.
    cairo_t* m_linkCairo = nullptr;
    Rgb8 m_linkPen{0, 0, 0};
};

#endif
