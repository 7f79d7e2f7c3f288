// The terminal host's screen encoder: what the 80x25 text screen looks like at one moment
// (characters as Unicode, colours as RGB, the cursor), and the escape sequences that bring a
// terminal from what it shows to that picture, cell by cell, without curses. Pure functions of
// the machine record and of the encoder's copy of the terminal's screen; nothing here touches
// a file descriptor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/render.h"
#include "platform/machine.h"

namespace zeb {

// How colours reach the terminal: 24-bit SGR, one of 16 palette entries (which the host loads
// with OSC 4 when the terminal takes it), or the nearest entry of the 256-colour cube and grey
// ramp (never entries 0 to 15, which the user's theme may have changed); or none at all (NO_COLOR):
// the terminal's own colours, with bold for the bright ink, reverse where the paper is the
// lighter, and underline.
enum class ColourMode { direct, palette16, indexed256, none };
enum class CursorShape { underline, block };

struct TerminalCell {
    char32_t glyph = U' ';
    uint32_t ink = 0xAAAAAA; // 0x00RRGGBB
    uint32_t paper = 0x000000;
    bool underline = false;
    bool operator==(const TerminalCell&) const = default;
};

// The rows after the 25th hold the host's status line, when there is room for it.
constexpr int terminalFrameMaxRows = screenRows + 1;

struct TerminalFrame {
    int rows = screenRows; // 25, or 26 with the status line
    std::array<TerminalCell, terminalFrameMaxRows * screenColumns> cells{};
    int cursorRow = 1; // 1..25
    int cursorColumn = 1;
    bool cursorShown = false; // visible, and in the shown half of its blink
    CursorShape cursorShape = CursorShape::underline;
    uint32_t border = 0x000000; // what the terminal shows around the grid
    bool operator==(const TerminalFrame&) const = default;
};

// The encoder's knowledge of the terminal: the picture it last drew, and where the terminal's
// cursor and colours were left. `valid` false (the start, a resize, a resume) redraws it all.
struct ShownScreen {
    TerminalFrame frame{};
    bool valid = false;
    bool sgrKnown = false; // the colours the terminal writes with are `sgr`'s
    TerminalCell sgr{};
    bool shapeSent = false; // DECSCUSR sent since the terminal was set up
    CursorShape sentShape = CursorShape::underline;
};

// The 16 colours in the terminal's order of entries (black, red, green, yellow, blue, magenta,
// cyan, white, then the bright ones): the machine's order with the red and blue bits swapped.
constexpr std::array<uint32_t, 16> terminalPaletteOrder(const std::array<uint32_t, 16>& machineOrder)
{
    std::array<uint32_t, 16> terminalOrder{};
    for (int entry = 0; entry < 16; ++entry) {
        const int machineIndex = (entry & 0x0A) | ((entry & 1) << 2) | ((entry & 4) >> 2);
        terminalOrder[entry] = machineOrder[machineIndex];
    }
    return terminalOrder;
}

struct EncoderSettings {
    ColourMode colours = ColourMode::direct;
    std::array<uint32_t, 16> palette = terminalPaletteOrder(colourPalette); // palette16
    bool synchronizedOutput = false; // frames bracketed by DEC mode 2026
    uint32_t boldInk = 0xFFFFFF; // ColourMode::none: the ink drawn bold
    int originRow = 1; // terminal position of cell (1, 1)
    int originColumn = 1;
};

struct LookOptions {
    bool monochrome = false;
    Phosphor phosphor = Phosphor::green;
};

// The phases of blinking at a 70 Hz frame count: characters show for 16 frames and hide for
// 16, the cursor shows for 8 and hides for 8. Both show at frame 0.
bool characterBlinkShown(uint32_t frameCounter);
bool cursorBlinkShown(uint32_t frameCounter);

// The screen as the display shows it at this frame: attribute rules of the colour or the
// monochrome display, blinking (attribute bit 7 while blinking is enabled, else a bright
// background), code page 437 as Unicode, the cursor's shape and visibility.
TerminalFrame frameOfMachine(const Machine& m, const LookOptions& options, uint32_t frameCounter);

// The cursor shape that the start and stop scan lines draw: an underline when it covers only
// lines in the lower half of the cell, a block otherwise.
CursorShape cursorShapeOf(int startLine, int stopLine, bool monochrome);
// False when the scan lines draw nothing (a start line past the cell's last line).
bool cursorLinesShow(int startLine, int stopLine, bool monochrome);

// Writes UTF-8 text into a row of the frame from `column` on (moved past it), cut at the edge.
void putText(TerminalFrame& frame, int row, int& column, std::string_view utf8, uint32_t ink, uint32_t paper);

// The bytes that bring the terminal from `shown` to `wanted`; `shown` becomes `wanted`. Only
// cells that changed are written, and only the colour changes between them. Empty when
// nothing changed.
std::string encodeFrame(const TerminalFrame& wanted, ShownScreen& shown, const EncoderSettings& settings);

// SGR parameters for one colour ("38;2;170;85;0", "34", "48;5;130"; none in ColourMode::none).
std::string colourParameters(uint32_t rgb, bool background, const EncoderSettings& settings);
// The index 16..255 of the 256-colour table nearest to an RGB colour.
int nearestIndexed256(uint32_t rgb);
// The terminal's palette entry 0..15 holding the colour, or the nearest one.
int nearestPaletteEntry(uint32_t rgb, const std::array<uint32_t, 16>& palette);

// OSC 4 loading the terminal's 16 entries (in its order), and OSC 104 giving the terminal its own colours back.
std::string paletteLoadSequence(const std::array<uint32_t, 16>& palette);
std::string paletteResetSequence();

} // namespace zeb
