// Build-time font generator: writes ZEBFONT.BIN, the 256 code page 437 glyphs of the screen
// (16 rows of 8 bits each, row 0 first, bit 7 the leftmost pixel; 4096 bytes in all).
// It relies on the VGA-style console fonts that Debian's console-setup-linux package installs
// (PC Screen Font files, optionally gzip-compressed, with a Unicode table) and on GNU Unifont's
// unifont.hex (Debian package unifont) for the few glyphs those fonts lack. Glyphs are chosen by
// Unicode code point; nothing of the fonts is kept in the source tree.
//
// Usage: zeb_fontgen OUTPUT --unifont UNIFONT.HEX FONT.psf[.gz]...
// The fonts are searched in the order given; Unifont comes last.

#include "platform/cp437.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Glyph = std::array<uint8_t, 16>;

// One console font: its glyphs and, per Unicode code point, the glyph's index and the code
// points listed before it for the same glyph (the first one listed is what the glyph is drawn
// for; later ones are stand-ins, like the double box lines a single-line font maps onto its
// single lines).
struct ConsoleFont {
    std::string path;
    std::vector<Glyph> glyphs;
    std::vector<std::vector<char32_t>> codePointsOfGlyph;
    std::map<char32_t, size_t> glyphOfCodePoint;
};

const char* const consolePackage = "console-setup-linux";
const char* const unifontPackage = "unifont";

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    // gzread reads plain files unchanged, so one reader serves .psf and .psf.gz.
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.clear();
    std::array<uint8_t, 65536> buffer{};
    int count = 0;
    while ((count = gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
    bool ok = count == 0;
    gzclose(file);
    return ok;
}

uint32_t littleEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
        (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// Decodes one UTF-8 sequence of a PSF2 Unicode table; returns false on a malformed one.
bool decodeTableUtf8(const std::vector<uint8_t>& bytes, size_t& at, size_t end, char32_t& out)
{
    uint8_t lead = bytes[at];
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > end) return false;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((bytes[at + i] & 0xC0) != 0x80) return false;
        value = (value << 6) | (bytes[at + i] & 0x3F);
    }
    at += length;
    out = value;
    return true;
}

void addMapping(ConsoleFont& font, size_t glyph, char32_t codePoint)
{
    font.codePointsOfGlyph[glyph].push_back(codePoint);
    font.glyphOfCodePoint.emplace(codePoint, glyph); // the first glyph listed for it wins
}

// Reads a PSF1 or PSF2 font of 8x16 glyphs with a Unicode table.
bool readConsoleFont(const std::string& path, ConsoleFont& font, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    font.path = path;
    size_t count = 0;
    size_t glyphBytes = 0;
    size_t height = 0;
    size_t width = 8;
    size_t glyphsAt = 0;
    bool hasTable = false;
    bool psf2 = false;
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        count = (bytes[2] & 1) ? 512 : 256;
        hasTable = (bytes[2] & 6) != 0;
        height = glyphBytes = bytes[3];
        glyphsAt = 4;
    } else if (bytes.size() >= 32 && littleEndian32(bytes, 0) == 0x864AB572u) {
        psf2 = true;
        glyphsAt = littleEndian32(bytes, 8);
        hasTable = (littleEndian32(bytes, 12) & 1) != 0;
        count = littleEndian32(bytes, 16);
        glyphBytes = littleEndian32(bytes, 20);
        height = littleEndian32(bytes, 24);
        width = littleEndian32(bytes, 28);
    } else {
        error = path + " is not a PC Screen Font";
        return false;
    }
    if (width != 8 || height != 16 || glyphBytes != 16) {
        error = path + " does not hold 8x16 glyphs";
        return false;
    }
    if (!hasTable) {
        error = path + " has no Unicode table";
        return false;
    }
    size_t tableAt = glyphsAt + count * glyphBytes;
    if (count == 0 || count > 4096 || tableAt > bytes.size()) {
        error = path + " is truncated";
        return false;
    }
    font.glyphs.assign(count, Glyph{});
    for (size_t g = 0; g < count; ++g)
        for (size_t row = 0; row < 16; ++row) font.glyphs[g][row] = bytes[glyphsAt + g * 16 + row];
    font.codePointsOfGlyph.assign(count, {});

    // Each glyph's entry lists single code points, then optional sequences (combining forms,
    // not used here), and ends with a terminator.
    size_t at = tableAt;
    for (size_t g = 0; g < count; ++g) {
        bool inSequence = false;
        for (;;) {
            if (psf2) {
                if (at >= bytes.size()) break;
                uint8_t byte = bytes[at];
                if (byte == 0xFF) {
                    ++at;
                    break;
                }
                if (byte == 0xFE) {
                    inSequence = true;
                    ++at;
                    continue;
                }
                char32_t codePoint = 0;
                if (!decodeTableUtf8(bytes, at, bytes.size(), codePoint)) {
                    error = path + " has a malformed Unicode table";
                    return false;
                }
                if (!inSequence) addMapping(font, g, codePoint);
            } else {
                if (at + 2 > bytes.size()) break;
                char32_t value = bytes[at] | (bytes[at + 1] << 8);
                at += 2;
                if (value == 0xFFFF) break;
                if (value == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
                if (!inSequence) addMapping(font, g, value);
            }
        }
    }
    return true;
}

// Reads the 8-pixel-wide glyphs of unifont.hex ("XXXX:32 hex digits" per line); wide
// (16-pixel) glyphs cannot fill a cell and are left out.
bool readUnifont(const std::string& path, std::map<char32_t, Glyph>& glyphs, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || line.size() - colon - 1 < 32) continue;
        std::string hex = line.substr(colon + 1);
        while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
        if (hex.size() != 32) continue;
        Glyph glyph{};
        try {
            char32_t codePoint = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
            for (size_t row = 0; row < 16; ++row)
                glyph[row] = static_cast<uint8_t>(std::stoul(hex.substr(row * 2, 2), nullptr, 16));
            glyphs.emplace(codePoint, glyph);
        } catch (const std::exception&) {
            error = path + " has a malformed line: " + line;
            return false;
        }
    }
    if (glyphs.empty()) {
        error = path + " holds no 8x16 glyphs";
        return false;
    }
    return true;
}

// The glyph a font draws for codePoint, unless the font only borrows another CP437
// character's glyph for it (then that glyph is listed first for the other character).
std::optional<Glyph> ownGlyph(
    const ConsoleFont& font, char32_t codePoint, const std::set<char32_t>& cp437CodePoints)
{
    auto found = font.glyphOfCodePoint.find(codePoint);
    if (found == font.glyphOfCodePoint.end()) return std::nullopt;
    for (char32_t listed : font.codePointsOfGlyph[found->second]) {
        if (listed == codePoint) break;
        if (cp437CodePoints.count(listed) != 0) return std::nullopt;
    }
    return font.glyphs[found->second];
}

// The VGA-style console fonts draw the two pointers 0x10 and 0x11 only under the triangle code
// points that console mapping tables also use for these codes.
char32_t alternativeCodePoint(int code)
{
    switch (code) {
    case 0x10: return U'\u25B6'; // black right-pointing triangle
    case 0x11: return U'\u25C0'; // black left-pointing triangle
    default: return 0;
    }
}

bool isBlankCode(int code)
{
    return code == 0x00 || code == 0x20 || code == 0xFF;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outputPath;
    std::string unifontPath;
    std::vector<std::string> fontPaths;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--unifont" && i + 1 < argc)
            unifontPath = argv[++i];
        else if (outputPath.empty())
            outputPath = argument;
        else
            fontPaths.push_back(argument);
    }
    if (outputPath.empty() || unifontPath.empty() || fontPaths.empty()) {
        std::fprintf(stderr, "usage: zeb_fontgen OUTPUT --unifont UNIFONT.HEX FONT.psf[.gz]...\n");
        return 2;
    }

    std::vector<ConsoleFont> fonts(fontPaths.size());
    std::string error;
    for (size_t i = 0; i < fontPaths.size(); ++i) {
        if (!readConsoleFont(fontPaths[i], fonts[i], error)) {
            std::fprintf(stderr,
                "zeb_fontgen: %s\nThe screen font is built from the console fonts of the "
                "Debian package %s (install it with: apt-get install %s).\n",
                error.c_str(), consolePackage, consolePackage);
            return 1;
        }
    }
    std::map<char32_t, Glyph> unifont;
    if (!readUnifont(unifontPath, unifont, error)) {
        std::fprintf(stderr,
            "zeb_fontgen: %s\nThe glyphs missing from the console fonts come from GNU "
            "Unifont, Debian package %s (install it with: apt-get install %s).\n",
            error.c_str(), unifontPackage, unifontPackage);
        return 1;
    }

    std::set<char32_t> cp437CodePoints;
    for (int code = 0; code < 256; ++code)
        if (!isBlankCode(code)) cp437CodePoints.insert(zeb::cp437ToUnicode(static_cast<uint8_t>(code)));

    std::array<Glyph, 256> result{};
    std::vector<std::string> problems;
    for (int code = 0; code < 256; ++code) {
        if (isBlankCode(code)) continue; // NUL, space and no-break space are blank cells
        char32_t codePoint = zeb::cp437ToUnicode(static_cast<uint8_t>(code));
        std::optional<Glyph> glyph;
        for (const ConsoleFont& font : fonts)
            if (!glyph) glyph = ownGlyph(font, codePoint, cp437CodePoints);
        if (char32_t alternative = alternativeCodePoint(code); !glyph && alternative != 0)
            for (const ConsoleFont& font : fonts)
                if (!glyph) glyph = ownGlyph(font, alternative, cp437CodePoints);
        if (auto found = unifont.find(codePoint); !glyph && found != unifont.end()) glyph = found->second;
        char name[64];
        std::snprintf(name, sizeof name, "code 0x%02X (U+%04X)", code, static_cast<unsigned>(codePoint));
        if (!glyph || *glyph == Glyph{})
            problems.push_back(std::string(name) + " has no glyph in the fonts given");
        else
            result[code] = *glyph;
    }
    // Each code must look different from every other, or the screen could not tell them apart.
    std::map<Glyph, int> firstCodeOfGlyph;
    for (int code = 0; code < 256; ++code) {
        if (isBlankCode(code) || result[code] == Glyph{}) continue;
        auto [at, inserted] = firstCodeOfGlyph.emplace(result[code], code);
        if (!inserted) {
            char text[96];
            std::snprintf(text, sizeof text, "codes 0x%02X and 0x%02X got the same glyph", at->second, code);
            problems.push_back(text);
        }
    }
    if (!problems.empty()) {
        for (const std::string& problem : problems)
            std::fprintf(stderr, "zeb_fontgen: %s\n", problem.c_str());
        std::fprintf(stderr, "zeb_fontgen: the fonts of the Debian packages %s and %s are needed.\n",
            consolePackage, unifontPackage);
        return 1;
    }

    std::string temporaryPath = outputPath + ".tmp";
    std::FILE* out = std::fopen(temporaryPath.c_str(), "wb");
    bool written = out != nullptr;
    for (int code = 0; written && code < 256; ++code)
        written = std::fwrite(result[code].data(), 1, 16, out) == 16;
    if (out != nullptr && std::fclose(out) != 0) written = false;
    if (!written || std::rename(temporaryPath.c_str(), outputPath.c_str()) != 0) {
        std::remove(temporaryPath.c_str());
        std::fprintf(stderr, "zeb_fontgen: cannot write %s\n", outputPath.c_str());
        return 1;
    }
    return 0;
}
