// kestrel-cli render: draws a project's whole tree as a PNG or SVG picture, without a display.
#ifndef KESTREL_RENDERCOMMAND_H
#define KESTREL_RENDERCOMMAND_H

#include <cstdint>
#include <iosfwd>
#include <string>

class ScenePainter;

/// Draws `project` ("-": standard input) to `output` ("-": standard output) in `format` ("svg"
/// or "png"; empty: from the output's name). Returns the exit status.
int RenderCommand(const std::string& project, const std::string& output, std::string format,
                  bool verbose);

/// A picture render draws: its size, its painting from (0, 0) into pixels (which may leave out
/// what cannot be seen), and its SVG document.
class CliPicture
{
public:
    virtual std::int64_t Width() const = 0;
    virtual std::int64_t Height() const = 0;
    virtual void Paint(ScenePainter& painter) const = 0;
    virtual void WriteSvg(std::ostream& out) const = 0;

protected:
    ~CliPicture() = default;
};

/// The picture format of `output` given `format` ("svg", "png" or empty: from the name); empty,
/// with the usage error reported, when there is none.
std::string PictureFormat(const std::string& output, const std::string& format);

/// Writes `picture` to `output` ("-": standard output) as `format`, which PictureFormat gave;
/// `source` names what it was drawn from. Returns the exit status.
int WritePicture(const CliPicture& picture, const std::string& source, const std::string& output,
                 const std::string& format, bool verbose);

#endif
