// Writing a rendered screen (render.h's Image) as a PNG file: 8-bit RGB, no interlacing, through
// libpng. Used by the `png` screenshot command of scripts and by the window's screenshots.
#pragma once

#include "platform/host/render.h"

#include <string>

namespace zeb {

// Writes the image to `path` (created or replaced). On failure says why and leaves no partial file.
bool writePng(const Image& image, const std::string& path, std::string& error);

} // namespace zeb
