// The terminal's frames: the machine's screen through the encoder, the status line or F12's
// letters over the last row, the screen dump of ZEB_SCREEN_DUMP; and the machine standing still
// while the host shows a screen of its own (the terminal too small, the start card).
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>

#include "platform/errors.h"
#include "platform/host/course_map.h"
#include "platform/host/notice_fit.h"
#include "terminal_host.h"
#include "terminal_notices.h"

namespace zeb {

namespace {

uint32_t frameCounterAt(int64_t now)
{
    return static_cast<uint32_t>(now / nanosPerFrame);
}

void dumpScreen(const TerminalHost& h, const Machine& m)
{
    const std::string temporary = h.screenDump + ".new";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return;
    const VideoState& v = m.video;
    const bool kittyKeys = h.kitty && h.kittyAnswer == KittyAnswer::settled;
    std::fprintf(file, "blink %d cursor %d %d %d time %.3f keys %s\n", v.blinkEnabled ? 1 : 0,
        v.cursorVisible ? 1 : 0, v.cursorRow, v.cursorColumn,
        static_cast<double>(realtimeNanos(h.clock)) / 1e9, kittyKeys ? "kitty" : "legacy");
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& cell = cellAt(m, row, column);
            std::fprintf(file, column == 1 ? "%02X%02X" : " %02X%02X", cell.character, cell.attribute);
        }
        std::fputc('\n', file);
    }
    if (std::fclose(file) == 0) std::rename(temporary.c_str(), h.screenDump.c_str());
}

int currentNoticeLine(const TerminalHost& h, int64_t now)
{
    return h.statusNotice.empty() ? -1 : noticeLineAt(now - h.noticeSinceNanos, h.noticeLineCount);
}

void drawScreen(TerminalHost& h, Machine& m, int64_t now)
{
    if (tooSmall(h)) return; // the machine stands still meanwhile (holdMachine)
    h.tooSmallShown = false;
    const uint32_t frameCounter = frameCounterAt(now);
    TerminalFrame frame = frameOfMachine(m, h.look, frameCounter);
    if (statusLineShown(h)) {
        h.drawnNoticeLine = currentNoticeLine(h, now);
        fillStatusLine(frame,
            StatusLine{m.ports.lockLights, m.awaitedKey, h.statusNotice, h.decoder.f12Prefix,
                placeText(m.place), h.drawnNoticeLine});
    } else if (h.decoder.f12Prefix) {
        overlayPrefixMenu(frame);
    } else {
        overlayAwaitedKey(frame, m.awaitedKey);
    }
    h.drawnPrefixMenu = h.decoder.f12Prefix;
    h.encoder.originRow = (h.rows - frame.rows) / 2 + 1;
    h.encoder.originColumn = (h.columns - screenColumns) / 2 + 1;
    h.anyBlinking = m.video.blinkEnabled &&
        std::any_of(
            m.video.cells.begin(), m.video.cells.end(), [](const Cell& c) { return c.attribute & 0x80; });
    writeAll(h, encodeFrame(frame, h.shown, h.encoder));
    if (!h.screenDump.empty() && m.generation != h.drawnGeneration) dumpScreen(h, m);
    h.drawnGeneration = m.generation;
    h.drawnBlinkStep = frameCounter / cursorBlinkFrames;
    h.lastFrameNanos = now;
}

} // namespace

bool tooSmall(const TerminalHost& h)
{
    return h.rows < screenRows || h.columns < screenColumns;
}

bool statusLineShown(const TerminalHost& h)
{
    return h.statusWanted && h.rows > screenRows;
}

// Draws when the machine or the blink phase has changed, at most once a display frame unless
// `now` the course goes idle (the picture must then be complete before the host sleeps).
void updateScreen(TerminalHost& h, Machine& m, int64_t now, bool beforeSleep)
{
    if (h.repaintAtNanos >= 0 && now >= h.repaintAtNanos) {
        h.repaintAtNanos = -1;
        h.shown.valid = false;
        h.tooSmallShown = false;
    }
    const bool changed = m.generation != h.drawnGeneration || !h.shown.valid ||
        h.drawnPrefixMenu != h.decoder.f12Prefix ||
        (statusLineShown(h) && currentNoticeLine(h, now) != h.drawnNoticeLine);
    const bool blinkStep = frameCounterAt(now) / cursorBlinkFrames != h.drawnBlinkStep;
    if (!changed && !blinkStep) return;
    if (!beforeSleep && now - h.lastFrameNanos < nanosPerFrame) return;
    drawScreen(h, m, now);
}

int64_t nextBlinkNanos(const TerminalHost& h, const Machine& m, int64_t now)
{
    if (!m.video.cursorVisible && !h.anyBlinking) return INT64_MAX;
    const int64_t step = (frameCounterAt(now) / cursorBlinkFrames + 1) * cursorBlinkFrames;
    return step * nanosPerFrame + 1;
}

// While the host shows a screen of its own (the terminal too small for the grid, the start card),
// the machine stands still: its clock stops, and with it its waits, its tick and the speaker on
// the clock; the audio device holds its timeline; keys go nowhere, except that F12 Q quits and
// any key takes the start card away. It goes on where it stopped.
void holdMachine(TerminalHost& h, Machine& m)
{
    if (!tooSmall(h) && !h.startCardPending) return;
    releaseEverything(h, m); // keys held now would stay down for ever
    pauseRealtimeClock(h.clock);
    pauseAudio(h.audio, true);
    std::string drawn;
    for (;;) {
        handleSignals(h, m);
        const bool small = tooSmall(h);
        if (!small && (!h.startCardPending || statusLineShown(h))) break;
        const std::string screen =
            small ? tooSmallSequence(h.rows, h.columns) : startCardSequence(h.rows, h.columns);
        if (!h.tooSmallShown || screen != drawn) writeAll(h, screen);
        h.tooSmallShown = true;
        drawn = screen;
        if (h.outputBroken) throw RunEnded{128 + SIGHUP};
        pollfd waits[2] = {{h.input, POLLIN, 0}, {h.wakePipe[0], POLLIN, 0}};
        poll(waits, 2, 250);
        if (waits[1].revents & POLLIN) drainWakePipe(h);
        for (const InputItem& item : takeInput(h, realtimeNanos(h.clock))) {
            if (item.kind == InputKind::quit) throw RunEnded{0};
            if (item.kind == InputKind::key && !item.event.release && !small) h.startCardPending = false;
        }
    }
    h.startCardPending = false;
    h.decoder.pending.clear(); // a lone Esc of the wait is no key of the course's
    h.pendingSinceNanos = -1;
    resumeRealtimeClock(h.clock);
    pauseAudio(h.audio, false);
    h.shown.valid = false;
    h.tooSmallShown = false;
}

} // namespace zeb
