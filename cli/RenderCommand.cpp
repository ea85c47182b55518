/*
 * Draws a project in two stages: RenderCommand settles the format, loads the project and wraps its
 * graph as a CliPicture, and WritePicture sends any such picture to standard output or to a file
 * that is replaced on commit. WritePicture knows only the interface, so size limits, error reports
 * and exit statuses do not depend on what is drawn.
 */
#include "RenderCommand.h"

#include "CliCommands.h"
#include "CliProject.h"
#include "CliReport.h"
#include "files/AtomicFile.h"
#include "model/Node.h"
#include "render/PangoText.h"
#include "render/PngWriter.h"
#include "render/TreePicture.h"

#include <iostream>

namespace
{
const char kStandardStream[] = "-";
/// Cairo's image surfaces hold at most this many pixels a side.
constexpr std::int64_t kMaxPngSide = 32767;

// The length test must come first: for "a" and ".svg" the offset 1 - 4 would wrap to a huge
// unsigned value, and compare would throw.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Takes every format but "png" as SVG, so the name must have been through PictureFormat. The SVG
// branch returns true without looking at the stream, which leaves a failed write for the caller's
// finishing step to find.
bool Write(const CliPicture& picture, const std::string& format, std::ostream& out,
           std::string& error)
{
    if (format == "png")
        return WritePng(
            picture.Width(), picture.Height(), [&picture](ScenePainter& painter)
            { picture.Paint(painter); }, out, error);
    picture.WriteSvg(out);
    return true;
}

/// The tree of one project.
class WholeTree final : public CliPicture
{
public:
    // Keeps a reference to the measurer, which WriteSvg uses again, so the measurer must outlive
    // this object.
    WholeTree(NodeGraph& graph, PangoTextMeasurer& measurer)
        : m_measurer(measurer), m_picture(graph, measurer)
    {
    }
    WholeTree(const WholeTree&) = delete;
    WholeTree& operator=(const WholeTree&) = delete;

    std::int64_t Width() const override { return m_picture.Width(); }
    std::int64_t Height() const override { return m_picture.Height(); }
    void Paint(ScenePainter& painter) const override
    {
        m_picture.Paint(painter, TreePicture::Unseen::kLeftOut);
    }
    void WriteSvg(std::ostream& out) const override { WriteTreeSvg(m_picture, m_measurer, out); }

private:
    PangoTextMeasurer& m_measurer;
    TreePicture m_picture;
};
} // namespace

// A given format wins over the name: "a.png" with "svg" is written as SVG. Endings are matched by
// case, so "a.PNG" needs an explicit format, and so does "-".
std::string PictureFormat(const std::string& output, const std::string& format)
{
    if (format.empty())
    {
        if (EndsWith(output, ".svg"))
            return "svg";
        if (EndsWith(output, ".png"))
            return "png";
        UsageError("render needs --format svg or png for '" + output + "'");
        return {};
    }
    if (format != "svg" && format != "png")
    {
        UsageError("unknown picture format '" + format + "' (svg or png)");
        return {};
    }
    return format;
}

int WritePicture(const CliPicture& picture, const std::string& source, const std::string& output,
                 const std::string& format, bool verbose)
{
    // Checked before any output is opened. A side of 32767 passes and 32768 is refused; SVG has no
    // such limit here.
    if (format == "png" && (picture.Width() > kMaxPngSide || picture.Height() > kMaxPngSide))
    {
        ReportFileError(source, "the picture would be " + std::to_string(picture.Width()) + " x " +
                                    std::to_string(picture.Height()) +
                                    " pixels, more than PNG output allows (" +
                                    std::to_string(kMaxPngSide) +
                                    " a side); render it as SVG instead");
        return kCliFailure;
    }

    if (output == kStandardStream)
    {
        std::string error;
        const bool painted = Write(picture, format, std::cout, error);
        // Runs even when the drawing failed, and its failure returns first, so the drawing error
        // is reported only if the stream itself finished well.
        if (!FinishStandardOutput())
            return kCliFailure;
        if (!painted)
        {
            ReportProgramError("cannot draw the picture: " + error);
            return kCliFailure;
        }
        if (verbose)
            ReportDone(source, "drawn to standard output");
        return kCliSuccess;
    }
    AtomicFileWriter file(output);
    std::string error;
    bool written = false;
    if (!file.IsOpen())
        error = file.Error();
    else
    {
        written = Write(picture, format, file.Stream(), error);
        // Commit is reached only after a complete drawing, so a picture that failed halfway does
        // not replace the output.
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
        ReportDone(source, "drawn to " + output);
    return kCliSuccess;
}

int RenderCommand(const std::string& project, const std::string& output, std::string format,
                  bool verbose)
{
    // Settled before the project is loaded, so a usage error is reported without reading any
    // input.
    format = PictureFormat(output, format);
    if (format.empty())
        return kCliUsage;
    CliProject source(project);
    if (!source.Load())
        return kCliFailure;
    // Declared before the picture that refers to it, and so destroyed after it.
    PangoTextMeasurer measurer;
    const WholeTree picture(source.Graph(), measurer);
    return WritePicture(picture, source.Name(), output, format, verbose);
}
