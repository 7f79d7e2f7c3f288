// Tests of the screen renderer, the screen font the build generates and the PNG writer: cell
// colours and glyph pixels, the ninth column, blinking, the cursor shape, the monochrome
// attribute rules, the border and status strip, and PNG files read back with libpng.
#include "platform/host/font.h"
#include "platform/host/host_hints.h"
#include "platform/host/png_writer.h"
#include "platform/host/render.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

namespace zeb {
namespace {

const std::string fontPath = std::string(ZEB_BUILD_DATA_DIR) + "/" + fontFileName;

constexpr uint32_t yellow = 0xFFFF55;
constexpr uint32_t blue = 0x0000AA;
constexpr uint32_t brightBlue = 0x5555FF;
constexpr uint32_t grey = 0xAAAAAA;
constexpr uint32_t black = 0x000000;

Font loadTestFont()
{
    Font font;
    std::string error;
    EXPECT_TRUE(loadFont(fontPath, font, error)) << error;
    return font;
}

// A machine (not copyable: it holds the tone queue's mutex) with a blank screen, the cursor
// parked on a cell the tests do not look at unless they mean to.
struct RenderTest : ::testing::Test {
    Font font = loadTestFont();
    Machine machine;
    RenderOptions options;
    Image image;

    void SetUp() override
    {
        machine.video.cursorRow = 25;
        machine.video.cursorColumn = 80;
    }
    void put(int row, int column, uint8_t character, uint8_t attribute)
    {
        cellAt(machine, row, column) = Cell{character, attribute};
    }
    void render(uint32_t frame = 0) { renderMachine(machine, font, options, frame, image); }
    // Pixel (x, y) of the cell at 1-based row and column, x 0..8, y 0..15.
    uint32_t cellPixel(int row, int column, int x, int y) const
    {
        int border = options.borderPixels;
        int px = border + (column - 1) * cellWidthPixels + x;
        int py = border + (row - 1) * cellHeightPixels + y;
        return image.pixels[static_cast<size_t>(py) * image.width + px];
    }
    std::set<uint32_t> coloursOfCell(int row, int column) const
    {
        std::set<uint32_t> colours;
        for (int y = 0; y < cellHeightPixels; ++y)
            for (int x = 0; x < cellWidthPixels; ++x) colours.insert(cellPixel(row, column, x, y));
        return colours;
    }
    bool glyphBit(uint8_t code, int x, int y) const { return (font.glyphs[code][y] & (0x80 >> x)) != 0; }
    // The cell's rows, one bit each, whose nine pixels are all `colour`.
    uint16_t rowsAllOf(int row, int column, uint32_t colour) const
    {
        uint16_t mask = 0;
        for (int y = 0; y < cellHeightPixels; ++y) {
            bool all = true;
            for (int x = 0; x < cellWidthPixels; ++x) all = all && cellPixel(row, column, x, y) == colour;
            if (all) mask |= static_cast<uint16_t>(1u << y);
        }
        return mask;
    }
};

// --- The font -------------------------------------------------------------------------------

TEST_F(RenderTest, EveryCodeHasItsOwnGlyphExceptTheBlanks)
{
    // No two codes of code page 437 stand for the same character, so no two may look alike.
    std::set<std::array<uint8_t, glyphRows>> seen;
    for (int code = 0; code < 256; ++code) {
        bool blank = font.glyphs[code] == std::array<uint8_t, glyphRows>{};
        if (code == 0x00 || code == 0x20 || code == 0xFF) {
            EXPECT_TRUE(blank) << "code " << code;
            continue;
        }
        EXPECT_FALSE(blank) << "code " << code;
        EXPECT_TRUE(seen.insert(font.glyphs[code]).second) << "code " << code << " repeats a glyph";
    }
}

TEST_F(RenderTest, BlockAndLineGlyphsSitWhereTheirCodesSay)
{
    // Shapes that a table shifted by one code, or a font read with the wrong row order, would
    // break.
    auto rowsEqualTo = [&](uint8_t code, uint8_t bits) {
        int count = 0;
        for (uint8_t row : font.glyphs[code]) count += row == bits;
        return count;
    };
    EXPECT_EQ(rowsEqualTo(0xDB, 0xFF), 16); // full block
    EXPECT_EQ(rowsEqualTo(0xDC, 0xFF) + rowsEqualTo(0xDC, 0), 16); // lower half block
    EXPECT_EQ(font.glyphs[0xDC][15], 0xFF);
    EXPECT_EQ(font.glyphs[0xDC][0], 0x00);
    EXPECT_EQ(font.glyphs[0xDF][0], 0xFF); // upper half block
    EXPECT_EQ(font.glyphs[0xDF][15], 0x00);
    EXPECT_EQ(rowsEqualTo(0xDD, 0xF0), 16); // left half block
    EXPECT_EQ(rowsEqualTo(0xDE, 0x0F), 16); // right half block
    EXPECT_EQ(rowsEqualTo(0xC4, 0xFF), 1); // single horizontal line
    EXPECT_EQ(rowsEqualTo(0xCD, 0xFF), 2); // double horizontal line
    EXPECT_EQ(rowsEqualTo(0xB3, font.glyphs[0xB3][0]), 16); // single vertical line
    EXPECT_NE(font.glyphs[0xB3][0], 0);
}

TEST(FontFile, MissingOrWrongSizedFileIsAnError)
{
    auto folder =
        std::filesystem::temp_directory_path() / ("zeb_render_test_font_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string shortFile = (folder / "SHORT.BIN").string();
    std::ofstream(shortFile, std::ios::binary) << std::string(4095, '\0');
    for (const std::string& path : {(folder / "MISSING.BIN").string(), shortFile}) {
        Font font;
        font.glyphs[65][0] = 0x5A;
        std::string error;
        EXPECT_FALSE(loadFont(path, font, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(font.glyphs[65][0], 0x5A) << "a failed load keeps the font unchanged";
    }
    std::filesystem::remove_all(folder);
}

// --- Colour display -------------------------------------------------------------------------

TEST_F(RenderTest, CellShowsItsGlyphInForegroundOnBackground)
{
    put(3, 5, 'A', 0x1E); // yellow on blue
    render();
    for (int y = 0; y < cellHeightPixels; ++y) {
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(cellPixel(3, 5, x, y), glyphBit('A', x, y) ? yellow : blue) << x << "," << y;
        ASSERT_EQ(cellPixel(3, 5, 8, y), blue);
    }
    EXPECT_EQ(coloursOfCell(3, 4), std::set<uint32_t>{black}); // its neighbour: blank, 0x07
}

TEST_F(RenderTest, PaletteHasBrownAndBrightColours)
{
    for (int colour = 0; colour < 16; ++colour)
        put(1, colour + 1, 0xDB, static_cast<uint8_t>(colour)); // full block in each foreground
    render();
    EXPECT_EQ(cellPixel(1, 7, 0, 0), 0xAA5500u); // brown
    EXPECT_EQ(cellPixel(1, 15, 0, 0), yellow);
    EXPECT_EQ(cellPixel(1, 16, 8, 0), 0xFFFFFFu); // ninth column of a block is ink too
}

TEST_F(RenderTest, NinthColumnRepeatsTheEighthOnlyForLineDrawingCodes)
{
    for (int code = 0; code < 256; ++code)
        put(1 + code / 80, 1 + code % 80, static_cast<uint8_t>(code), 0x07);
    render();
    for (int code = 0; code < 256; ++code) {
        int row = 1 + code / 80;
        int column = 1 + code % 80;
        bool lineDrawing = code >= 0xC0 && code <= 0xDF;
        for (int y = 0; y < cellHeightPixels; ++y) {
            bool inked = lineDrawing && glyphBit(static_cast<uint8_t>(code), 7, y);
            ASSERT_EQ(cellPixel(row, column, 8, y), inked ? grey : black) << "code " << code << " row " << y;
        }
    }
    // The rule matters: some codes outside the range do have their eighth column inked.
    EXPECT_TRUE(font.glyphs[0xB1][0] & 1 || font.glyphs[0xB2][0] & 1);
}

TEST_F(RenderTest, BlinkingCharactersVanishEverySixteenFrames)
{
    put(2, 2, 'A', 0x9E);
    struct Case {
        uint32_t frame;
        bool shown;
    };
    for (Case c : {Case{0, true}, Case{15, true}, Case{16, false}, Case{31, false}, Case{32, true}}) {
        render(c.frame);
        std::set<uint32_t> expected = c.shown ? std::set<uint32_t>{yellow, blue} : std::set<uint32_t>{blue};
        EXPECT_EQ(coloursOfCell(2, 2), expected) << "frame " << c.frame;
    }
}

TEST_F(RenderTest, BitSevenIsABrightBackgroundWhenBlinkingIsOff)
{
    put(2, 2, 'A', 0x9E);
    machine.video.blinkEnabled = false;
    for (uint32_t frame : {0u, 16u}) {
        render(frame);
        EXPECT_EQ(coloursOfCell(2, 2), (std::set<uint32_t>{yellow, brightBlue})) << "frame " << frame;
    }
}

TEST_F(RenderTest, BorderColourFillsTheMarginOnly)
{
    machine.video.borderColour = 4;
    options.borderPixels = 16;
    render();
    EXPECT_EQ(image.width, 752);
    EXPECT_EQ(image.height, 400 + 32 + statusStripHeight);
    EXPECT_EQ(image.pixels[0], 0xAA0000u);
    EXPECT_EQ(image.pixels[15 * image.width + 15], 0xAA0000u);
    EXPECT_EQ(image.pixels[416 * image.width + 751], 0xAA0000u); // bottom right of the margin
    EXPECT_EQ(image.pixels[16 * image.width + 16], black); // first text pixel
    options.monochrome = true;
    render();
    EXPECT_EQ(image.pixels[0], black) << "the monochrome display has no border colour";

    options.borderPixels = 0;
    options.statusStrip = false;
    render();
    EXPECT_EQ(image.width, textAreaWidth);
    EXPECT_EQ(image.height, textAreaHeight);
    EXPECT_EQ(renderedWidth(options), image.width);
    EXPECT_EQ(renderedHeight(options), image.height);
}

// --- The cursor -----------------------------------------------------------------------------

TEST_F(RenderTest, CursorCoversTheRowsOfItsScanLines)
{
    struct Case {
        bool monochrome;
        int start;
        int stop;
        uint16_t rows;
    };
    const Case cases[] = {
        {false, 6, 7, 0xF000}, // the colour display's underline cursor: rows 12..15
        {false, 0, 7, 0xFFFF}, // full block
        {false, 4, 7, 0xFF00}, // half block
        {false, 7, 1, 0xC00F}, // start after stop wraps round: lines 7, 0 and 1
        {false, 8, 12, 0x0000}, // lines below the colour cell's eighth do not show
        {true, 12, 13, 0xE000}, // the monochrome underline cursor: rows 13..15
        {true, 0, 13, 0xFFFF},
        {true, 0, 0, 0x0001},
    };
    machine.video.cursorRow = 10;
    machine.video.cursorColumn = 20;
    for (const Case& c : cases) {
        options.monochrome = c.monochrome;
        machine.video.cursorStartLine = c.start;
        machine.video.cursorStopLine = c.stop;
        render();
        uint32_t ink = c.monochrome ? phosphorColour(Phosphor::green, false) : grey;
        EXPECT_EQ(rowsAllOf(10, 20, ink), c.rows)
            << (c.monochrome ? "monochrome " : "colour ") << c.start << "-" << c.stop;
        EXPECT_EQ(rowsAllOf(10, 20, black), static_cast<uint16_t>(~c.rows));
    }
}

TEST_F(RenderTest, CursorBlinksEveryEightFramesAndCanBeHidden)
{
    machine.video.cursorRow = 1;
    machine.video.cursorColumn = 1;
    put(1, 1, ' ', 0x1E); // the cursor takes the cell's foreground colour
    struct Case {
        uint32_t frame;
        bool visible;
        uint16_t rows;
    };
    for (Case c : {Case{0, true, 0xF000}, Case{7, true, 0xF000}, Case{8, true, 0}, Case{16, true, 0xF000},
             Case{0, false, 0}}) {
        machine.video.cursorVisible = c.visible;
        render(c.frame);
        EXPECT_EQ(rowsAllOf(1, 1, yellow), c.rows) << "frame " << c.frame << " visible " << c.visible;
    }
}

// --- Monochrome display ---------------------------------------------------------------------

TEST_F(RenderTest, MonochromeAttributesFollowTheAdapter)
{
    const uint32_t normal = phosphorColour(Phosphor::green, false);
    const uint32_t bright = phosphorColour(Phosphor::green, true);
    struct Case {
        uint8_t attribute;
        uint32_t ink;
        uint32_t paper;
        bool underline;
    };
    const Case cases[] = {
        {0x07, normal, black, false}, {0x0F, bright, black, false}, // normal, intensified
        {0x01, normal, black, true}, {0x09, bright, black, true}, // underlined
        {0x70, black, normal, false}, {0x78, black, normal, false}, // reverse video
        {0x00, black, black, false}, {0x08, black, black, false}, // not displayed
        {0x80, black, black, false}, {0x88, black, black, false}, {0x17, normal, black, false},
        {0x74, normal, black, false}, // other backgrounds: normal
        {0x71, normal, black, true}, // no reverse underline
    };
    options.monochrome = true;
    int column = 1;
    for (const Case& c : cases) put(5, column++, 'A', c.attribute);
    render();
    column = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attribute));
        std::set<uint32_t> inkPixels;
        std::set<uint32_t> paperPixels;
        for (int y = 0; y < cellHeightPixels - 1; ++y)
            for (int x = 0; x < 8; ++x)
                (glyphBit('A', x, y) ? inkPixels : paperPixels).insert(cellPixel(5, column, x, y));
        EXPECT_EQ(inkPixels, std::set<uint32_t>{c.ink});
        EXPECT_EQ(paperPixels, std::set<uint32_t>{c.paper});
        EXPECT_EQ(rowsAllOf(5, column, c.ink) >> 15, c.underline || c.ink == c.paper ? 1 : 0);
        ++column;
    }
}

TEST_F(RenderTest, MonochromeBlinkAndPhosphors)
{
    options.monochrome = true;
    put(1, 1, 'A', 0x81); // blinking underlined
    put(1, 2, 'A', 0xF0); // blinking reverse
    render(16);
    EXPECT_EQ(coloursOfCell(1, 1), std::set<uint32_t>{black}) << "the underline blinks with the glyph";
    EXPECT_EQ(coloursOfCell(1, 2), std::set<uint32_t>{phosphorColour(Phosphor::green, false)});
    machine.video.blinkEnabled = false;
    render(16);
    EXPECT_EQ(cellPixel(1, 2, 8, 0), phosphorColour(Phosphor::green, true)) << "bright reverse background";

    for (Phosphor phosphor : {Phosphor::green, Phosphor::amber, Phosphor::white}) {
        options.phosphor = phosphor;
        render();
        EXPECT_EQ(cellPixel(1, 1, 0, 15), phosphorColour(phosphor, false));
    }
    EXPECT_NE(phosphorColour(Phosphor::green, false), phosphorColour(Phosphor::amber, false));
    Phosphor parsed = Phosphor::green;
    EXPECT_TRUE(parsePhosphor("amber", parsed));
    EXPECT_EQ(parsed, Phosphor::amber);
    EXPECT_FALSE(parsePhosphor("blue", parsed));
}

// --- The status strip -----------------------------------------------------------------------

// The x range [first, last] over which two images of the same size differ; {-1, -1} if none,
// and tellsRowsOutside set when they differ above `firstRow`.
struct Difference {
    int first = -1;
    int last = -1;
    bool outsideRows = false;
};
Difference differenceOf(const Image& a, const Image& b, int firstRow)
{
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixels[y * a.width + x] != b.pixels[y * a.width + x]) {
                d.outsideRows = d.outsideRows || y < firstRow;
                d.first = d.first < 0 ? x : std::min(d.first, x);
                d.last = std::max(d.last, x);
            }
    return d;
}

TEST_F(RenderTest, LockLightsAndNoticeShowInTheStripOnly)
{
    render();
    Image dark = image;
    const int stripTop = textAreaHeight + 2 * options.borderPixels;
    std::vector<Difference> lights;
    for (uint8_t bit : {scrollLight, numLight, capsLight}) {
        machine.ports.lockLights = bit;
        render();
        Difference d = differenceOf(dark, image, stripTop);
        EXPECT_FALSE(d.outsideRows);
        EXPECT_GE(d.first, 0) << "light " << int(bit) << " shows";
        for (const Difference& other : lights)
            EXPECT_TRUE(d.last < other.first || d.first > other.last) << "each light has its own place";
        lights.push_back(d);
    }

    machine.ports.lockLights = 0;
    // A notice too long for the strip shows alone on it (noticeLine 0), in pieces if need be.
    for (const std::string& notice : {std::string("Printing to /tmp/printer.txt"),
             std::string("Caf\xc3\xa9 \xe2\x82\xac"), std::string(500, 'x')}) {
        options.notice = notice;
        options.noticeLine = notice.size() > 100 ? 0 : -1;
        render();
        Difference d = differenceOf(dark, image, stripTop);
        EXPECT_FALSE(d.outsideRows);
        EXPECT_GE(d.first, 0) << notice;
    }

    options.noticeLine = -1;

    options.statusStrip = false;
    render();
    EXPECT_EQ(image.height, textAreaHeight + 2 * options.borderPixels);
}

// The strip's right end always says how to quit, whatever notice or awaited key comes before it;
// the awaited key's hint and F12's letters change the strip only; and a frame drawn again in
// parts (rows, then the strip) is the same picture as one drawn whole.
TEST_F(RenderTest, TheStripKeepsItsQuitKeysAndChangesAloneForHints)
{
    render();
    const Image plain = image;
    const int stripTop = textAreaHeight + 2 * options.borderPixels;
    const int quitWidth = 21 * 8 + 4; // "F12 keys  F12 Q quits" and the margin
    auto rightEnd = [&](const Image& picture) {
        std::vector<uint32_t> pixels;
        for (int y = stripTop; y < picture.height; ++y)
            for (int x = picture.width - quitWidth; x < picture.width; ++x)
                pixels.push_back(picture.pixels[static_cast<size_t>(y) * picture.width + x]);
        return pixels;
    };
    for (AwaitedKey key : {AwaitedKey::ctrlAltDel, AwaitedKey::printScreen, AwaitedKey::ctrlBreak}) {
        options.awaitedKey = key;
        options.notice = std::string(300, 'x');
        render();
        const Difference d = differenceOf(plain, image, stripTop);
        EXPECT_FALSE(d.outsideRows);
        EXPECT_GE(d.first, 0);
        EXPECT_EQ(rightEnd(image), rightEnd(plain)) << "the quit keys keep their place";
    }
    options = RenderOptions{};
    options.prefixMenu = true;
    render();
    const Difference menu = differenceOf(plain, image, stripTop);
    EXPECT_FALSE(menu.outsideRows);
    EXPECT_GE(menu.first, 0);

    // Drawn in parts: the rows, then the strip, over an older picture.
    options = RenderOptions{};
    render();
    const Image before = image;
    cellAt(machine, 7, 9) = Cell{'Z', 0x1E};
    options.awaitedKey = AwaitedKey::ctrlAltDel;
    Image parts = before;
    renderRows(machine, font, options, 0, 7, 7, parts);
    renderStrip(machine, font, options, parts);
    render();
    EXPECT_EQ(parts.pixels, image.pixels);
}

// A picture drawn again only where the cells changed (the page's way) is the picture drawn
// whole, step after step; and a change of one cell is redrawn as that cell alone.
TEST_F(RenderTest, CellsDrawnAgainWhereTheyChangedGiveTheWholePicture)
{
    struct Step {
        const char* what;
        std::function<void(Machine&)> change;
        uint32_t frame;
        int changedCells; // -1: not counted
    };
    const uint32_t blinkOff = characterBlinkFrames; // blinking characters hidden
    const std::vector<Step> steps = {
        {"a character",
            [](Machine& m) {
                cellAt(m, 3, 10) = Cell{'A', 0x1E};
            },
            0, 1},
        {"an attribute", [](Machine& m) { cellAt(m, 3, 10).attribute = 0x4F; }, 0, 1},
        {"two far apart on a row",
            [](Machine& m) {
                cellAt(m, 5, 2) = Cell{'x', 0x07};
                cellAt(m, 5, 79) = Cell{'y', 0x07};
            },
            0, 78},
        {"the cursor shown",
            [](Machine& m) {
                m.video.cursorVisible = true;
                m.video.cursorRow = 12;
                m.video.cursorColumn = 40;
            },
            0, 1},
        {"the cursor moved", [](Machine& m) { m.video.cursorColumn = 41; }, 0, 2},
        {"the cursor's shape", [](Machine& m) { m.video.cursorStartLine = 0; }, 0, 1},
        {"a blinking character",
            [](Machine& m) {
                cellAt(m, 20, 5) = Cell{'B', 0x8E};
            },
            0, 1},
        {"the blink phase", [](Machine&) {}, blinkOff, -1},
        {"a row scrolled",
            [](Machine& m) {
                for (int column = 1; column <= screenColumns; ++column)
                    cellAt(m, 24, column) = Cell{static_cast<uint8_t>('a' + column % 26), 0x17};
            },
            blinkOff, 80},
    };
    for (const bool monochrome : {false, true}) {
        SCOPED_TRACE(monochrome ? "monochrome" : "colour");
        options.monochrome = monochrome;
        machine.video = VideoState{};
        machine.video.blinkEnabled = true;
        machine.video.cursorVisible = false;
        uint32_t frame = 0;
        render(frame);
        Image parts = image;
        ShownText shown;
        noteShownText(shown, machine, true, false);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.change(machine);
            frame = step.frame;
            const bool charactersShown = (frame / characterBlinkFrames) % 2 == 0;
            const bool cursorDrawn = machine.video.cursorVisible && (frame / cursorBlinkFrames) % 2 == 0;
            std::array<CellSpan, screenRows> spans;
            changedCells(shown, machine, charactersShown, cursorDrawn, spans);
            int cells = 0;
            for (int row = 1; row <= screenRows; ++row) {
                const CellSpan& span = spans[row - 1];
                if (span.firstColumn > span.lastColumn) continue;
                cells += span.lastColumn - span.firstColumn + 1;
                renderCells(machine, font, options, frame, row, span.firstColumn, span.lastColumn, parts);
            }
            noteShownText(shown, machine, charactersShown, cursorDrawn);
            if (step.changedCells >= 0) {
                EXPECT_EQ(cells, step.changedCells);
            }
            render(frame);
            EXPECT_EQ(parts.pixels, image.pixels);
        }
    }
}

// True when the strip shows `text` in its own ink (grey text or white keys) somewhere: every
// glyph pixel inked, every other pixel of the characters' cells not.
bool stripShows(const Image& image, const Font& font, int stripY, std::string_view text)
{
    const int y = stripY + (statusStripHeight - glyphRows) / 2;
    const auto inked = [&](int x, int row) {
        const uint32_t pixel = image.pixels[static_cast<size_t>(y + row) * image.width + x];
        return pixel == 0xAAAAAA || pixel == 0xFFFFFF;
    };
    const int width = static_cast<int>(text.size()) * 8;
    for (int x = 0; x + width <= image.width; ++x) {
        bool all = true;
        for (size_t i = 0; i < text.size() && all; ++i) {
            const auto& glyph = font.glyphs[static_cast<uint8_t>(text[i])];
            for (int row = 0; row < glyphRows && all; ++row)
                for (int column = 0; column < 8 && all; ++column)
                    all = inked(x + static_cast<int>(i) * 8 + column, row) ==
                        ((glyph[row] & (0x80 >> column)) != 0);
        }
        if (all) return true;
    }
    return false;
}

// F12's letters in the window's strip: every one of them whole, Esc's way back among them, and
// the lock lights kept beside them.
TEST_F(RenderTest, TheFTwelveMenuSaysEveryLetterAndEscBackBesideTheLights)
{
    const int stripY = textAreaHeight + 2 * options.borderPixels;
    options.prefixMenu = true;
    auto lampPixels = [&] {
        int count = 0;
        for (int y = stripY; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                count += image.pixels[static_cast<size_t>(y) * image.width + x] == 0x55FF55;
        return count;
    };
    render();
    for (const HostKeyHint& hint : windowPrefixKeys) {
        const std::string text = std::string(hint.key) + " " + std::string(hint.what);
        EXPECT_TRUE(stripShows(image, font, stripY, text)) << text;
    }
    EXPECT_TRUE(stripShows(image, font, stripY, "Esc back"));
    EXPECT_EQ(lampPixels(), 0) << "no light on";
    machine.ports.lockLights = capsLight;
    render();
    EXPECT_GT(lampPixels(), 0) << "Caps Lock's light shows while F12 waits";
    options.prefixMenu = false;
    render();
    EXPECT_TRUE(stripShows(image, font, stripY, "F12 keys"));
    EXPECT_FALSE(stripShows(image, font, stripY, "Esc back"));
}

// --- PNG files ------------------------------------------------------------------------------

struct PngFile {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

bool readPng(const std::string& path, PngFile& out)
{
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str())) return false;
    reader.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, bytes.data(), 0, nullptr)) return false;
    out.width = static_cast<int>(reader.width);
    out.height = static_cast<int>(reader.height);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        out.pixels.push_back(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
    return true;
}

TEST_F(RenderTest, PngHoldsTheRenderedImage)
{
    put(1, 1, 'Z', 0x4E);
    machine.video.borderColour = 1;
    render();
    auto folder =
        std::filesystem::temp_directory_path() / ("zeb_render_test_png_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "screen.png").string();
    std::string error;
    ASSERT_TRUE(writePng(image, path, error)) << error;
    PngFile read;
    ASSERT_TRUE(readPng(path, read));
    EXPECT_EQ(read.width, image.width);
    EXPECT_EQ(read.height, image.height);
    EXPECT_EQ(read.pixels, image.pixels);

    std::string badPath = (folder / "no-such-folder" / "screen.png").string();
    EXPECT_FALSE(writePng(image, badPath, error));
    EXPECT_NE(error.find(badPath), std::string::npos) << error;
    EXPECT_FALSE(writePng(Image{}, path, error)) << "an empty image is refused";
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace zeb
