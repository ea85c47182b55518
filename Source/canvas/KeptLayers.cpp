#include "canvas/KeptLayers.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <cairo.h>

#include <utility>

namespace
{
cairo_t* CairoOf(wxDC& dc)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    return gc != nullptr ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
}

/// Copies all of `source`, moved by `offset`, onto `target`.
bool CopyOnto(cairo_t* target, const wxBitmap& source, const wxPoint& offset, const wxSize& size)
{
    if (target == nullptr)
        return false;
    cairo_save(target);
    cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
    source.SetSourceSurface(target, offset.x, offset.y);
    cairo_rectangle(target, 0, 0, size.x, size.y);
    cairo_fill(target);
    cairo_restore(target);
    return true;
}
} // namespace

bool KeptLayers::Fit(const wxSize& size)
{
    if (size == m_size && m_picture.IsOk())
        return false;
    m_size = size;
    m_picture = wxBitmap(size.x, size.y, 24);
    m_spare = wxBitmap(size.x, size.y, 24);
    return true;
}

void KeptLayers::Shift(const wxPoint& offset)
{
    {
        wxMemoryDC dc(m_spare);
        CopyOnto(CairoOf(dc), m_picture, offset, m_size);
    }
    std::swap(m_picture, m_spare);
}

bool KeptLayers::Composite(wxDC& target)
{
    return CopyOnto(CairoOf(target), m_picture, wxPoint(0, 0), m_size);
}
