// The screen renderer shared by the window host and by `png` screenshots: draws the machine's
// 80x25 text screen (cells of 9x16 pixels, 720x400) with its border margin and, optionally, a
// status strip underneath with the lock lights, the learner's place, the F12 key for a key the course awaits, a
// notice, the course's keys and how to quit (or, while F12 waits for its letter, what they do).
// It relies on the machine record (video memory, lock lights) and on the screen font; it owns
// no window and keeps no state between frames: blinking comes from the frame counter. A host
// may redraw rows or the strip alone.
#pragma once

#include "platform/host/font.h"
#include "platform/machine.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

constexpr int cellWidthPixels = 9;
constexpr int cellHeightPixels = 16;
constexpr int textAreaWidth = screenColumns * cellWidthPixels; // 720
constexpr int textAreaHeight = screenRows * cellHeightPixels; // 400
constexpr int statusStripHeight = 20;
constexpr int framesPerSecond = 70; // the display's refresh rate, the blink clock
constexpr int64_t nanosPerFrame = 1'000'000'000 / framesPerSecond;
// The display's frame at machine time `nanos`, and the first nanosecond of a frame.
inline int64_t frameOfNanos(int64_t nanos)
{
    return nanos * framesPerSecond / 1'000'000'000;
}
inline int64_t frameStartNanos(int64_t frame)
{
    return (frame * 1'000'000'000 + framesPerSecond - 1) / framesPerSecond;
}
constexpr int cursorBlinkFrames = 8; // the cursor toggles every 8 frames
constexpr int characterBlinkFrames = 16; // blinking characters toggle every 16 frames

// The 16 colours of the colour display as 0x00RRGGBB; colour 6 is brown, not dark yellow.
constexpr std::array<uint32_t, 16> colourPalette = {
    0x000000, //  0 black
    0x0000AA, //  1 blue
    0x00AA00, //  2 green
    0x00AAAA, //  3 cyan
    0xAA0000, //  4 red
    0xAA00AA, //  5 magenta
    0xAA5500, //  6 brown
    0xAAAAAA, //  7 white (light grey)
    0x555555, //  8 dark grey
    0x5555FF, //  9 bright blue
    0x55FF55, // 10 bright green
    0x55FFFF, // 11 bright cyan
    0xFF5555, // 12 bright red
    0xFF55FF, // 13 bright magenta
    0xFFFF55, // 14 yellow
    0xFFFFFF, // 15 bright white
};
static_assert(colourPalette.size() == 16);

enum class Phosphor { green, amber, white };

// "green", "amber" or "white"; false for anything else.
bool parsePhosphor(std::string_view name, Phosphor& phosphor);
// The monochrome screen's lit colour at normal or high intensity.
uint32_t phosphorColour(Phosphor phosphor, bool bright);

struct RenderOptions {
    bool monochrome = false; // the monochrome display's attribute rules and phosphor
    Phosphor phosphor = Phosphor::green;
    bool statusStrip = true;
    int borderPixels = 16; // margin in the border colour on every side (0 for none)
    std::string notice; // UTF-8 text for the status strip, e.g. the printer file
    AwaitedKey awaitedKey = AwaitedKey::none; // the strip shows the F12 key that gives it
    bool prefixMenu = false; // F12 waits for its letter: the strip shows what the letters do
    std::string place; // UTF-8, the learner's place: "5 Typing · page 6 of 32"
    // While the notice has its time alone (notice_fit.h): which of its lines the strip shows, when
    // it does not fit beside the rest; -1 after that, when it is shortened to its room.
    int noticeLine = -1;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, row by row from the top
};

// The size of the image renderMachine makes for these options.
int renderedWidth(const RenderOptions& options);
int renderedHeight(const RenderOptions& options);

// Draws the whole picture into `out` (resized as needed). frameCounter counts 70 Hz frames since
// start: frame 0 shows blinking characters and the cursor, as screenshots do.
void renderMachine(
    const Machine& m, const Font& font, const RenderOptions& options, uint32_t frameCounter, Image& out);

// Parts of the picture, for a host that redraws only what changed in an image that
// renderMachine drew with the same options: rows firstRow..lastRow of the text screen (the
// cursor with them when it is on one of them), and the status strip.
void renderRows(const Machine& m, const Font& font, const RenderOptions& options, uint32_t frameCounter,
    int firstRow, int lastRow, Image& out);
// ... or only the cells firstColumn..lastColumn of one row (the cursor with them when it is on
// one of them).
void renderCells(const Machine& m, const Font& font, const RenderOptions& options, uint32_t frameCounter,
    int row, int firstColumn, int lastColumn, Image& out);
void renderStrip(const Machine& m, const Font& font, const RenderOptions& options, Image& out);
// The lines the notice takes when it has the strip to itself.
size_t stripNoticeLineCount(const RenderOptions& options);
// The first pixel row of the status strip.
int stripTop(const RenderOptions& options);

// The text area as a host's picture last showed it, so that the next frame draws again only the
// rows that look different.
struct ShownText {
    std::array<Cell, screenRows * screenColumns> cells{};
    bool charactersShown = true; // the blink phase of blinking characters
    bool cursorDrawn = false; // the cursor's lines are in the picture, at:
    int cursorRow = 0;
    int cursorColumn = 0;
    int cursorStartLine = 0;
    int cursorStopLine = 0;
};

// Notes the machine's text area as the picture now shows it.
void noteShownText(ShownText& shown, const Machine& m, bool charactersShown, bool cursorDrawn);
// The rows that look different now from what the picture shows: [first, last], or first > last
// for none.
void changedRows(
    const ShownText& shown, const Machine& m, bool charactersShown, bool cursorDrawn, int& first, int& last);
// The cells of one row that look different: firstColumn..lastColumn, or none when first > last.
struct CellSpan {
    int firstColumn = screenColumns + 1;
    int lastColumn = 0;
};
// The changed cells of every row (spans[row - 1]), for a host that redraws only those.
void changedCells(const ShownText& shown, const Machine& m, bool charactersShown, bool cursorDrawn,
    std::array<CellSpan, screenRows>& spans);

} // namespace zeb
