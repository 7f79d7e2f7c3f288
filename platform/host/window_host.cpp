// The window host: the machine's screen in an SDL2 window, its keyboard from SDL's key and text
// events and its speaker through audio.h and its clock through realtime.h; its keys are in
// window_keys.cpp, its picture in window_screen.cpp.
//
// Time: the course's polls land in windowPoll. While the course is busy, events are taken at
// most once a millisecond and frames drawn at most 70 times a second; once it only spins, the
// host sleeps in SDL_WaitEventTimeout until the next tick, the next blink phase or frame, or an
// event (a key, the window, the audio thread's wake-up).
//
// Set ZEB_TRACE_KEYS=1 to add every key event the machine gets to the --trace file, as
// "key SCAN make|break [extended] [char CODE]".
#include "interactive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/host/key_hold.h"
#include "realtime_host.h"
#include "session_bus.h"
#include "window_host.h"

namespace zeb {

namespace {

constexpr int64_t pumpIntervalNanos = 1'000'000; // events are taken at least once a ms
constexpr int longestWaitMillis = 250;
constexpr const char* windowTitle = "ZEB Primer";

// --- events and the poll -----------------------------------------------------------------

void handleEvent(WindowHost& h, Machine& m, const SDL_Event& event, int64_t now)
{
    if (event.type == h.wakeEventType) {
        h.wakePosted = false;
        return;
    }
    switch (event.type) {
    case SDL_QUIT: throw RunEnded{0};
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: throw RunEnded{0};
        case SDL_WINDOWEVENT_FOCUS_LOST: releaseAllKeys(h, m); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED: h.exposed = true; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: handleKeyDown(h, m, event.key, now); break;
    case SDL_KEYUP: handleKeyUp(h, m, event.key); break;
    case SDL_TEXTINPUT: handleText(h, m, event.text.text); break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_MIDDLE) pasteSelection(h);
        break;
    default: break;
    }
}

void pumpEvents(WindowHost& h, Machine& m, int64_t now)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(h, m, event, now);
    if (h.pending.active && now >= h.pending.deadlineNanos) flushPendingKey(h, m);
    giveCommandBreaks(h, m, now);
}

// While the course map is up the machine stands still: its clock, its waits and the speaker
// stop, and the window shows the map over the screen until a digit or Esc takes it away.
void holdForCourseMap(WindowHost& h, Machine& m)
{
    if (!h.courseMap.shown) return;
    releaseAllKeys(h, m); // keys held now would stay down for ever
    pauseRealtimeClock(h.clock);
    pauseAudio(h.audio, true);
    while (h.courseMap.shown) {
        const int64_t now = realtimeNanos(h.clock);
        // The map's keys see the screen with the map too: a picture of the window (F12 W)
        // shows it as it is.
        const ScreenWithMap lent(m, h.courseMap);
        drawNow(h, m, now);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, longestWaitMillis)) {
            handleEvent(h, m, event, now);
            pumpEvents(h, m, now);
        }
    }
    resumeRealtimeClock(h.clock);
    pauseAudio(h.audio, false);
    h.presentWanted = true;
}

void windowPoll(void* self, Machine& m, int idlePolls)
{
    auto& h = *static_cast<WindowHost*>(self);
    int64_t now = realtimeNanos(h.clock);
    const bool speakerChanged = audioPoll(m, h.audio, now);
    const bool idle = idlePolls >= idlePollsBeforeSleep && !speakerChanged;
    if (idle || now >= h.nextPumpNanos) {
        pumpEvents(h, m, now);
        h.nextPumpNanos = now + pumpIntervalNanos;
    }
    holdForCourseMap(h, m);
    now = realtimeNanos(h.clock);
    driveCourseMap(h.courseMap, m, now);
    feedPastedText(h, m, now);
    // Esc switched the sound: the strip says so for a while (standard error does not).
    if (const std::optional<std::string> notice = soundNoticeChange(h.soundNotice, m, now, h.noticeText))
        setNotice(h, *notice);
    drawIfDue(h, m, now, idle);
    if (!idle) return;
    // The course only spins: sleep until something it could see may have changed.
    int64_t wake = idleWakeNanos(m, now, !audioIsOpen(h.audio));
    wake = std::min(wake, nextFrameNanos(h, m, now));
    if (h.pending.active) wake = std::min(wake, h.pending.deadlineNanos);
    if (!h.commandBreaks.empty()) wake = std::min(wake, heldKeysWakeNanos(m, now, h.commandBreaksNanos));
    if (h.soundNotice.endsNanos >= 0) wake = std::min(wake, h.soundNotice.endsNanos);
    if (h.pasteWaitSinceNanos >= 0) wake = std::min(wake, h.pasteWaitSinceNanos + pastedKeysWaitNanos);
    const int millis = waitMillis(now, wake, longestWaitMillis);
    if (millis <= 0) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, millis)) {
        now = realtimeNanos(h.clock);
        handleEvent(h, m, event, now);
        pumpEvents(h, m, now);
    }
    now = realtimeNanos(h.clock);
    audioPoll(m, h.audio, now);
    if (h.pending.active && now >= h.pending.deadlineNanos) flushPendingKey(h, m);
    giveCommandBreaks(h, m, now);
    drawIfDue(h, m, now, true);
}

int64_t windowNow(void* self)
{
    return realtimeNanos(static_cast<WindowHost*>(self)->clock);
}

void windowTrace(void* self, std::string_view kind, std::string_view arguments)
{
    auto& h = *static_cast<WindowHost*>(self);
    writeTraceLine(h.trace, realtimeNanos(h.clock), kind, arguments);
}

void windowNotice(void* self, std::string_view text)
{
    auto& h = *static_cast<WindowHost*>(self);
    std::cerr << "zebprimer: " << text << "\n";
    setNotice(h, std::string(text));
}

void wakeFromAudio(void* context)
{
    auto& h = *static_cast<WindowHost*>(context);
    if (h.wakePosted.exchange(true)) return; // one wake-up waiting is enough
    SDL_Event event{};
    event.type = h.wakeEventType;
    SDL_PushEvent(&event);
}

// Everything the window host holds, let go in the right order on every way out.
struct WindowGuard {
    WindowHost& h;
    Machine& m;
    ~WindowGuard()
    {
        closeAudio(h.audio);
        m.host = Host{};
        closeTraceFile(h.trace);
        // A trace that failed while the run went on (a full disk, say).
        if (const std::string problem = traceProblemToTell(h.trace); !problem.empty())
            std::cerr << "zebprimer: " << problem << "\n";
        if (h.window) SDL_DestroyWindow(h.window);
        SDL_Quit();
    }
};

} // namespace

int runWindowHost(const Options& options, Machine& m, const SessionFunction& runSession, bool& available)
{
    available = false;
    // The screen saver may take over while a page waits for the learner.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // With an X display and no Wayland one, SDL would try Wayland too when X fails, and its
    // library would add a complaint of its own to ours.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
    if (!(askedDriver && *askedDriver) && x11 && *x11 && !(wayland && *wayland))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    bool initialised = false;
    {
        const NoSessionBusLaunch noLaunch; // no bus of its own started for SDL (session_bus.h)
        initialised = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER); // for this run only
    if (!initialised) return 2;
    // Without a display SDL may fall back on a driver that shows nothing: no window then,
    // unless one was asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
        !(wanted && std::string(wanted) == driver)) {
        SDL_Quit();
        return 2;
    }
    // X draws the window's pixels from shared memory, no OpenGL needed: SDL would otherwise
    // put a GL texture between them (with no graphics hardware, a software GL of 50 MB and a
    // dozen threads) for a picture of which a frame changes a few rows.
    if (driver && std::string(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    WindowHost h;
    h.options = &options;
    WindowGuard guard{h, m};
    h.renderOptions.phosphor = options.phosphor;
    h.renderOptions.statusStrip = options.statusStrip;
    const int imageWidth = renderedWidth(h.renderOptions), imageHeight = renderedHeight(h.renderOptions);
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    int width = imageWidth, height = imageHeight;
    initialWindowSize(options, usable.w, usable.h, imageWidth, imageHeight, width, height);
    // Full screen from the start: made so before the window is first shown, with or without a
    // window manager (window_fullscreen.cpp); F11 then gives the window its first size.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_HIDDEN;
    h.window =
        SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!h.window) return 2;
    SDL_SetWindowMinimumSize(h.window, imageWidth / 2, imageHeight / 2);
    if (options.fullscreen) {
        setFullscreen(h, true);
        SDL_ShowWindow(h.window);
    }
    available = true;

    h.wakeEventType = SDL_RegisterEvents(1);
    if (!options.trace.empty()) {
        if (!openTraceFile(h.trace, options.trace))
            std::cerr << "zebprimer: " << traceProblemToTell(h.trace) << "\n";
    }
    const char* traceKeys = std::getenv("ZEB_TRACE_KEYS");
    h.traceKeys = traceKeys && *traceKeys && std::string(traceKeys) != "0";
    startRealtimeClock(h.clock);
    attachRealtimeHost(
        m, Host{&h, windowPoll, windowNow, windowTrace, windowNotice}, options, h.audio, wakeFromAudio);
    SDL_StartTextInput();
    std::string message;
    const int status = runSession(m, message);
    if (!message.empty()) std::cerr << "zebprimer: " << message << "\n";
    return status;
}

} // namespace zeb
