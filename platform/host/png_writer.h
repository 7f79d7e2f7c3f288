// Writing a rendered screen (render.h's Image) as a PNG file: 8-bit RGB, no interlacing, through
// libpng. Used by the `png` screenshot command of scripts and by the window's screenshots.
#pragma once

#include "platform/host/render.h"

#include <string>

namespace zeb {

// A script's png FILE replaces the file it names; a picture the program names itself in the
// user's pictures folder is a new file, never an existing file or a link planted there.
enum class PngTarget { replace, newFile };

// Writes the image to `path`. On failure says why and leaves no partial file.
bool writePng(
    const Image& image, const std::string& path, std::string& error, PngTarget target = PngTarget::replace);
// The same with the pixels' top byte as their opacity (0xAARRGGBB), replacing the file: the icon.
bool writePngWithAlpha(const Image& image, const std::string& path, std::string& error);

} // namespace zeb
