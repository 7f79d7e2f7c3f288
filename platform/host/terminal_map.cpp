// The course map in the terminal (F12 M): drawn over the screen, the status line under it, while
// the machine stands still as it does for the host's other screens (holdMachine); its keys are
// the digits 1 to 8 (the top row's, the keypad's), Esc, and F12 with its letters (F12 M again
// takes the map away, F12 Q quits).
#include <poll.h>
#include <signal.h>

#include <chrono>

#include "platform/errors.h"
#include "terminal_host.h"

namespace zeb {

namespace {

constexpr int mapPollMillis = 250;

// The section a key of the map stands for, 0 for none: the digits 1 to 8 of the top row (scan
// codes 2 to 9) and of the keypad (as the kitty protocol reports it).
int sectionOfKey(const KeyEvent& e)
{
    if (e.character >= '1' && e.character <= '8') return e.character - '0';
    if (e.extended) return 0;
    if (e.scanCode >= 2 && e.scanCode <= 9) return e.scanCode - 1;
    constexpr uint8_t keypad[] = {79, 80, 81, 75, 76, 77, 71, 72}; // keypad 1 to 8
    for (int section = 1; section <= 8; ++section) {
        if (e.scanCode == keypad[section - 1]) return section;
    }
    return 0;
}

// The wall clock: the machine's stands still meanwhile, and a lone Esc is told from the start of
// a sequence by the time that passes.
int64_t wallNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void drawMap(TerminalHost& h, Machine& m)
{
    const ScreenWithMap lent(m, h.courseMap);
    h.drawnGeneration = ~0ull;
    updateScreen(h, m, realtimeNanos(h.clock), true);
}

} // namespace

void holdForCourseMap(TerminalHost& h, Machine& m)
{
    if (!h.courseMap.shown || tooSmall(h)) return;
    releaseEverything(h, m); // keys held now would stay down for ever
    pauseRealtimeClock(h.clock);
    pauseAudio(h.audio, true);
    if (!h.decoder.pending.empty()) h.pendingSinceNanos = wallNanos();
    while (h.courseMap.shown && !tooSmall(h)) {
        handleSignals(h, m);
        drawMap(h, m);
        if (h.outputBroken) throw RunEnded{128 + SIGHUP};
        pollfd waits[2] = {{h.input, POLLIN, 0}, {h.wakePipe[0], POLLIN, 0}};
        const int millis =
            h.pendingSinceNanos >= 0 ? static_cast<int>(escapeWaitNanos / nanosPerMilli) + 1 : mapPollMillis;
        poll(waits, 2, millis);
        if (waits[1].revents & POLLIN) drainWakePipe(h);
        for (const InputItem& item : takeInput(h, wallNanos())) {
            if (item.kind == InputKind::quit) throw RunEnded{0};
            if (item.kind == InputKind::courseMap) closeCourseMap(h.courseMap);
            if (item.kind != InputKind::key || item.event.release || !h.courseMap.shown) continue;
            if (item.event.scanCode == escScan && !item.event.extended) {
                closeCourseMap(h.courseMap);
            } else if (const int section = sectionOfKey(item.event); section != 0) {
                chooseSection(h.courseMap, m, section);
            }
        }
    }
    h.pendingSinceNanos = h.decoder.pending.empty() ? -1 : realtimeNanos(h.clock);
    resumeRealtimeClock(h.clock);
    pauseAudio(h.audio, false);
    h.drawnGeneration = ~0ull;
}

} // namespace zeb
