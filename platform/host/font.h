// The screen font: the 256 code page 437 glyphs, 8 pixels wide and 16 rows high, as written by
// the build (platform/host/fontgen) into the data folder as ZEBFONT.BIN. The renderer draws
// from it; the ninth pixel column of a cell is the renderer's business, not the font's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zeb {

constexpr int glyphRows = 16;
constexpr const char* fontFileName = "ZEBFONT.BIN";

// glyphs[code][row]: bit 7 is the leftmost pixel.
struct Font {
    std::array<std::array<uint8_t, glyphRows>, 256> glyphs{};
};

// Reads a font file of exactly 256 x 16 bytes. On failure leaves `font` as it was and says why.
bool loadFont(const std::string& path, Font& font, std::string& error);

} // namespace zeb
