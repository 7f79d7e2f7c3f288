// The terminal host's screen encoder (see terminal_output.h). The attribute rules follow the
// renderer's; the sequences are the common ANSI/DEC ones that xterm-like terminals, tmux and the
// Linux console share, with 24-bit colour, OSC 4, DECSCUSR and mode 2026 used only when the
// host has found the terminal to take them.
#include "platform/host/terminal_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"

namespace zeb {

namespace {

constexpr uint32_t black = 0x000000;

std::string csi(std::string_view body)
{
    return "\x1b[" + std::string(body);
}

std::string cursorTo(int row, int column)
{
    return csi(std::to_string(row) + ";" + std::to_string(column) + "H");
}

// Symbols that some terminals draw two columns wide (the emoji-capable ones among the
// miscellaneous symbols and dingbats: ☺ ☻ ♥ ♦ ♣ ♠ ♪ ♫ ☼ ...). After one of them the cursor
// position is no longer taken for granted, so one wide rendering cannot shift a whole row.
bool mayDrawWide(char32_t glyph)
{
    return glyph >= 0x2600 && glyph <= 0x27BF;
}

TerminalCell colourCell(uint8_t attribute, bool blinkEnabled, bool blinkShown)
{
    const bool bit7 = (attribute & 0x80) != 0;
    TerminalCell cell;
    cell.ink = colourPalette[attribute & 0x0F];
    // With blinking disabled, bit 7 is the background's intensity bit.
    cell.paper = colourPalette[((attribute >> 4) & 0x07) | (bit7 && !blinkEnabled ? 8 : 0)];
    if (bit7 && blinkEnabled && !blinkShown) cell.glyph = 0; // 0: blank, see below
    return cell;
}

// The monochrome adapter's combinations: foreground and background 0 blank, background 7
// with foreground 0 reverse video, anything else normal video, underlined when the
// foreground's low three bits are 001, bright with the intensity bit.
TerminalCell monochromeCell(uint8_t attribute, Phosphor phosphor, bool blinkEnabled, bool blinkShown)
{
    const bool bit7 = (attribute & 0x80) != 0;
    const bool bright = (attribute & 0x08) != 0;
    const uint8_t fields = attribute & 0x77;
    TerminalCell cell;
    cell.paper = black;
    if (fields == 0x00) {
        cell.ink = phosphorColour(phosphor, false);
        cell.glyph = 0;
    } else if (fields == 0x70) {
        cell.ink = black;
        cell.paper = phosphorColour(phosphor, bit7 && !blinkEnabled);
    } else {
        cell.ink = phosphorColour(phosphor, bright);
        cell.underline = (attribute & 0x07) == 0x01;
    }
    if (bit7 && blinkEnabled && !blinkShown) {
        cell.glyph = 0;
        cell.underline = false;
    }
    return cell;
}

uint32_t distanceSquared(uint32_t a, uint32_t b)
{
    const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

uint32_t luminance(uint32_t rgb)
{
    return 299 * ((rgb >> 16) & 0xFF) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF);
}

// ColourMode::none: a cell in the terminal's own colours, reversed where its paper is lighter
// than its ink, bold with the bright ink.
bool reversed(const TerminalCell& cell)
{
    return luminance(cell.paper) > luminance(cell.ink);
}

bool bold(const TerminalCell& cell, const EncoderSettings& settings)
{
    return !reversed(cell) && cell.ink == settings.boldInk;
}

// The SGR that switches from the terminal's colours (`known`: whether we know them) to a cell's.
std::string sgrChange(
    const TerminalCell& from, bool known, const TerminalCell& to, const EncoderSettings& settings)
{
    std::string parameters;
    auto add = [&parameters](const std::string& p) {
        if (!parameters.empty()) parameters += ';';
        parameters += p;
    };
    if (!known) add("0");
    if (known ? from.underline != to.underline : to.underline) add(to.underline ? "4" : "24");
    if (settings.colours == ColourMode::none) {
        if (known ? bold(from, settings) != bold(to, settings) : bold(to, settings))
            add(bold(to, settings) ? "1" : "22");
        if (known ? reversed(from) != reversed(to) : reversed(to)) add(reversed(to) ? "7" : "27");
        return parameters.empty() ? std::string() : csi(parameters + "m");
    }
    if (!known || from.ink != to.ink) add(colourParameters(to.ink, false, settings));
    if (!known || from.paper != to.paper) add(colourParameters(to.paper, true, settings));
    return parameters.empty() ? std::string() : csi(parameters + "m");
}

} // namespace

void putText(TerminalFrame& frame, int row, int& column, std::string_view utf8, uint32_t ink, uint32_t paper)
{
    std::u32string characters;
    decodeUtf8(utf8, characters);
    for (char32_t c : characters) {
        if (column > screenColumns) return;
        TerminalCell& cell = frame.cells[(row - 1) * screenColumns + (column - 1)];
        cell = TerminalCell{c, ink, paper, false};
        ++column;
    }
}

bool characterBlinkShown(uint32_t frameCounter)
{
    return (frameCounter / characterBlinkFrames) % 2 == 0;
}

bool cursorBlinkShown(uint32_t frameCounter)
{
    return (frameCounter / cursorBlinkFrames) % 2 == 0;
}

CursorShape cursorShapeOf(int startLine, int stopLine, bool monochrome)
{
    const int lines = monochrome ? 14 : 8;
    return startLine <= stopLine && startLine > lines / 2 ? CursorShape::underline : CursorShape::block;
}

bool cursorLinesShow(int startLine, int stopLine, bool monochrome)
{
    const int lines = monochrome ? 14 : 8;
    return startLine > stopLine || startLine < lines;
}

TerminalFrame frameOfMachine(const Machine& m, const LookOptions& options, uint32_t frameCounter)
{
    const VideoState& v = m.video;
    const bool blinkShown = characterBlinkShown(frameCounter);
    TerminalFrame frame;
    for (int i = 0; i < screenRows * screenColumns; ++i) {
        const Cell& source = v.cells[i];
        TerminalCell cell = options.monochrome
            ? monochromeCell(source.attribute, options.phosphor, v.blinkEnabled, blinkShown)
            : colourCell(source.attribute, v.blinkEnabled, blinkShown);
        // A glyph of 0 marks a cell drawn blank; every other cell shows its character.
        cell.glyph = cell.glyph == 0 ? U' ' : cp437ToUnicode(source.character);
        frame.cells[i] = cell;
    }
    frame.cursorRow = std::clamp(v.cursorRow, 1, screenRows);
    frame.cursorColumn = std::clamp(v.cursorColumn, 1, screenColumns);
    frame.cursorShape = cursorShapeOf(v.cursorStartLine, v.cursorStopLine, options.monochrome);
    frame.cursorShown = v.cursorVisible && cursorBlinkShown(frameCounter) &&
        cursorLinesShow(v.cursorStartLine, v.cursorStopLine, options.monochrome);
    frame.border = options.monochrome ? black : colourPalette[v.borderColour & 0x0F];
    return frame;
}

std::string encodeFrame(const TerminalFrame& wanted, ShownScreen& shown, const EncoderSettings& settings)
{
    TerminalFrame& old = shown.frame;
    std::string body;
    bool all = !shown.valid || wanted.rows != old.rows || wanted.border != old.border;
    // Where the terminal's cursor is and which colours it writes with, as far as we know.
    int atRow = -1;
    int atColumn = -1;
    bool sgrKnown = shown.valid && shown.sgrKnown;
    TerminalCell sgr = shown.sgr;
    bool cursorWasShown = shown.valid && old.cursorShown;
    if (all) {
        body += csi("?25l");
        cursorWasShown = false;
        TerminalCell fill{U' ', black, wanted.border, false};
        body += sgrChange(sgr, false, fill, settings);
        body += csi("2J");
        sgr = fill;
        sgrKnown = true;
    }
    for (int row = 1; row <= wanted.rows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const int index = (row - 1) * screenColumns + (column - 1);
            const TerminalCell& cell = wanted.cells[index];
            if (!all && cell == old.cells[index]) continue;
            if (cursorWasShown) {
                body += csi("?25l"); // no cursor flickering across the cells being drawn
                cursorWasShown = false;
            }
            if (atRow != row || atColumn != column) {
                body += cursorTo(settings.originRow + row - 1, settings.originColumn + column - 1);
            }
            body += sgrChange(sgr, sgrKnown, cell, settings);
            sgr = cell;
            sgrKnown = true;
            appendUtf8(body, cell.glyph);
            atRow = row;
            atColumn = column + 1;
            if (mayDrawWide(cell.glyph) || column == screenColumns) atRow = -1;
        }
    }
    if (wanted.cursorShown) {
        if (!shown.shapeSent || shown.sentShape != wanted.cursorShape) {
            // Steady shapes: the host blinks the cursor itself, at the display's rate.
            body += csi(wanted.cursorShape == CursorShape::block ? "2 q" : "4 q");
            shown.shapeSent = true;
            shown.sentShape = wanted.cursorShape;
        }
        if (!cursorWasShown || old.cursorRow != wanted.cursorRow || old.cursorColumn != wanted.cursorColumn) {
            body += cursorTo(
                settings.originRow + wanted.cursorRow - 1, settings.originColumn + wanted.cursorColumn - 1);
        }
        if (!cursorWasShown) body += csi("?25h");
    } else if (cursorWasShown) {
        body += csi("?25l");
    }
    old = wanted;
    shown.valid = true;
    shown.sgrKnown = sgrKnown;
    shown.sgr = sgr;
    if (body.empty() || !settings.synchronizedOutput) return body;
    return csi("?2026h") + body + csi("?2026l");
}

std::string colourParameters(uint32_t rgb, bool background, const EncoderSettings& settings)
{
    switch (settings.colours) {
    case ColourMode::direct:
        return std::string(background ? "48;2;" : "38;2;") + std::to_string((rgb >> 16) & 0xFF) + ";" +
            std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF);
    case ColourMode::palette16: {
        const int entry = nearestPaletteEntry(rgb, settings.palette);
        const int base = entry < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
        return std::to_string(base + entry % 8);
    }
    case ColourMode::indexed256:
        return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearestIndexed256(rgb));
    case ColourMode::none: return {};
    }
    return {};
}

int nearestIndexed256(uint32_t rgb)
{
    // The 6x6x6 cube (entries 16..231) and the 24 greys (232..255) of the xterm table.
    constexpr std::array<int, 6> levels = {0, 95, 135, 175, 215, 255};
    auto nearestLevel = [&levels](int value) {
        int best = 0;
        for (int i = 1; i < 6; ++i) {
            if (std::abs(levels[i] - value) < std::abs(levels[best] - value)) best = i;
        }
        return best;
    };
    const int r = nearestLevel(static_cast<int>((rgb >> 16) & 0xFF));
    const int g = nearestLevel(static_cast<int>((rgb >> 8) & 0xFF));
    const int b = nearestLevel(static_cast<int>(rgb & 0xFF));
    const int cube = 16 + 36 * r + 6 * g + b;
    const uint32_t cubeColour = static_cast<uint32_t>((levels[r] << 16) | (levels[g] << 8) | levels[b]);
    const int average = static_cast<int>((((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3);
    const int greyStep = std::clamp((average - 8 + 5) / 10, 0, 23);
    const auto greyLevel = static_cast<uint32_t>(8 + 10 * greyStep);
    const uint32_t greyColour = (greyLevel << 16) | (greyLevel << 8) | greyLevel;
    return distanceSquared(rgb, greyColour) < distanceSquared(rgb, cubeColour) ? 232 + greyStep : cube;
}

int nearestPaletteEntry(uint32_t rgb, const std::array<uint32_t, 16>& palette)
{
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (distanceSquared(rgb, palette[i]) < distanceSquared(rgb, palette[best])) best = i;
    }
    return best;
}

std::string paletteLoadSequence(const std::array<uint32_t, 16>& palette)
{
    std::string out;
    char entry[40];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(entry, sizeof entry, "\x1b]4;%d;rgb:%02x/%02x/%02x\x1b\\", i, (palette[i] >> 16) & 0xFF,
            (palette[i] >> 8) & 0xFF, palette[i] & 0xFF);
        out += entry;
    }
    return out;
}

std::string paletteResetSequence()
{
    return "\x1b]104\x1b\\";
}

} // namespace zeb
