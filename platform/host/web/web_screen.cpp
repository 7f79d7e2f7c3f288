// The page's picture: the project's renderer draws the cells of the screen that changed (the
// cursor, blinking characters at their phase) into a 720x400 image, and only those cells go to
// the canvas, at most 70 times a second; the text copy follows the cells, and the strip is sent
// when what it says changes. The page scales the canvas to 4:3 and to its room.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "platform/errors.h"
#include "platform/host/course_map.h"
#include "platform/host/headless.h"
#include "platform/host/host_hints.h"
#include "platform/settings.h"
#include "web_host.h"
#include "web_page.h"

namespace zeb {

namespace {

constexpr int64_t nanosPerSecond = 1'000'000'000;
constexpr int64_t screenTextLongestNanos = nanosPerSecond;
constexpr HostKeyHint pagePrefixKeys[] = {{"M", "map"}, {"B", "Ctrl+Break"}, {"P", "PrtSc"},
    {"D", "Ctrl+Alt+Del"}, {"C/N/S", "locks"}, {"F12", "picture"}, {"Esc", "back"}};
constexpr HostKeyHint pageQuitKeys[] = {{"F12", "keys"}};

bool anyCellBlinks(const Machine& m)
{
    if (!m.video.blinkEnabled) return false;
    return std::any_of(
        m.video.cells.begin(), m.video.cells.end(), [](const Cell& c) { return (c.attribute & 0x80) != 0; });
}

bool cursorOnScreen(const VideoState& v)
{
    return v.cursorRow >= 1 && v.cursorRow <= screenRows && v.cursorColumn >= 1 &&
        v.cursorColumn <= screenColumns;
}

// The whole screen's RGBA stays in one buffer that the page reads in place; only the changed
// cells are converted and handed over.
void sendCells(WebHost& h, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    const int x = (firstColumn - 1) * cellWidthPixels;
    const int y = (firstRow - 1) * cellHeightPixels;
    const int width = (lastColumn - firstColumn + 1) * cellWidthPixels;
    const int height = (lastRow - firstRow + 1) * cellHeightPixels;
    h.rgba.resize(static_cast<size_t>(textAreaHeight) * textAreaWidth);
    for (int line = y; line < y + height; ++line) {
        const size_t first = static_cast<size_t>(line) * textAreaWidth + x;
        for (size_t i = first; i < first + width; ++i) {
            const uint32_t pixel = h.image.pixels[i]; // 0x00RRGGBB
            h.rgba[i] = 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
        }
    }
    static_assert(std::endian::native == std::endian::little, "the canvas's bytes are R, G, B, A");
    pageDrawArea(reinterpret_cast<const uint8_t*>(h.rgba.data()), x, y, width, height);
}

// The 25 rows as the canvas shows them, as text (UTF-8), a line each.
std::string shownScreenText(const WebHost& h)
{
    std::string text;
    for (const std::string& row : screenRowsUtf8(h.shown.text.cells)) text += row + "\n";
    return text;
}

std::string markup(std::span<const HostKeyHint> hints)
{
    std::string text;
    for (const HostKeyHint& hint : hints) {
        if (!text.empty()) text += "  ";
        text += "{" + std::string(hint.key) + "} " + std::string(hint.what);
    }
    return text;
}

// The strip as the window's shows it: the lights, the F12 key for a key the course waits for,
// the notice, the course's keys and "F12 keys"; while F12 waits, what its letters do.
void sendStripIfChanged(WebHost& h, const Machine& m)
{
    std::string left, keys;
    if (h.hostPrefix) {
        left = "{" + std::string(prefixMenuTitle) + "}";
        keys = markup(pagePrefixKeys);
    } else {
        // Where the learner is ("5 Typing · page 6 of 32"), as the window's strip says it.
        const std::string place = placeText(m.place);
        if (!place.empty()) left = "{" + place + "}";
        const HostKeyHint awaited = awaitedKeyHint(m.awaitedKey);
        if (!awaited.key.empty())
            left += (left.empty() ? "" : "  ") +
                ("{" + std::string(awaited.key) + "} " + std::string(awaited.what));
        if (!h.noticeText.empty()) {
            std::string notice = h.noticeText;
            std::replace(notice.begin(), notice.end(), '{', '(');
            std::replace(notice.begin(), notice.end(), '}', ')');
            left += (left.empty() ? "" : "  ") + notice;
        }
        for (std::span<const HostKeyHint> wording : courseKeyWordings)
            keys += markup(wording) + "  " + markup(pageQuitKeys) + "\n";
        keys += markup(pageQuitKeys);
    }
    const bool monochrome = isMonochrome(m);
    const int ink = monochrome ? static_cast<int>(phosphorColour(h.options.phosphor, false)) : -1;
    const int bright = monochrome ? static_cast<int>(phosphorColour(h.options.phosphor, true)) : -1;
    const std::string state =
        std::to_string(m.ports.lockLights) + " " + std::to_string(ink) + "\n" + left + "\n" + keys;
    if (state == h.shown.strip) return;
    h.shown.strip = state;
    pageSetStrip(m.ports.lockLights, left.c_str(), keys.c_str(), ink, bright);
}

bool frameWanted(const WebHost& h, const Machine& m, int64_t now)
{
    if (!h.shown.valid || m.generation != h.drawnGeneration) return true;
    const int64_t frame = frameOfNanos(now);
    const int64_t last = frameOfNanos(h.lastFrameNanos);
    if (m.video.cursorVisible && frame / cursorBlinkFrames != last / cursorBlinkFrames) return true;
    return anyCellBlinks(m) && frame / characterBlinkFrames != last / characterBlinkFrames;
}

} // namespace

void loadPageFont(WebHost& h, const Machine& m)
{
    std::string error;
    if (!loadFont(m.dataDirectory + "/" + fontFileName, h.font, error)) {
        std::fprintf(stderr, "zebprimer: cannot read the screen font: %s\n", error.c_str());
        throw RunEnded{2};
    }
}

void drawIfDue(WebHost& h, Machine& m, int64_t now)
{
    sendStripIfChanged(h, m);
    if (now - h.lastFrameNanos < nanosPerFrame || !frameWanted(h, m, now)) return;
    const int64_t frame = frameOfNanos(now);
    const auto frameCounter = static_cast<uint32_t>(frame);
    RenderOptions o = h.renderOptions;
    o.monochrome = isMonochrome(m);
    const VideoState& v = m.video;
    const bool charactersShown = (frame / characterBlinkFrames) % 2 == 0;
    const bool cursorDrawn = v.cursorVisible && (frame / cursorBlinkFrames) % 2 == 0 && cursorOnScreen(v);
    PageScreen& s = h.shown;
    const bool whole = !s.valid || s.blinkEnabled != v.blinkEnabled || s.monochrome != o.monochrome;
    const bool cellsChanged = !s.valid ||
        !std::equal(
            s.text.cells.begin(), s.text.cells.end(), v.cells.begin(), [](const Cell& a, const Cell& b) {
                return a.character == b.character && a.attribute == b.attribute;
            });
    if (whole) {
        renderMachine(m, h.font, o, frameCounter, h.image);
        sendCells(h, 1, screenRows, 1, screenColumns);
    } else {
        std::array<CellSpan, screenRows> spans;
        changedCells(s.text, m, charactersShown, cursorDrawn, spans);
        for (int row = 1; row <= screenRows; ++row) {
            const CellSpan& span = spans[row - 1];
            if (span.firstColumn > span.lastColumn) continue;
            renderCells(m, h.font, o, frameCounter, row, span.firstColumn, span.lastColumn, h.image);
            sendCells(h, row, row, span.firstColumn, span.lastColumn);
        }
    }
    // The monochrome display has no border colour: its margin stays dark.
    const int border = o.monochrome ? 0 : static_cast<int>(colourPalette[v.borderColour & 0x0F]);
    if (border != s.borderColour) pageSetBorder(border);
    if (cellsChanged) h.screenTextPending = true;
    s.valid = true;
    noteShownText(s.text, m, charactersShown, cursorDrawn);
    s.blinkEnabled = v.blinkEnabled;
    s.monochrome = o.monochrome;
    s.borderColour = border;
    h.drawnGeneration = m.generation;
    h.lastFrameNanos = now;
}

void sendScreenTextIfDue(WebHost& h, int64_t now, bool resting)
{
    if (!h.screenTextPending || (!resting && now - h.screenTextSentNanos < screenTextLongestNanos)) return;
    h.screenTextPending = false;
    h.screenTextSentNanos = now;
    pageSetScreenText(shownScreenText(h).c_str());
}

int64_t nextFrameNanos(const WebHost& h, const Machine& m, int64_t now)
{
    const int64_t earliest = h.lastFrameNanos + nanosPerFrame;
    if (!h.shown.valid || m.generation != h.drawnGeneration) return std::max(now, earliest);
    const int64_t last = frameOfNanos(h.lastFrameNanos);
    int64_t next = INT64_MAX;
    if (m.video.cursorVisible)
        next = std::min(next, frameStartNanos((last / cursorBlinkFrames + 1) * cursorBlinkFrames));
    if (anyCellBlinks(m)) {
        next = std::min(next, frameStartNanos((last / characterBlinkFrames + 1) * characterBlinkFrames));
    }
    return next == INT64_MAX ? next : std::max(next, earliest);
}

} // namespace zeb
