// Node and link pictures painted with cairo as the editor's toolkit paints them on GTK: the
// same paths, pen offsets, caps, joins, fill rules and text layouts, so that a picture made
// without a display has the canvas's pixels.
#ifndef KESTREL_CAIROPAINTER_H
#define KESTREL_CAIROPAINTER_H

#include "scene/ScenePainter.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

class CairoPainter : public ScenePainter
{
public:
    explicit CairoPainter(cairo_t* cr) : m_cr(cr) {}
    ~CairoPainter() override;
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;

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
    void StrokeWithPen(double width, const Rgb8& colour);

    cairo_t* m_cr;
    PangoLayout* m_layout = nullptr; ///< every text's, made at the first
    Rgb8 m_outline{};
    Rgb8 m_fill{};
    Rgb8 m_linkPen{};
};

#endif
