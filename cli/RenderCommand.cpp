#include "RenderCommand.h"

#include "CliCommands.h"
#include "CliProject.h"
#include "CliReport.h"
#include "files/AtomicFile.h"
#include "model/Node.h"
#include "render/PangoText.h"
#include "render/TreePicture.h"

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
        const bool painted = format == "png" ? WriteTreePng(picture, std::cout, error)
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
        written = format == "png" ? WriteTreePng(picture, file.Stream(), error)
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
