#include "canvas/KeptLayers.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <cairo.h>

#include <cmath>
#include <utility>

namespace
{
cairo_t* CairoOf(wxDC& dc)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    return gc != nullptr ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
}

/// A graphics context made from a bare Cairo context does not know its size, so its DC would
/// report none and the painters, which leave out what lies outside the DC's area, would draw
/// nothing. The size is a protected member every context sets in its constructor.
struct GraphicsContextSize : wxGraphicsContext
{
    static void Set(wxGraphicsContext& gc, const wxSize& size)
    {
        gc.*(&GraphicsContextSize::m_width) = size.x;
        gc.*(&GraphicsContextSize::m_height) = size.y;
    }
};

/// Copies all of `source`, moved by `offset`, onto `target`.
void CopyOnto(cairo_t* target, cairo_surface_t* source, const wxPoint& offset, const wxSize& size)
{
    cairo_save(target);
    cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(target, source, offset.x, offset.y);
    cairo_rectangle(target, 0, 0, size.x, size.y);
    cairo_fill(target);
    cairo_restore(target);
}
} // namespace

KeptLayers::KeptLayers() : m_fontOptions(cairo_font_options_create()) {}

KeptLayers::~KeptLayers()
{
    Release();
    cairo_font_options_destroy(m_fontOptions);
}

void KeptLayers::Release()
{
    if (m_picture != nullptr)
        cairo_surface_destroy(m_picture);
    if (m_spare != nullptr)
        cairo_surface_destroy(m_spare);
    m_picture = m_spare = nullptr;
    m_size = wxSize(0, 0);
    m_surfaceType = -1;
}

bool KeptLayers::Fit(wxDC& target, const wxSize& size, bool& usable)
{
    cairo_t* cr = CairoOf(target);
    usable = cr != nullptr;
    if (!usable)
        return false;
    cairo_surface_t* surface = cairo_get_target(cr);
    const int type = static_cast<int>(cairo_surface_get_type(surface));
    cairo_font_options_t* now = cairo_font_options_create();
    cairo_get_font_options(cr, now);
    const bool sameOptions = cairo_font_options_equal(now, m_fontOptions) != 0;
    // A window on a high-resolution screen has more device pixels than logical ones.
    double scaleX = 1;
    double scaleY = 1;
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    const bool sameScale = scaleX == m_scaleX && scaleY == m_scaleY;
    if (m_picture != nullptr && size == m_size && type == m_surfaceType && sameOptions && sameScale)
    {
        cairo_font_options_destroy(now);
        return false;
    }
    Release();
    cairo_font_options_destroy(m_fontOptions);
    m_fontOptions = now;
    // In the program's memory, drawn by pixman here: a layer made like a window's surface
    // would be an X pixmap, and then the X server would rasterise every shape of the picture.
    // Only the finished picture goes to the window, in one copy.
    const auto pixels = [](int logical, double scale)
    { return static_cast<int>(std::ceil(logical * scale)); };
    for (cairo_surface_t** layer : {&m_picture, &m_spare})
    {
        *layer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels(size.x, scaleX),
                                            pixels(size.y, scaleY));
        cairo_surface_set_device_scale(*layer, scaleX, scaleY);
    }
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_size = size;
    m_surfaceType = type;
    return true;
}

std::unique_ptr<wxGCDC> KeptLayers::Draw(const wxRect& area)
{
    cairo_t* cr = cairo_create(m_picture);
    cairo_set_font_options(cr, m_fontOptions);
    wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
    // The graphics context holds its own reference to the Cairo context.
    cairo_destroy(cr);
    // As the toolkit's own DCs: odd-width lines on pixel centres.
    gc->EnableOffset(true);
    GraphicsContextSize::Set(*gc, m_size);
    auto dc = std::make_unique<wxGCDC>(gc);
    dc->SetClippingRegion(area);
    return dc;
}

void KeptLayers::Shift(const wxPoint& offset)
{
    cairo_t* cr = cairo_create(m_spare);
    CopyOnto(cr, m_picture, offset, m_size);
    cairo_destroy(cr);
    std::swap(m_picture, m_spare);
}

void KeptLayers::Composite(wxDC& target)
{
    if (cairo_t* cr = CairoOf(target))
        CopyOnto(cr, m_picture, wxPoint(0, 0), m_size);
}
