// The window host's record and the operations its files share: window_host.cpp (set-up, events,
// the poll), window_keys.cpp (keys to make and break codes, the F12 commands), window_screen.cpp
// (the picture: its size and place, what changed since the last frame, the icon),
// window_fullscreen.cpp (full screen) and window_pictures.cpp (pictures saved with F12). Only the
// window host includes this.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "audio.h"
#include "course_map.h"
#include "font.h"
#include "host_hints.h"
#include "options.h"
#include "platform/resident.h"
#include "realtime.h"
#include "render.h"
#include "scale.h"
#include "trace_writer.h"

namespace zeb {

constexpr int64_t windowNanosPerSecond = 1'000'000'000;

struct PendingKey {
    bool active = false;
    KeyEvent event{};
    SDL_Keycode symbol = 0; // the layout's unshifted symbol for the key
    int64_t deadlineNanos = 0;
};

// What the machine's picture (WindowHost::image) shows, to find what the next frame has to draw
// again.
struct DrawnPicture {
    bool valid = false; // false: draw everything
    ShownText text;
    bool blinkEnabled = true;
    bool monochrome = false;
    int borderColour = 0;
    // The status strip's inputs.
    uint8_t lockLights = 0;
    std::string notice;
    int noticeLine = -1;
    AwaitedKey awaitedKey = AwaitedKey::none;
    bool prefixMenu = false;
    std::string place;
};

struct WindowHost {
    const Options* options = nullptr;
    SDL_Window* window = nullptr;
    Font font{};
    bool fontLoaded = false;
    bool iconSet = false;
    RenderOptions renderOptions{};
    Image image{}; // the machine's picture at its own size
    // The window's picture, as large as the window: the machine's scaled into `placed`, black
    // around it. Kept between frames: a frame scales again only the rows that changed.
    Image shown{};
    SDL_Rect placed{};
    Scaling scaling{};
    bool shownValid = false; // false: lay out and scale everything (a new size)
    RealtimeClock clock{};
    AudioDevice audio;
    uint32_t wakeEventType = 0;
    std::atomic<bool> wakePosted{false};

    // Drawing.
    bool presentWanted = true; // a frame is wanted for more than the machine's changes (a notice, F12)
    bool exposed = true; // the window needs all of its pixels again (shown, uncovered, resized)
    uint64_t drawnGeneration = 0;
    int64_t drawnCursorPhase = -1;
    int64_t drawnCharacterPhase = -1;
    bool cursorBlinks = false; // as of the last frame: the cursor is shown
    bool charactersBlink = false; // as of the last frame: some cell blinks
    int64_t lastRenderNanos = -windowNanosPerSecond;
    int64_t changeSeenNanos = -1; // when a frame was first wanted that is not drawn yet
    int64_t nextPumpNanos = 0;
    DrawnPicture drawn{};
    bool sharpAspectKept = true; // --sharp found whole multiples near 4:3

    // Keys.
    std::array<bool, SDL_NUM_SCANCODES> down{}; // keys whose make the machine has had
    std::array<KeyEvent, SDL_NUM_SCANCODES> madeAs{}; // ... and the make it had
    PendingKey pending{};
    // The breaks of the keys an F12 command pressed together, let go a hold time after their
    // makes: the course looks at Ctrl and Alt as held when it takes the Del of Ctrl+Alt+Del.
    std::vector<KeyEvent> commandBreaks;
    int64_t commandBreaksNanos = 0;
    bool swallowText = false; // the next text event belongs to a key already dealt with
    bool rightAltHeld = false; // the learner holds Right Alt
    bool rightAltSent = false; // the machine has Right Alt down
    bool hostPrefix = false; // F12 was pressed: the next key is a host command
    CourseMap courseMap; // F12 M
    bool fullscreen = false;
    bool screenCovered = false; // full screen of our own making (no window manager)
    SDL_Rect windowedPlace{}; // ... and the window's place and size before it
    std::deque<uint8_t> pastedText; // code page 437, '\r' for a line's end (window_paste.cpp)
    int64_t pasteWaitSinceNanos = -1;
    std::string noticeText;
    SoundNoticeState soundNotice; // Esc's notice, for a while
    int64_t noticeSinceNanos = 0; // when it came: it may have the strip to itself a while
    size_t noticeLineCount = 0; // the lines it takes alone

    TraceFile trace;
    bool traceKeys = false;
};

// window_screen.cpp
// The first window's size for a picture of imageWidth x imageHeight, on the desktop's usable
// area of usableWidth x usableHeight.
void initialWindowSize(const Options& options, int usableWidth, int usableHeight, int imageWidth,
    int imageHeight, int& width, int& height);
// Where the picture goes in an output of outWidth x outHeight pixels (see window_screen.cpp);
// aspectKept, when given, says whether --sharp found whole multiples near the aspect.
SDL_Rect pictureRect(int outWidth, int outHeight, int imageWidth, int imageHeight, Aspect aspect, bool sharp,
    bool* aspectKept = nullptr);
void loadScreenFont(WindowHost& h, const Machine& m);
// The renderer's options for the machine and the strip as they are now.
RenderOptions currentRenderOptions(const WindowHost& h, const Machine& m);
// Draws a frame when one is due: at once when the course has settled (it only waits), else at
// most once a display frame while it keeps changing the screen.
void drawIfDue(WindowHost& h, Machine& m, int64_t now, bool settled);
// Brings the window's picture (h.shown) and the window up to date now.
void drawNow(WindowHost& h, Machine& m, int64_t now);
// When the picture next has to change, if nothing else happens: INT64_MAX for never.
int64_t nextFrameNanos(const WindowHost& h, const Machine& m, int64_t now);
void setNotice(WindowHost& h, std::string text);

// window_fullscreen.cpp: full screen on or off, with or without a window manager.
void setFullscreen(WindowHost& h, bool on);

// window_pictures.cpp: a picture into the pictures folder, of the screen at its own size or of
// the window as shown.
void savePicture(WindowHost& h, Machine& m, bool asShown);

// window_paste.cpp: pasted text, given to the machine as the course takes its keys.
void pasteText(WindowHost& h, std::string_view utf8);
// The desktop's selection (the middle mouse button).
void pasteSelection(WindowHost& h);
void feedPastedText(WindowHost& h, Machine& m, int64_t now);

// window_keys.cpp
void handleKeyDown(WindowHost& h, Machine& m, const SDL_KeyboardEvent& key, int64_t now);
void handleKeyUp(WindowHost& h, Machine& m, const SDL_KeyboardEvent& key);
void handleText(WindowHost& h, Machine& m, const char* utf8);
// A character key whose text did not come in time goes to the machine as it is.
void flushPendingKey(WindowHost& h, Machine& m);
// The breaks of an F12 command's keys, once their hold time is over at `now` (INT64_MAX: at once).
void giveCommandBreaks(WindowHost& h, Machine& m, int64_t now);
// Keys held when the window loses the keyboard would stay down for ever: they are let go.
void releaseAllKeys(WindowHost& h, Machine& m);
// A key pressed while the course map is up: a digit 1 to 8 goes to that section, Esc back.
void handleMapKey(WindowHost& h, Machine& m, const SDL_KeyboardEvent& key);

} // namespace zeb
