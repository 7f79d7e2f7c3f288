// Reading the screen font file that the build writes (see font.h); the file is checked for its
// exact size, since a short or long file means a broken build or a wrong path, never a font.
#include "platform/host/font.h"

#include <vector>

#include "platform/user_files.h"

namespace zeb {

bool loadFont(const std::string& path, Font& font, std::string& error)
{
    constexpr size_t fileBytes = 256 * glyphRows;
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!readRegularFile(path, fileBytes, bytes, reason)) {
        error = "cannot read the screen font " + reason +
            " (the build writes it into the data folder; rebuild, or check the data folder)";
        return false;
    }
    if (bytes.size() != fileBytes) {
        error = "the screen font " + path + " is damaged: " + std::to_string(bytes.size()) +
            " bytes instead of " + std::to_string(fileBytes);
        return false;
    }
    for (size_t code = 0; code < 256; ++code)
        for (size_t row = 0; row < glyphRows; ++row) font.glyphs[code][row] = bytes[code * glyphRows + row];
    return true;
}

} // namespace zeb
