// The web page's host: the course compiled to WebAssembly, its screen in a canvas, its keys from
// the page's keyboard events, its speaker through Web Audio and its printer in a panel of the page.
// The files: web_host.cpp (the poll, the clock, the trace, the notices and the course map),
// web_keys.cpp (key codes to make and break codes, the F12 commands), web_screen.cpp (the canvas,
// the text copy and the strip), web_audio.cpp (the audio device of the page), web_options.cpp
// (the address's options), web_script.cpp (scripts played on the machine's clock),
// web_print_queue.cpp (no print queue in a page) and web_main.cpp (the run and its restarts).
// The page's side is in web/page.js; the two talk through web_page.h.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/audio.h"
#include "platform/host/course_map.h"
#include "platform/host/font.h"
#include "platform/host/host_hints.h"
#include "platform/host/options.h"
#include "platform/host/realtime.h"
#include "platform/host/render.h"
#include "platform/host/script.h"
#include "platform/resident.h"

namespace zeb {

// One key event of the page: KeyboardEvent.code, and the character its key typed (-1: none, or
// the machine's layout decides).
struct PageKey {
    std::string code;
    bool down = false;
    bool repeat = false;
    int character = -1;
    bool alt = false;
    bool ctrl = false;
    bool altGraph = false; // the character was typed with AltGr
};

// What the canvas, the text copy and the strip show, to find what the next frame draws again.
struct PageScreen {
    bool valid = false;
    ShownText text;
    bool blinkEnabled = true;
    bool monochrome = false;
    int borderColour = -1;
    std::string strip; // the strip's contents as last sent
};

// A script played on the machine's clock (web_script.cpp): its steps, the keys it has
// scheduled, and the screens it printed, as the headless host prints them.
struct PageScript {
    bool active = false;
    std::vector<ScriptStep> steps;
    size_t nextStep = 0;
    int64_t stepReadyNanos = 0;
    std::deque<std::pair<int64_t, KeyEvent>> pendingKeys;
    int64_t untilDeadlineNanos = -1;
    std::string output;
    int failures = 0;
};

struct WebHost {
    Options options{};
    RealtimeClock clock{};
    Font font{};
    RenderOptions renderOptions{};
    Image image{};
    // The screen as the canvas takes it: R, G, B, A bytes a pixel (each a little-endian 0xAABBGGRR).
    std::vector<uint32_t> rgba;
    PageScreen shown{};
    bool screenTextPending = false; // the picture's text has changed since the page had it
    int64_t screenTextSentNanos = -1'000'000'000'000;
    uint64_t drawnGeneration = 0;
    int64_t lastFrameNanos = -1'000'000'000;
    int64_t lastYieldNanos = 0;
    int64_t busySinceNanos = 0; // the course has been busy since its last rest
    std::string noticeText;
    SoundNoticeState soundNotice; // Esc switched the sound: the strip says so for a while

    // Keys.
    std::deque<PageKey> keys; // from the page, taken at the next poll
    std::vector<std::string> downCodes; // keys whose make the machine has had
    std::vector<KeyEvent> downMakes; // ... and the make it had
    bool hostPrefix = false; // F12 was pressed: the next key is a command of the page
    bool rightAltHeld = false;
    bool rightAltSent = false;
    std::vector<KeyEvent> commandBreaks;
    int64_t commandBreaksNanos = 0;
    bool releaseAll = false; // the page lost the keys

    // Sound: the device opens at the page's first gesture.
    AudioDevice audio;
    bool soundWanted = false; // the page has had its gesture
    bool soundRefused = false; // the page cannot play sound
    int64_t audioStartFrame = 0; // the audio clock's frame of the timeline's first sample
    int64_t audioRenderedFrames = 0;
    std::vector<float> audioChunk;
    std::vector<float> audioSound; // chunks without silence between them, played as one
    int64_t audioQuietSinceNanos = -1; // the speaker has been quiet since then (-1: it sounds)
    bool audioResting = false; // the page's audio rests meanwhile

    // Printing.
    int printouts = 0;

    uint8_t keptVisited = 0; // the sections visited as the page's storage has them

    // Restarting at another place (the page's "Go on where you stopped").
    bool restartWanted = false;
    int restartSection = 0;
    int restartPage = 1;

    PageScript script{};
    CourseMap courseMap{}; // F12 M
};

// web_host.cpp: the one host of the page, for the functions the page calls.
WebHost* activeWebHost();
void attachWebHost(Machine& m, WebHost& h);
void detachWebHost(Machine& m, WebHost& h);

// web_screen.cpp
void loadPageFont(WebHost& h, const Machine& m);
// Draws what changed since the last frame, when a frame is due; the text copy and the strip too.
void drawIfDue(WebHost& h, Machine& m, int64_t now);
// The text copy of the screen follows the picture once the screen is still (the course rests
// for at least `screenTextSettleNanos`: `resting`), and at least once a second while it moves.
constexpr int64_t screenTextSettleNanos = 100'000'000;
void sendScreenTextIfDue(WebHost& h, int64_t now, bool resting);
// When the picture next has to change if nothing else happens (INT64_MAX: never).
int64_t nextFrameNanos(const WebHost& h, const Machine& m, int64_t now);

// web_keys.cpp
void takePageKeys(WebHost& h, Machine& m, int64_t now);
// Keys held would stay down for ever once the page loses the keys (or the map takes them).
void releasePageKeys(WebHost& h, Machine& m);
void giveCommandBreaks(WebHost& h, Machine& m, int64_t now);
int64_t commandBreaksWakeNanos(const WebHost& h, const Machine& m, int64_t now);

// web_audio.cpp: the timeline's samples rendered ahead of the page's audio clock.
void startPageSound(WebHost& h, Machine& m);
void pumpPageSound(WebHost& h, Machine& m, int64_t now);
int64_t pageSoundWakeNanos(WebHost& h, int64_t now);

// web_options.cpp: "start=5.6", "display=mono", ... into the options; false with a message for
// the page.
bool parsePageOptions(const std::vector<std::string>& pairs, Options& options, std::string& error);

// web_script.cpp
bool startPageScript(WebHost& h, const std::string& text, std::string& error);
void runPageScript(WebHost& h, Machine& m, int64_t now);
int64_t pageScriptWakeNanos(const WebHost& h, int64_t now);

} // namespace zeb
