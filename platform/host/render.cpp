// The screen renderer (see render.h): cell colours by the colour or the monochrome display's
// attribute rules, the ninth pixel column, the cursor shape, blinking from the frame counter,
// the border margin and the status strip. Everything here is a pure function of the machine
// record, the font, the options and the frame counter.
#include "platform/host/render.h"

#include "platform/cp437.h"
#include "platform/host/host_hints.h"
#include "platform/host/notice_fit.h"

#include <algorithm>
#include <optional>

namespace zeb {

namespace {

constexpr uint32_t black = 0x000000;

// How one cell looks at this moment.
struct CellLook {
    uint32_t ink = black; // glyph pixels
    uint32_t paper = black; // the rest of the cell
    uint32_t cursorInk = black; // cursor rows
    bool glyphShown = true; // false: blank (non-display attribute, or blinked off)
    bool underline = false;
};

CellLook colourLook(uint8_t attribute, bool blinkEnabled, bool blinkPhaseShown)
{
    CellLook look;
    bool bit7 = (attribute & 0x80) != 0;
    look.ink = colourPalette[attribute & 0x0F];
    // With blinking disabled, bit 7 is the background's intensity bit.
    look.paper = colourPalette[((attribute >> 4) & 0x07) | (bit7 && !blinkEnabled ? 8 : 0)];
    look.cursorInk = look.ink;
    look.glyphShown = !(bit7 && blinkEnabled && !blinkPhaseShown);
    return look;
}

// The monochrome adapter knows only a few combinations of the attribute's fields:
// foreground and background both 0 is blank (0x00, 0x08, 0x80, 0x88); background 7 with
// foreground 0 is reverse video (0x70, and 0x78, whose intensity bit has nothing lit to
// brighten); anything else is normal video, underlined when the foreground's low three bits are
// 001 (0x01, 0x09, ...), bright with the intensity bit 3. There is no reverse underline.
CellLook monochromeLook(uint8_t attribute, Phosphor phosphor, bool blinkEnabled, bool blinkPhaseShown)
{
    CellLook look;
    bool bit7 = (attribute & 0x80) != 0;
    bool bright = (attribute & 0x08) != 0;
    bool brightBackground = bit7 && !blinkEnabled;
    uint8_t fields = attribute & 0x77;
    look.cursorInk = phosphorColour(phosphor, bright);
    if (fields == 0x00) {
        look.glyphShown = false;
    } else if (fields == 0x70) {
        look.ink = black;
        look.paper = phosphorColour(phosphor, brightBackground);
        look.cursorInk = black; // the cursor takes the glyph's colour: dark on a lit cell
    } else {
        look.ink = phosphorColour(phosphor, bright);
        look.underline = (attribute & 0x07) == 0x01;
    }
    if (bit7 && blinkEnabled && !blinkPhaseShown) {
        look.glyphShown = false;
        look.underline = false;
    }
    return look;
}

// The cursor's pixel rows (bit n = row n of the 16) for its start and stop scan lines. The
// colour display's cells have 8 scan lines (each two pixel rows here), the monochrome display's
// 14 (spread over the 16 rows). A start after the stop wraps round the cell, as the CRT
// controller does; lines past the cell's last do not show.
uint16_t cursorRowMask(int startLine, int stopLine, bool monochrome)
{
    int lines = monochrome ? 14 : 8;
    uint16_t mask = 0;
    for (int line = 0; line < lines; ++line) {
        bool on = startLine <= stopLine ? line >= startLine && line <= stopLine
                                        : line >= startLine || line <= stopLine;
        if (!on) continue;
        int firstRow = line * cellHeightPixels / lines;
        int endRow = (line + 1) * cellHeightPixels / lines;
        for (int row = firstRow; row < endRow; ++row) mask |= static_cast<uint16_t>(1u << row);
    }
    return mask;
}

void fillRectangle(Image& out, int x, int y, int width, int height, uint32_t colour)
{
    int x0 = std::max(x, 0);
    int x1 = std::min(x + width, out.width);
    int y0 = std::max(y, 0);
    int y1 = std::min(y + height, out.height);
    for (int row = y0; row < y1; ++row)
        std::fill(
            out.pixels.begin() + row * out.width + x0, out.pixels.begin() + row * out.width + x1, colour);
}

void drawCell(Image& out, int x, int y, const Font& font, uint8_t code, const CellLook& look)
{
    // The line-drawing codes repeat their eighth pixel column in the ninth so that lines join
    // across cells; every other code has a blank ninth column.
    bool extendNinth = code >= 0xC0 && code <= 0xDF;
    const auto& glyph = font.glyphs[code];
    for (int row = 0; row < cellHeightPixels; ++row) {
        uint32_t* pixel = out.pixels.data() + (y + row) * out.width + x;
        if (look.underline && row == cellHeightPixels - 1) {
            std::fill(pixel, pixel + cellWidthPixels, look.ink);
            continue;
        }
        uint8_t bits = look.glyphShown ? glyph[row] : 0;
        for (int column = 0; column < 8; ++column)
            pixel[column] = (bits & (0x80 >> column)) ? look.ink : look.paper;
        pixel[8] = extendNinth && (bits & 0x01) ? look.ink : look.paper;
    }
}

// --- The status strip ----------------------------------------------------------------------

constexpr int stripGlyphWidth = 8; // strip text runs without the ninth column
constexpr int stripMargin = 4;
constexpr int stripGap = 16;

struct StripColours {
    uint32_t background;
    uint32_t text;
    uint32_t keys;
    uint32_t notice;
    uint32_t lampOn;
    uint32_t lampOnText;
    uint32_t lampOff;
    uint32_t lampOffText;
};

uint32_t scaledColour(uint32_t colour, int numerator, int denominator)
{
    uint32_t r = ((colour >> 16) & 0xFF) * numerator / denominator;
    uint32_t g = ((colour >> 8) & 0xFF) * numerator / denominator;
    uint32_t b = (colour & 0xFF) * numerator / denominator;
    return (r << 16) | (g << 8) | b;
}

StripColours stripColours(const RenderOptions& options)
{
    if (options.monochrome) {
        uint32_t normal = phosphorColour(options.phosphor, false);
        uint32_t bright = phosphorColour(options.phosphor, true);
        return {black, normal, bright, bright, bright, black, scaledColour(normal, 1, 4), normal};
    }
    return {0x1C1C1C, 0xAAAAAA, 0xFFFFFF, 0xFFFF55, 0x55FF55, black, 0x383838, 0x808080};
}

// Text with markup: characters between '{' and '}' are key names, drawn in the keys' colour.
int markupLength(std::string_view text)
{
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return c != '{' && c != '}'; }));
}

// Draws code page 437 text (with key markup) from x; returns the x after it.
int drawStripText(
    Image& out, const Font& font, int x, int y, std::string_view text, uint32_t ink, uint32_t keyInk)
{
    bool inKey = false;
    for (char c : text) {
        if (c == '{' || c == '}') {
            inKey = c == '{';
            continue;
        }
        const auto& glyph = font.glyphs[static_cast<uint8_t>(c)];
        for (int row = 0; row < glyphRows; ++row) {
            if (y + row < 0 || y + row >= out.height) continue;
            for (int column = 0; column < stripGlyphWidth; ++column)
                if ((glyph[row] & (0x80 >> column)) && x + column >= 0 && x + column < out.width)
                    out.pixels[(y + row) * out.width + x + column] = inKey ? keyInk : ink;
        }
        x += stripGlyphWidth;
    }
    return x;
}

// UTF-8 to code page 437 for the notice; characters the screen cannot show become '?', and
// text past a malformed sequence is cut off with one '?'.
std::string toCp437(std::string_view utf8)
{
    std::u32string characters;
    bool wellFormed = decodeUtf8(utf8, characters);
    std::string result;
    for (char32_t character : characters) {
        std::optional<uint8_t> code = unicodeToCp437(character);
        // Braces would read as key markup; control codes would show as symbols.
        char mapped = code && *code >= 0x20 ? static_cast<char>(*code) : '?';
        result += mapped == '{' ? '(' : mapped == '}' ? ')' : mapped;
    }
    if (!wellFormed) result += '?';
    return result;
}

// Hints as strip markup: "{KEY} what  {KEY} what".
std::string hintsMarkup(std::span<const HostKeyHint> hints)
{
    std::string text;
    for (const HostKeyHint& hint : hints) {
        if (!text.empty()) text += "  ";
        text += "{" + std::string(hint.key) + "} " + std::string(hint.what);
    }
    return text;
}

// The characters of a notice alone on a strip of that many pixels.
size_t stripNoticeWidth(int stripWidth)
{
    return static_cast<size_t>(std::max((stripWidth - 2 * stripMargin) / stripGlyphWidth, 1));
}

int stripTextWidth(std::string_view markup)
{
    return markupLength(markup) * stripGlyphWidth;
}

struct Lamp {
    uint8_t bit;
    std::string_view label;
    std::string_view letter; // its label while F12's letters take the strip
};
constexpr std::array<Lamp, 3> lamps = {
    {{numLight, "Num", "N"}, {capsLight, "Caps", "C"}, {scrollLight, "Scroll", "S"}}};

// The lock lights from x; returns the x after them.
int drawLamps(
    const Machine& m, const Font& font, const StripColours& colours, bool letters, int x, int top, Image& out)
{
    const int textY = top + (statusStripHeight - glyphRows) / 2;
    for (const Lamp& lamp : lamps) {
        const bool on = (m.ports.lockLights & lamp.bit) != 0;
        const std::string_view label = letters ? lamp.letter : lamp.label;
        const int width = static_cast<int>(label.size()) * stripGlyphWidth + 6;
        fillRectangle(out, x, top + 1, width, statusStripHeight - 2, on ? colours.lampOn : colours.lampOff);
        const uint32_t ink = on ? colours.lampOnText : colours.lampOffText;
        drawStripText(out, font, x + 3, textY, label, ink, ink);
        x += width + 4;
    }
    return x - 4 + stripGap;
}

// F12's letters beside the lights (their one-letter labels), each hint whole: with the title and
// the usual gaps where they fit, else without the title, the gaps as wide as the room allows.
void drawPrefixMenu(const Machine& m, const Font& font, const StripColours& colours, int top, Image& out)
{
    const int textY = top + (statusStripHeight - glyphRows) / 2;
    const int x = drawLamps(m, font, colours, true, stripMargin, top, out);
    const int room = out.width - stripMargin - x;
    const std::span<const HostKeyHint> hints = windowPrefixKeys;
    int textWidth = 0;
    for (const HostKeyHint& hint : hints)
        textWidth += stripTextWidth("{" + std::string(hint.key) + "} " + std::string(hint.what));
    const int gaps = static_cast<int>(hints.size()) - 1;
    const int titleWidth = static_cast<int>(prefixMenuTitle.size() + 1) * stripGlyphWidth;
    const bool titled = titleWidth + textWidth + gaps * 2 * stripGlyphWidth <= room;
    int at = x;
    if (titled)
        at = drawStripText(out, font, at, textY, prefixMenuTitle, colours.keys, colours.keys) +
            stripGlyphWidth;
    const int gap = titled
        ? 2 * stripGlyphWidth
        : std::clamp(gaps > 0 ? (room - textWidth) / gaps : 0, stripGlyphWidth, 2 * stripGlyphWidth);
    for (const HostKeyHint& hint : hints) {
        at = drawStripText(out, font, at, textY, "{" + std::string(hint.key) + "} " + std::string(hint.what),
                 colours.text, colours.keys) +
            gap;
    }
}

void drawStatusStrip(const Machine& m, const Font& font, const RenderOptions& options, int top, Image& out)
{
    StripColours colours = stripColours(options);
    fillRectangle(out, 0, top, out.width, statusStripHeight, colours.background);
    int textY = top + (statusStripHeight - glyphRows) / 2;
    int right = out.width - stripMargin;

    if (options.prefixMenu) {
        drawPrefixMenu(m, font, colours, top, out);
        return;
    }
    int x = drawLamps(m, font, colours, false, stripMargin, top, out);

    // How to quit keeps its place at the right end, whatever else there is to say.
    const std::string quit = hintsMarkup(quitKeys);
    const int quitX = right - stripTextWidth(quit);
    drawStripText(out, font, quitX, textY, quit, colours.text, colours.keys);
    right = quitX - stripGap;

    if (!options.place.empty()) {
        const std::string place = toCp437(options.place);
        if (x + stripTextWidth(place) <= right)
            x = drawStripText(out, font, x, textY, place, colours.keys, colours.keys) + stripGap;
    }
    const HostKeyHint awaited = awaitedKeyHint(options.awaitedKey);
    if (!awaited.key.empty()) {
        const std::string hint = "{" + std::string(awaited.key) + "} " + std::string(awaited.what);
        x = drawStripText(out, font, x, textY, hint, colours.notice, colours.keys) + stripGap;
    }
    if (!options.notice.empty()) {
        // One that does not fit has the strip to itself a while, a line of it at a time.
        const std::string whole = toCp437(options.notice);
        const auto room = static_cast<size_t>(std::max((right - x) / stripGlyphWidth, 0));
        const std::vector<std::string> alone = noticeLines(whole, stripNoticeWidth(out.width));
        if (whole.size() > room && options.noticeLine >= 0 &&
            options.noticeLine < static_cast<int>(alone.size())) {
            fillRectangle(out, 0, top, out.width, statusStripHeight, colours.background);
            drawStripText(out, font, stripMargin, textY, alone[static_cast<size_t>(options.noticeLine)],
                colours.notice, colours.notice);
            return;
        }
        const std::string notice = noticeShortened(whole, room);
        if (!notice.empty())
            x = drawStripText(out, font, x, textY, notice, colours.notice, colours.notice) + stripGap;
    }
    for (std::span<const HostKeyHint> wording : courseKeyWordings) {
        const std::string text = hintsMarkup(wording);
        if (x + stripTextWidth(text) <= right) {
            drawStripText(out, font, x, textY, text, colours.text, colours.keys);
            break;
        }
    }
}

int borderOf(const RenderOptions& options)
{
    return std::clamp(options.borderPixels, 0, 1000);
}

} // namespace

bool parsePhosphor(std::string_view name, Phosphor& phosphor)
{
    if (name == "green")
        phosphor = Phosphor::green;
    else if (name == "amber")
        phosphor = Phosphor::amber;
    else if (name == "white")
        phosphor = Phosphor::white;
    else
        return false;
    return true;
}

uint32_t phosphorColour(Phosphor phosphor, bool bright)
{
    switch (phosphor) {
    case Phosphor::green: return bright ? 0x66FF66 : 0x22B822;
    case Phosphor::amber: return bright ? 0xFFC23A : 0xC07A00;
    case Phosphor::white: return bright ? 0xFFFFFF : 0xAAAAAA;
    }
    return bright ? 0xFFFFFF : 0xAAAAAA;
}

int renderedWidth(const RenderOptions& options)
{
    return textAreaWidth + 2 * borderOf(options);
}

int renderedHeight(const RenderOptions& options)
{
    return textAreaHeight + 2 * borderOf(options) + (options.statusStrip ? statusStripHeight : 0);
}

void renderMachine(
    const Machine& m, const Font& font, const RenderOptions& options, uint32_t frameCounter, Image& out)
{
    int border = borderOf(options);
    out.width = renderedWidth(options);
    out.height = renderedHeight(options);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    // The monochrome display has no border colour; its margin stays dark.
    uint32_t borderColour = options.monochrome ? black : colourPalette[m.video.borderColour & 0x0F];
    fillRectangle(out, 0, 0, out.width, textAreaHeight + 2 * border, borderColour);
    renderRows(m, font, options, frameCounter, 1, screenRows, out);
    if (options.statusStrip) renderStrip(m, font, options, out);
}

void renderRows(const Machine& m, const Font& font, const RenderOptions& options, uint32_t frameCounter,
    int firstRow, int lastRow, Image& out)
{
    for (int row = std::max(firstRow, 1); row <= std::min(lastRow, screenRows); ++row)
        renderCells(m, font, options, frameCounter, row, 1, screenColumns, out);
}

void renderCells(const Machine& m, const Font& font, const RenderOptions& options, uint32_t frameCounter,
    int row, int firstColumn, int lastColumn, Image& out)
{
    // The colour-burst bit (video.colourBurst) changes only a composite monitor's picture; the
    // RGB picture drawn here does not depend on it.
    const VideoState& video = m.video;
    int border = borderOf(options);
    firstColumn = std::max(firstColumn, 1);
    lastColumn = std::min(lastColumn, screenColumns);
    bool charactersShown = (frameCounter / characterBlinkFrames) % 2 == 0;
    bool cursorShown = (frameCounter / cursorBlinkFrames) % 2 == 0;
    CellLook cursorCellLook;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const Cell& cell = cellAt(m, row, column);
        CellLook look = options.monochrome
            ? monochromeLook(cell.attribute, options.phosphor, video.blinkEnabled, charactersShown)
            : colourLook(cell.attribute, video.blinkEnabled, charactersShown);
        drawCell(out, border + (column - 1) * cellWidthPixels, border + (row - 1) * cellHeightPixels, font,
            cell.character, look);
        if (row == video.cursorRow && column == video.cursorColumn) cursorCellLook = look;
    }

    bool cursorInCells =
        video.cursorRow == row && video.cursorColumn >= firstColumn && video.cursorColumn <= lastColumn;
    if (video.cursorVisible && cursorShown && cursorInCells) {
        uint16_t mask = cursorRowMask(video.cursorStartLine, video.cursorStopLine, options.monochrome);
        int x = border + (video.cursorColumn - 1) * cellWidthPixels;
        int y = border + (video.cursorRow - 1) * cellHeightPixels;
        for (int line = 0; line < cellHeightPixels; ++line)
            if (mask & (1u << line))
                fillRectangle(out, x, y + line, cellWidthPixels, 1, cursorCellLook.cursorInk);
    }
}

void renderStrip(const Machine& m, const Font& font, const RenderOptions& options, Image& out)
{
    if (options.statusStrip) drawStatusStrip(m, font, options, stripTop(options), out);
}

size_t stripNoticeLineCount(const RenderOptions& options)
{
    return noticeLines(toCp437(options.notice), stripNoticeWidth(renderedWidth(options))).size();
}

int stripTop(const RenderOptions& options)
{
    return textAreaHeight + 2 * borderOf(options);
}

void noteShownText(ShownText& shown, const Machine& m, bool charactersShown, bool cursorDrawn)
{
    const VideoState& v = m.video;
    shown.cells = v.cells;
    shown.charactersShown = charactersShown;
    shown.cursorDrawn = cursorDrawn;
    shown.cursorRow = v.cursorRow;
    shown.cursorColumn = v.cursorColumn;
    shown.cursorStartLine = v.cursorStartLine;
    shown.cursorStopLine = v.cursorStopLine;
}

void changedCells(const ShownText& shown, const Machine& m, bool charactersShown, bool cursorDrawn,
    std::array<CellSpan, screenRows>& spans)
{
    spans.fill(CellSpan{});
    auto mark = [&](int row, int column) {
        if (row < 1 || row > screenRows || column < 1 || column > screenColumns) return;
        CellSpan& span = spans[row - 1];
        span.firstColumn = std::min(span.firstColumn, column);
        span.lastColumn = std::max(span.lastColumn, column);
    };
    const bool phaseChanged = charactersShown != shown.charactersShown && m.video.blinkEnabled;
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& now = cellAt(m, row, column);
            const Cell& was = shown.cells[(row - 1) * screenColumns + (column - 1)];
            if (now.character != was.character || now.attribute != was.attribute ||
                (phaseChanged && (now.attribute & 0x80) != 0))
                mark(row, column);
        }
    }
    const VideoState& v = m.video;
    if (cursorDrawn != shown.cursorDrawn || v.cursorRow != shown.cursorRow ||
        v.cursorColumn != shown.cursorColumn || v.cursorStartLine != shown.cursorStartLine ||
        v.cursorStopLine != shown.cursorStopLine) {
        if (shown.cursorDrawn) mark(shown.cursorRow, shown.cursorColumn);
        if (cursorDrawn) mark(v.cursorRow, v.cursorColumn);
    }
}

void changedRows(
    const ShownText& shown, const Machine& m, bool charactersShown, bool cursorDrawn, int& first, int& last)
{
    std::array<CellSpan, screenRows> spans;
    changedCells(shown, m, charactersShown, cursorDrawn, spans);
    first = screenRows + 1;
    last = 0;
    for (int row = 1; row <= screenRows; ++row) {
        if (spans[row - 1].firstColumn > spans[row - 1].lastColumn) continue;
        first = std::min(first, row);
        last = row;
    }
}

} // namespace zeb
