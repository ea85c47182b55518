// kestrel-cli render: draws a project's whole tree as a PNG or SVG picture, without a display.
#ifndef KESTREL_RENDERCOMMAND_H
#define KESTREL_RENDERCOMMAND_H

#include <string>

/// Draws `project` ("-": standard input) to `output` ("-": standard output) in `format` ("svg"
/// or "png"; empty: from the output's name). Returns the exit status.
int RenderCommand(const std::string& project, const std::string& output, std::string format,
                  bool verbose);

#endif
