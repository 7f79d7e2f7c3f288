// The web page's host: the course's polls land in webPoll. While the course is busy, the page
// gets its turn at least every few milliseconds (keys, the audio clock), and the picture is drawn
// when the course rests; once the course only spins, the host waits in the page's event loop
// until the next tick, the next blink phase or frame, the next audio chunk or a key, whichever
// comes first, so that an idle page costs next to nothing. The machine's clock is the page's
// monotonic clock.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/course_outline.h"
#include "platform/errors.h"
#include "platform/host/host_hints.h"
#include "platform/host/trace_writer.h"
#include "platform/speaker.h"
#include "web_host.h"
#include "web_page.h"

namespace zeb {

namespace {

constexpr int64_t busyYieldNanos = 8'000'000; // a busy course lets the page in this often
constexpr int longestWaitMillis = 1000; // a safety net: the page wakes the host for its events
constexpr int64_t nanosPerSecond = 1'000'000'000;
constexpr const char* printerNotice = "Printer output: the printer panel below the screen";

WebHost* pageHost = nullptr; // the host of the run in progress, for the page's calls

void takeRequests(WebHost& h, Machine& m, int64_t now)
{
    if (h.restartWanted) throw RunEnded{0};
    takePageKeys(h, m, now);
    if (h.soundWanted && !audioIsOpen(h.audio) && !h.soundRefused) startPageSound(h, m);
    runPageScript(h, m, now);
}

// Everything that may have changed at `now` but the picture; true when the speaker's state
// changed.
bool catchUp(WebHost& h, Machine& m, int64_t now)
{
    takeRequests(h, m, now);
    pumpPageSound(h, m, now);
    const bool speakerChanged = audioPoll(m, h.audio, now);
    giveCommandBreaks(h, m, now);
    return speakerChanged;
}

// When the idle course may see something new of its own: the next tick while it watches the
// clock (a wait, an animation), and the speaker's next event on the clock: the start of a
// queued tone, or the end of the sounding one when the course waits for it. A page waiting for a
// key then sleeps until the key, or until its cursor blinks.
int64_t courseWakeNanos(const WebHost& h, Machine& m, int64_t now)
{
    const bool watchesTime = m.clockRead;
    const bool watchesSpeaker = m.speakerRead;
    m.clockRead = false;
    m.speakerRead = false;
    int64_t wake = watchesTime ? nextTickNanos(m) : INT64_MAX;
    if (!audioIsOpen(h.audio)) {
        const int64_t tone = watchesSpeaker ? speakerNextEventNanos(m) : speakerNextStartNanos(m);
        if (tone >= 0) wake = std::min(wake, tone);
    }
    return std::max(wake, now);
}

// While the course map is up the machine stands still (its clock, its waits, the speaker), and
// the page shows the map over the screen until a digit or Esc takes it away.
void holdForCourseMap(WebHost& h, Machine& m)
{
    if (!h.courseMap.shown) return;
    releasePageKeys(h, m);
    pauseRealtimeClock(h.clock);
    bool drawWanted = true;
    while (h.courseMap.shown) {
        if (drawWanted) {
            const ScreenWithMap lent(m, h.courseMap);
            h.lastFrameNanos = -nanosPerSecond; // the machine's clock stands still: draw now
            drawIfDue(h, m, realtimeNanos(h.clock));
            sendScreenTextIfDue(h, realtimeNanos(h.clock), true);
        }
        pageWait(longestWaitMillis);
        drawWanted = !h.keys.empty();
        takeRequests(h, m, realtimeNanos(h.clock));
    }
    resumeRealtimeClock(h.clock);
    h.lastFrameNanos = -nanosPerSecond;
}

void webPoll(void* self, Machine& m, int idlePolls)
{
    auto& h = *static_cast<WebHost*>(self);
    int64_t now = realtimeNanos(h.clock);
    bool speakerChanged = catchUp(h, m, now);
    if (h.courseMap.shown) {
        holdForCourseMap(h, m);
        now = realtimeNanos(h.clock);
        speakerChanged = catchUp(h, m, now);
    }
    driveCourseMap(h.courseMap, m, now);
    if (const std::optional<std::string> notice = soundNoticeChange(h.soundNotice, m, now, h.noticeText))
        h.noticeText = *notice;
    if (m.visitedSections != h.keptVisited) {
        h.keptVisited = m.visitedSections;
        pageKeepVisited(h.keptVisited);
    }
    const bool idle = idlePolls >= idlePollsBeforeSleep && !speakerChanged;
    if (!idle) {
        // A busy course's picture is drawn when it rests, as one frame for all it changed on
        // the way, or at the display's pace once it has been busy for a frame's time.
        if (now - h.busySinceNanos >= nanosPerFrame) drawIfDue(h, m, now);
        sendScreenTextIfDue(h, now, false);
        if (now - h.lastYieldNanos < busyYieldNanos) return;
        pageWait(0);
        h.lastYieldNanos = realtimeNanos(h.clock);
        return;
    }
    drawIfDue(h, m, now);
    int64_t wake = courseWakeNanos(h, m, now);
    wake = std::min(wake, nextFrameNanos(h, m, now));
    wake = std::min(wake, pageSoundWakeNanos(h, now));
    wake = std::min(wake, commandBreaksWakeNanos(h, m, now));
    wake = std::min(wake, pageScriptWakeNanos(h, now));
    if (h.soundNotice.endsNanos >= 0) wake = std::min(wake, h.soundNotice.endsNanos);
    sendScreenTextIfDue(h, now, wake - now >= screenTextSettleNanos);
    pageWait(waitMillis(now, wake, longestWaitMillis));
    now = realtimeNanos(h.clock);
    h.lastYieldNanos = now;
    h.busySinceNanos = now;
    catchUp(h, m, now);
    drawIfDue(h, m, now); // a blink phase, a notice in the strip
}

int64_t webNow(void* self)
{
    return realtimeNanos(static_cast<WebHost*>(self)->clock);
}

void webTrace(void* self, std::string_view kind, std::string_view arguments)
{
    auto& h = *static_cast<WebHost*>(self);
    std::string line = traceLine(realtimeNanos(h.clock), kind, arguments);
    line.pop_back();
    pageTrace(line.c_str());
    // The place is kept as the learner goes: a tab is closed without a word to the course.
    int section = 0, page = 0;
    if (kind == "page" && std::sscanf(std::string(arguments).c_str(), "%d %d", &section, &page) == 2 &&
        section != 0)
        pageKeepPlace(section, page);
}

void webNotice(void* self, std::string_view text)
{
    auto& h = *static_cast<WebHost*>(self);
    h.noticeText = std::string(text);
    std::fprintf(stderr, "zebprimer: %s\n", h.noticeText.c_str());
}

void webPrintout(void* self, std::string_view text)
{
    auto& h = *static_cast<WebHost*>(self);
    pagePrintout(std::string(text).c_str());
    if (h.printouts++ == 0) h.noticeText = printerNotice;
}

} // namespace

WebHost* activeWebHost()
{
    return pageHost;
}

void attachWebHost(Machine& m, WebHost& h)
{
    pageHost = &h;
    startRealtimeClock(h.clock);
    h.renderOptions.phosphor = h.options.phosphor;
    h.renderOptions.statusStrip = false; // the page draws the strip
    h.renderOptions.borderPixels = 0; // and the border around the canvas
    m.host = Host{&h, webPoll, webNow, webTrace, webNotice, webPrintout};
    std::string outline;
    for (const SectionOutline& section : courseOutline)
        outline += std::to_string(section.pages) + " " + std::string(section.name) + "\n";
    pageSetOutline(outline.c_str());
}

void detachWebHost(Machine& m, WebHost& h)
{
    if (pageHost == &h) pageHost = nullptr;
    closeAudio(h.audio);
    m.host = Host{};
}

} // namespace zeb
