/*
 * Paints into an image surface in memory, then has cairo encode it and push the bytes through a
 * callback into a std::ostream. A surface that could not be made takes the drawing calls without
 * effect, and its error is read once, before encoding.
 */
#include "render/PngWriter.h"

#include "render/CairoPainter.h"

#include <cairo.h>

namespace
{
cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::ostream*>(closure);
    out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    return *out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}
} // namespace

bool WritePng(std::int64_t width, std::int64_t height,
              const std::function<void(ScenePainter&)>& paint, std::ostream& out,
              std::string& error)
{
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        // The inner scope ends the painter, and with it the text layout, before the context is
        // destroyed.
        CairoPainter painter(cr);
        paint(painter);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_write_to_png_stream(surface, WriteToStream, &out);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        error = cairo_status_to_string(status);
    return status == CAIRO_STATUS_SUCCESS;
}
