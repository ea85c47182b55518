// A picture painted through cairo into an image surface in memory and written as PNG, with no
// display.
#ifndef KESTREL_PNGWRITER_H
#define KESTREL_PNGWRITER_H

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

class ScenePainter;

/// Paints a `width` x `height` picture on white through `paint` and writes it to `out` as PNG;
/// false (with `error`) when cairo fails.
bool WritePng(std::int64_t width, std::int64_t height,
              const std::function<void(ScenePainter&)>& paint, std::ostream& out,
              std::string& error);

#endif
