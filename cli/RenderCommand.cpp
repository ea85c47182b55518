#include "RenderCommand.h"

#include "CliCommands.h"
#include "files/AtomicFile.h"
#include "files/FileCommands.h"
#include "files/ProjectReader.h"
#include "model/Node.h"
#include "render/CairoPainter.h"
#include "render/PangoText.h"
#include "render/SvgPainter.h"
#include "render/TreePicture.h"

#include <cairo.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>

namespace
{
const char kStandardStream[] = "-";
/// Cairo's image surfaces hold at most this many pixels a side.
constexpr std::int64_t kMaxPngSide = 32767;

void Report(const std::string& file, const std::string& message)
{
    std::string line = file + ": " + message + "\n";
    std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
    std::cerr.flush();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Standard input, read up to the size a project file may have.
bool ReadStandardInput(std::string& text, std::string& error)
{
    char buffer[1 << 16];
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0)
    {
        text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
        if (text.size() > kMaxProjectFileBytes)
        {
            error = "the project is larger than " + std::to_string(kMaxProjectFileBytes >> 20) +
                    " MiB";
            return false;
        }
    }
    if (std::cin.bad())
    {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool Open(const std::string& project, NodeGraph& graph)
{
    ProjectLoadResult result;
    std::string name = FileNameOf(project);
    if (project == kStandardStream)
    {
        name = "<stdin>";
        std::string text;
        std::string error;
        if (!ReadStandardInput(text, error))
        {
            Report(name, error);
            return false;
        }
        result = LoadProjectText(text, graph);
    }
    else
        result = OpenProjectFile(project, graph);
    if (!result.ok)
        Report(project == kStandardStream ? name : project, OpenFailedMessage(name, result.error));
    return result.ok;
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
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(picture.Width()),
                                   static_cast<int>(picture.Height()));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    CairoPainter painter(cr);
    picture.Paint(painter);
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

void WriteSvg(const TreePicture& picture, PangoTextMeasurer& measurer, std::ostream& out)
{
    SvgPainter painter(out, picture.Width(), picture.Height(), measurer.Baseline(),
                       measurer.MeasureWhole("X").height);
    picture.Paint(painter);
    painter.Finish();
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
        {
            std::cerr << "kestrel-cli: render needs --format svg or png for '" << output
                      << "'\nTry 'kestrel-cli --help' for more information.\n";
            return kCliUsage;
        }
    }
    if (format != "svg" && format != "png")
    {
        std::cerr << "kestrel-cli: unknown picture format '" << format
                  << "' (svg or png)\nTry 'kestrel-cli --help' for more information.\n";
        return kCliUsage;
    }

    NodeGraph graph;
    if (!Open(project, graph))
        return kCliFailure;
    PangoTextMeasurer measurer;
    const TreePicture picture(graph, measurer);
    const std::string source = project == kStandardStream ? "<stdin>" : project;
    if (format == "png" && (picture.Width() > kMaxPngSide || picture.Height() > kMaxPngSide))
    {
        Report(source, "the picture would be " + std::to_string(picture.Width()) + " x " +
                           std::to_string(picture.Height()) +
                           " pixels, more than PNG output allows (" +
                           std::to_string(kMaxPngSide) + " a side); render it as SVG instead");
        return kCliFailure;
    }

    const bool toStandardOutput = output == kStandardStream;
    std::string error;
    bool written = false;
    if (toStandardOutput)
    {
        errno = 0;
        if (format == "png")
            written = WritePng(picture, std::cout, error);
        else
            WriteSvg(picture, measurer, std::cout);
        std::cout.flush();
        written = format == "png" ? written && std::cout.good() : std::cout.good();
        if (!written && error.empty())
            error = errno != 0 ? std::strerror(errno) : "writing failed";
    }
    else
    {
        AtomicFileWriter file(output);
        if (!file.IsOpen())
            error = file.Error();
        else
        {
            if (format == "png")
                written = WritePng(picture, file.Stream(), error);
            else
            {
                WriteSvg(picture, measurer, file.Stream());
                written = true;
            }
            if (written && !file.Commit())
            {
                written = false;
                error = file.Error();
            }
        }
    }
    const std::string target = toStandardOutput ? "standard output" : output;
    if (!written)
    {
        Report(toStandardOutput ? kStandardStream : output,
               "the picture could not be written to " + target + ": " + error);
        return kCliFailure;
    }
    if (verbose)
        Report(source, "drawn to " + target);
    return kCliSuccess;
}
