#include "RenderCommand.h"

#include "CliCommands.h"
#include "CliProject.h"
#include "CliReport.h"
#include "files/AtomicFile.h"
#include "model/Node.h"
#include "render/CairoPainter.h"
#include "render/PangoText.h"
#include "render/TreePicture.h"

#include <cairo.h>

#include <iostream>

namespace
{
const char kStandardStream[] = "-";
/// Cairo's image surfaces hold at most this many pixels a side.
constexpr std::int64_t kMaxPngSide = 32767;

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::ostream*>(closure);
    out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    return *out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

/// Paints the picture as PNG into `out`; false (with `error`) when cairo fails.
bool WritePng(const TreePicture& picture, std::ostream& out, std::string& error)
{
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(picture.Width()), static_cast<int>(picture.Height()));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    CairoPainter painter(cr);
    picture.Paint(painter, TreePicture::Unseen::kLeftOut);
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
} // namespace

int RenderCommand(const std::string& project, const std::string& output, std::string format,
                  bool verbose)
{
    if (format.empty())
    {
        if (EndsWith(output, ".svg"))
            format = "svg";
        else if (EndsWith(output, ".png"))
            format = "png";
        else
            return UsageError("render needs --format svg or png for '" + output + "'");
    }
    if (format != "svg" && format != "png")
        return UsageError("unknown picture format '" + format + "' (svg or png)");

    CliProject source(project);
    if (!source.Load())
        return kCliFailure;
    PangoTextMeasurer measurer;
    const TreePicture picture(source.Graph(), measurer);
    if (format == "png" && (picture.Width() > kMaxPngSide || picture.Height() > kMaxPngSide))
    {
        ReportFileError(source.Name(), "the picture would be " + std::to_string(picture.Width()) +
                                           " x " + std::to_string(picture.Height()) +
                                           " pixels, more than PNG output allows (" +
                                           std::to_string(kMaxPngSide) +
                                           " a side); render it as SVG instead");
        return kCliFailure;
    }

    if (output == kStandardStream)
    {
        std::string error;
        const bool painted = format == "png" ? WritePng(picture, std::cout, error)
                                             : (WriteTreeSvg(picture, measurer, std::cout), true);
        if (!FinishStandardOutput())
            return kCliFailure;
        if (!painted)
        {
            ReportProgramError("cannot draw the picture: " + error);
            return kCliFailure;
        }
        if (verbose)
            ReportDone(source.Name(), "drawn to standard output");
        return kCliSuccess;
    }
    AtomicFileWriter file(output);
    std::string error;
    bool written = false;
    if (!file.IsOpen())
        error = file.Error();
    else
    {
        written = format == "png" ? WritePng(picture, file.Stream(), error)
                                  : (WriteTreeSvg(picture, measurer, file.Stream()), true);
        if (written && !file.Commit())
        {
            written = false;
            error = file.Error();
        }
    }
    if (!written)
    {
        ReportFileError(output, "cannot write the picture: " + error);
        return kCliFailure;
    }
    if (verbose)
        ReportDone(source.Name(), "drawn to " + output);
    return kCliSuccess;
}
