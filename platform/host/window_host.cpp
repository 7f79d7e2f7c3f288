// The window host: the machine's screen in an SDL2 window, its keyboard from SDL's key and text
// events, its speaker through audio.h and its clock through realtime.h.
//
// Keys: SDL's scan codes (the key's place on the keyboard) give the set 1 make and break codes;
// a character key's make waits a moment for the text event SDL sends after it, so that the
// learner's own layout decides the character (the machine's Shift and Caps Lock decide the case
// of letters, as they would on the machine). Right Alt is Alt, except when it types a character
// (AltGr): the machine then sees it released for that key. F11 and F12 are the host's own: F11
// (or Alt+Enter) toggles full screen, F12 and a letter gives the keys a desktop keeps for itself.
//
// The keypad types what the machine's own Num Lock says, whatever the desktop's Num Lock is.
//
// Time: the course's polls land in windowPoll. While the course is busy, events are taken at
// most once a millisecond and frames drawn at most 70 times a second; once it only spins, the
// host sleeps in SDL_WaitEventTimeout until the next tick, the next blink phase or frame, or an
// event (a key, the window, the audio thread's wake-up).
//
// Set ZEB_TRACE_KEYS=1 to add every key event the machine gets to the --trace file, as
// "key SCAN make|break [extended] [char CODE]".
#include "interactive.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "audio.h"
#include "font.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/resident.h"
#include "platform/settings.h"
#include "platform/user_files.h"
#include "png_writer.h"
#include "realtime.h"
#include "render.h"

namespace zeb {

namespace {

namespace fs = std::filesystem;

constexpr int64_t nanosPerSecond = 1'000'000'000;
constexpr int64_t pumpIntervalNanos = 1'000'000; // events are taken at least once a ms
constexpr int64_t textWaitNanos = 25'000'000; // a character key waits this long for its text
constexpr int longestWaitMillis = 250;
// On a 4:3 screen the 720x400 text area's pixels are 1.35 times as tall as they are wide.
constexpr double fourByThreePixelHeight = (textAreaWidth * 3.0 / 4.0) / textAreaHeight;
constexpr double sharpAspectTolerance = 0.15;
constexpr const char* windowTitle = "ZEB Primer";
// Shown in the status strip while F12 waits for its letter (W, a picture of the window as
// shown, is in --help: the strip has no room left).
constexpr const char* hostKeyMenu = "B Break P PrtSc C Caps N Num S Scroll D Ctrl+Alt+Del Q Quit F12 Picture";

enum class KeyText {
    none, // the key types no text
    typed, // the text SDL sends after the key is its character
    keypad, // the machine's Num Lock decides: SDL's text for it is dropped
};

struct KeyRow {
    SDL_Scancode sdl;
    uint8_t scanCode; // set 1 make code
    bool extended; // sent with the E0 prefix
    KeyText text;
};

// Every key of the machine's keyboard, and the grey keys of later keyboards, by SDL scan code.
constexpr KeyRow keyRows[] = {
    {SDL_SCANCODE_ESCAPE, 1, false, KeyText::none}, {SDL_SCANCODE_1, 2, false, KeyText::typed},
    {SDL_SCANCODE_2, 3, false, KeyText::typed}, {SDL_SCANCODE_3, 4, false, KeyText::typed},
    {SDL_SCANCODE_4, 5, false, KeyText::typed}, {SDL_SCANCODE_5, 6, false, KeyText::typed},
    {SDL_SCANCODE_6, 7, false, KeyText::typed}, {SDL_SCANCODE_7, 8, false, KeyText::typed},
    {SDL_SCANCODE_8, 9, false, KeyText::typed}, {SDL_SCANCODE_9, 10, false, KeyText::typed},
    {SDL_SCANCODE_0, 11, false, KeyText::typed}, {SDL_SCANCODE_MINUS, 12, false, KeyText::typed},
    {SDL_SCANCODE_EQUALS, 13, false, KeyText::typed}, {SDL_SCANCODE_BACKSPACE, 14, false, KeyText::none},
    {SDL_SCANCODE_TAB, 15, false, KeyText::none}, {SDL_SCANCODE_Q, 16, false, KeyText::typed},
    {SDL_SCANCODE_W, 17, false, KeyText::typed}, {SDL_SCANCODE_E, 18, false, KeyText::typed},
    {SDL_SCANCODE_R, 19, false, KeyText::typed}, {SDL_SCANCODE_T, 20, false, KeyText::typed},
    {SDL_SCANCODE_Y, 21, false, KeyText::typed}, {SDL_SCANCODE_U, 22, false, KeyText::typed},
    {SDL_SCANCODE_I, 23, false, KeyText::typed}, {SDL_SCANCODE_O, 24, false, KeyText::typed},
    {SDL_SCANCODE_P, 25, false, KeyText::typed}, {SDL_SCANCODE_LEFTBRACKET, 26, false, KeyText::typed},
    {SDL_SCANCODE_RIGHTBRACKET, 27, false, KeyText::typed}, {SDL_SCANCODE_RETURN, 28, false, KeyText::none},
    {SDL_SCANCODE_LCTRL, 29, false, KeyText::none}, {SDL_SCANCODE_A, 30, false, KeyText::typed},
    {SDL_SCANCODE_S, 31, false, KeyText::typed}, {SDL_SCANCODE_D, 32, false, KeyText::typed},
    {SDL_SCANCODE_F, 33, false, KeyText::typed}, {SDL_SCANCODE_G, 34, false, KeyText::typed},
    {SDL_SCANCODE_H, 35, false, KeyText::typed}, {SDL_SCANCODE_J, 36, false, KeyText::typed},
    {SDL_SCANCODE_K, 37, false, KeyText::typed}, {SDL_SCANCODE_L, 38, false, KeyText::typed},
    {SDL_SCANCODE_SEMICOLON, 39, false, KeyText::typed}, {SDL_SCANCODE_APOSTROPHE, 40, false, KeyText::typed},
    {SDL_SCANCODE_GRAVE, 41, false, KeyText::typed}, {SDL_SCANCODE_LSHIFT, 42, false, KeyText::none},
    {SDL_SCANCODE_BACKSLASH, 43, false, KeyText::typed}, {SDL_SCANCODE_NONUSHASH, 43, false, KeyText::typed},
    {SDL_SCANCODE_Z, 44, false, KeyText::typed}, {SDL_SCANCODE_X, 45, false, KeyText::typed},
    {SDL_SCANCODE_C, 46, false, KeyText::typed}, {SDL_SCANCODE_V, 47, false, KeyText::typed},
    {SDL_SCANCODE_B, 48, false, KeyText::typed}, {SDL_SCANCODE_N, 49, false, KeyText::typed},
    {SDL_SCANCODE_M, 50, false, KeyText::typed}, {SDL_SCANCODE_COMMA, 51, false, KeyText::typed},
    {SDL_SCANCODE_PERIOD, 52, false, KeyText::typed}, {SDL_SCANCODE_SLASH, 53, false, KeyText::typed},
    {SDL_SCANCODE_RSHIFT, 54, false, KeyText::none}, {SDL_SCANCODE_KP_MULTIPLY, 55, false, KeyText::keypad},
    {SDL_SCANCODE_LALT, 56, false, KeyText::none}, {SDL_SCANCODE_SPACE, 57, false, KeyText::typed},
    {SDL_SCANCODE_CAPSLOCK, 58, false, KeyText::none}, {SDL_SCANCODE_F1, 59, false, KeyText::none},
    {SDL_SCANCODE_F2, 60, false, KeyText::none}, {SDL_SCANCODE_F3, 61, false, KeyText::none},
    {SDL_SCANCODE_F4, 62, false, KeyText::none}, {SDL_SCANCODE_F5, 63, false, KeyText::none},
    {SDL_SCANCODE_F6, 64, false, KeyText::none}, {SDL_SCANCODE_F7, 65, false, KeyText::none},
    {SDL_SCANCODE_F8, 66, false, KeyText::none}, {SDL_SCANCODE_F9, 67, false, KeyText::none},
    {SDL_SCANCODE_F10, 68, false, KeyText::none}, {SDL_SCANCODE_NUMLOCKCLEAR, 69, false, KeyText::none},
    {SDL_SCANCODE_SCROLLLOCK, 70, false, KeyText::none}, {SDL_SCANCODE_KP_7, 71, false, KeyText::keypad},
    {SDL_SCANCODE_KP_8, 72, false, KeyText::keypad}, {SDL_SCANCODE_KP_9, 73, false, KeyText::keypad},
    {SDL_SCANCODE_KP_MINUS, 74, false, KeyText::keypad}, {SDL_SCANCODE_KP_4, 75, false, KeyText::keypad},
    {SDL_SCANCODE_KP_5, 76, false, KeyText::keypad}, {SDL_SCANCODE_KP_6, 77, false, KeyText::keypad},
    {SDL_SCANCODE_KP_PLUS, 78, false, KeyText::keypad}, {SDL_SCANCODE_KP_1, 79, false, KeyText::keypad},
    {SDL_SCANCODE_KP_2, 80, false, KeyText::keypad}, {SDL_SCANCODE_KP_3, 81, false, KeyText::keypad},
    {SDL_SCANCODE_KP_0, 82, false, KeyText::keypad}, {SDL_SCANCODE_KP_PERIOD, 83, false, KeyText::keypad},
    {SDL_SCANCODE_SYSREQ, 84, false, KeyText::none}, {SDL_SCANCODE_NONUSBACKSLASH, 86, false, KeyText::typed},
    // The grey keys, right Ctrl and Alt, keypad Enter and /, Print Screen: E0-prefixed.
    {SDL_SCANCODE_KP_ENTER, 28, true, KeyText::none}, {SDL_SCANCODE_RCTRL, 29, true, KeyText::none},
    {SDL_SCANCODE_KP_DIVIDE, 53, true, KeyText::keypad}, {SDL_SCANCODE_PRINTSCREEN, 55, true, KeyText::none},
    {SDL_SCANCODE_RALT, 56, true, KeyText::none}, {SDL_SCANCODE_HOME, 71, true, KeyText::none},
    {SDL_SCANCODE_UP, 72, true, KeyText::none}, {SDL_SCANCODE_PAGEUP, 73, true, KeyText::none},
    {SDL_SCANCODE_LEFT, 75, true, KeyText::none}, {SDL_SCANCODE_RIGHT, 77, true, KeyText::none},
    {SDL_SCANCODE_END, 79, true, KeyText::none}, {SDL_SCANCODE_DOWN, 80, true, KeyText::none},
    {SDL_SCANCODE_PAGEDOWN, 81, true, KeyText::none}, {SDL_SCANCODE_INSERT, 82, true, KeyText::none},
    {SDL_SCANCODE_DELETE, 83, true, KeyText::none}, {SDL_SCANCODE_PAUSE, pauseScanCode, false, KeyText::none},
    {SDL_SCANCODE_APPLICATION, 0, false, KeyText::none}, // no such key: ignored
};

const KeyRow* findKeyRow(SDL_Scancode code)
{
    for (const KeyRow& row : keyRows) {
        if (row.sdl == code) return row.scanCode != 0 ? &row : nullptr;
    }
    return nullptr;
}

constexpr KeyEvent ctrlMake{29, false, false, -1};
constexpr KeyEvent altMake{56, false, false, -1};
constexpr KeyEvent rightAltMake{56, true, false, -1};

struct PendingKey {
    bool active = false;
    KeyEvent event{};
    SDL_Keycode symbol = 0; // the layout's unshifted symbol for the key
    int64_t deadlineNanos = 0;
};

struct WindowHost {
    const Options* options = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    Font font{};
    bool fontLoaded = false;
    RenderOptions renderOptions{};
    Image image{};
    RealtimeClock clock{};
    AudioDevice audio;
    uint32_t wakeEventType = 0;
    std::atomic<bool> wakePosted{false};

    // Drawing.
    bool renderWanted = true; // something outside the machine changed (notice, size)
    uint64_t drawnGeneration = 0;
    int64_t drawnCursorPhase = -1;
    int64_t drawnCharacterPhase = -1;
    bool cursorBlinks = false; // as of the last frame: the cursor is shown
    bool charactersBlink = false; // as of the last frame: some cell blinks
    int64_t lastRenderNanos = -nanosPerSecond;
    int64_t nextPumpNanos = 0;

    // Keys.
    std::array<bool, SDL_NUM_SCANCODES> down{}; // keys whose make the machine has had
    std::array<KeyEvent, SDL_NUM_SCANCODES> madeAs{}; // ... and the make it had
    PendingKey pending{};
    bool swallowText = false; // the next text event belongs to a key already dealt with
    bool rightAltHeld = false; // the learner holds Right Alt
    bool rightAltSent = false; // the machine has Right Alt down
    bool hostPrefix = false; // F12 was pressed: the next key is a host command
    bool fullscreen = false;
    std::string noticeText;

    std::ofstream trace;
    bool traceKeys = false;
};

// --- pictures ---------------------------------------------------------------------------

int64_t frameOf(int64_t nanos)
{
    return nanos * framesPerSecond / nanosPerSecond;
}
int64_t frameStartNanos(int64_t frame)
{
    return (frame * nanosPerSecond + framesPerSecond - 1) / framesPerSecond;
}

double pixelHeightOf(Aspect aspect)
{
    return aspect == Aspect::fourByThree ? fourByThreePixelHeight : 1.0;
}

// Where the picture goes in an output of outWidth x outHeight pixels: as large as fits, its
// pixels pixelHeight times as tall as wide; with `sharp`, whole multiples only (width and height
// each), as near the aspect as they come, when at least one multiple fits.
SDL_Rect pictureRect(int outWidth, int outHeight, int imageWidth, int imageHeight, Aspect aspect, bool sharp)
{
    const double pixelHeight = pixelHeightOf(aspect);
    if (sharp) {
        int bestX = 0, bestY = 0;
        int64_t bestArea = 0;
        for (int sx = 1; sx * imageWidth <= outWidth; ++sx) {
            for (int sy = 1; sy * imageHeight <= outHeight; ++sy) {
                const double ratio = static_cast<double>(sy) / sx;
                if (std::abs(ratio / pixelHeight - 1) > sharpAspectTolerance) continue;
                if (static_cast<int64_t>(sx) * sy > bestArea) {
                    bestArea = static_cast<int64_t>(sx) * sy;
                    bestX = sx;
                    bestY = sy;
                }
            }
        }
        // No pair near the aspect fits (a small window): equal multiples, square pixels; none
        // at all when not even one fits, and the picture is scaled down below.
        if (bestArea == 0) bestX = bestY = std::min(outWidth / imageWidth, outHeight / imageHeight);
        if (bestX > 0) {
            const int w = bestX * imageWidth, h = bestY * imageHeight;
            return {(outWidth - w) / 2, (outHeight - h) / 2, w, h};
        }
    }
    const double scale =
        std::min(static_cast<double>(outWidth) / imageWidth, outHeight / (imageHeight * pixelHeight));
    const int w = std::max(1, static_cast<int>(std::lround(imageWidth * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(imageHeight * pixelHeight * scale)));
    return {(outWidth - w) / 2, (outHeight - h) / 2, w, h};
}

// The first window: the largest whole multiple of the picture that fits nine tenths of the
// desktop, or the picture scaled down to fit.
void initialWindowSize(const Options& options, int imageWidth, int imageHeight, int& width, int& height)
{
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int roomWidth = usable.w * 9 / 10, roomHeight = usable.h * 9 / 10;
    const double pixelHeight = pixelHeightOf(options.aspect);
    if (options.sharpScaling) {
        const SDL_Rect r = pictureRect(roomWidth, roomHeight, imageWidth, imageHeight, options.aspect, true);
        width = r.w;
        height = r.h;
        return;
    }
    for (int scale = 4; scale >= 1; --scale) {
        width = imageWidth * scale;
        height = static_cast<int>(std::lround(imageHeight * pixelHeight * scale));
        if (width <= roomWidth && height <= roomHeight) return;
    }
    const SDL_Rect r = pictureRect(roomWidth, roomHeight, imageWidth, imageHeight, options.aspect, false);
    width = r.w;
    height = r.h;
}

bool anyCellBlinks(const Machine& m)
{
    if (!m.video.blinkEnabled) return false;
    return std::any_of(
        m.video.cells.begin(), m.video.cells.end(), [](const Cell& c) { return (c.attribute & 0x80) != 0; });
}

RenderOptions currentRenderOptions(const WindowHost& h, const Machine& m)
{
    RenderOptions o = h.renderOptions;
    o.monochrome = isMonochrome(m);
    o.notice = h.hostPrefix ? std::string(hostKeyMenu) : h.noticeText;
    return o;
}

void loadScreenFont(WindowHost& h, const Machine& m)
{
    if (h.fontLoaded) return;
    std::string error;
    if (!loadFont(m.dataDirectory + "/" + fontFileName, h.font, error)) {
        std::cerr << "zebprimer: cannot read the screen font: " << error << "\n";
        throw RunEnded{2};
    }
    h.fontLoaded = true;
}

// Draws the texture into the window (black around it); the caller presents or reads back.
void composeWindow(WindowHost& h)
{
    int outWidth = 0, outHeight = 0;
    SDL_GetRendererOutputSize(h.renderer, &outWidth, &outHeight);
    SDL_SetRenderDrawColor(h.renderer, 0, 0, 0, 255);
    SDL_RenderClear(h.renderer);
    if (!h.texture) return;
    const SDL_Rect target = pictureRect(
        outWidth, outHeight, h.textureWidth, h.textureHeight, h.options->aspect, h.options->sharpScaling);
    SDL_RenderCopy(h.renderer, h.texture, nullptr, &target);
}

// Renders the machine into the texture (remade when the picture's size changes).
void updateTexture(WindowHost& h, Machine& m, int64_t now)
{
    loadScreenFont(h, m);
    const int64_t frame = frameOf(now);
    renderMachine(m, h.font, currentRenderOptions(h, m), static_cast<uint32_t>(frame), h.image);
    if (!h.texture || h.textureWidth != h.image.width || h.textureHeight != h.image.height) {
        if (h.texture) SDL_DestroyTexture(h.texture);
        h.texture = SDL_CreateTexture(
            h.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, h.image.width, h.image.height);
        h.textureWidth = h.image.width;
        h.textureHeight = h.image.height;
        if (h.texture) {
            SDL_SetTextureScaleMode(
                h.texture, h.options->sharpScaling ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        }
    }
    if (h.texture) {
        SDL_UpdateTexture(
            h.texture, nullptr, h.image.pixels.data(), h.image.width * static_cast<int>(sizeof(uint32_t)));
    }
    h.drawnGeneration = m.generation;
    h.drawnCursorPhase = frame / cursorBlinkFrames;
    h.drawnCharacterPhase = frame / characterBlinkFrames;
    h.cursorBlinks = m.video.cursorVisible;
    h.charactersBlink = anyCellBlinks(m);
    h.renderWanted = false;
    h.lastRenderNanos = now;
}

void renderFrame(WindowHost& h, Machine& m, int64_t now)
{
    updateTexture(h, m, now);
    composeWindow(h);
    SDL_RenderPresent(h.renderer);
}

bool frameWanted(const WindowHost& h, const Machine& m, int64_t now)
{
    if (h.renderWanted || m.generation != h.drawnGeneration) return true;
    const int64_t frame = frameOf(now);
    if (h.cursorBlinks && frame / cursorBlinkFrames != h.drawnCursorPhase) return true;
    return h.charactersBlink && frame / characterBlinkFrames != h.drawnCharacterPhase;
}

void drawIfDue(WindowHost& h, Machine& m, int64_t now)
{
    if (now - h.lastRenderNanos >= nanosPerSecond / framesPerSecond && frameWanted(h, m, now)) {
        renderFrame(h, m, now);
    }
}

// When the picture next has to change, if nothing else happens: INT64_MAX for never.
int64_t nextFrameNanos(const WindowHost& h, const Machine& m, int64_t now)
{
    const int64_t earliest = h.lastRenderNanos + nanosPerSecond / framesPerSecond;
    if (h.renderWanted || m.generation != h.drawnGeneration) return std::max(now, earliest);
    int64_t next = INT64_MAX;
    if (h.cursorBlinks) next = std::min(next, frameStartNanos((h.drawnCursorPhase + 1) * cursorBlinkFrames));
    if (h.charactersBlink) {
        next = std::min(next, frameStartNanos((h.drawnCharacterPhase + 1) * characterBlinkFrames));
    }
    return next == INT64_MAX ? next : std::max(next, earliest);
}

void setNotice(WindowHost& h, std::string text)
{
    h.noticeText = std::move(text);
    h.renderWanted = true;
}

// --- screenshots -------------------------------------------------------------------------

// The pictures folder of the desktop's user-dirs.dirs (XDG_PICTURES_DIR="$HOME/..." or an
// absolute path, the file's only forms), read as a file, never run; else ~/Pictures.
fs::path picturesFolder()
{
    const fs::path home = homeFolder(); // never a shared folder such as /tmp
    if (home.empty()) return {};
    const char* configText = std::getenv("XDG_CONFIG_HOME");
    const fs::path config = configText && *configText ? fs::path(configText) : home / ".config";
    std::ifstream dirs(config / "user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=";
    std::string line;
    while (std::getline(dirs, line)) {
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
        // A pictures folder set to the home folder itself means "none" in that file's terms.
        if (!value.empty() && value.front() == '/' && fs::path(value) != home) return value;
    }
    return home / "Pictures";
}

// A new file name in the pictures folder: zebprimer-YYYYMMDD-HHMMSS[-N].png.
std::optional<fs::path> newPicturePath(std::string& error)
{
    const fs::path folder = picturesFolder();
    if (folder.empty()) {
        error = "no home folder for the pictures";
        return std::nullopt;
    }
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) {
        error = "cannot make " + folder.string() + ": " + code.message();
        return std::nullopt;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 1000; ++n) {
        const std::string name =
            std::string("zebprimer-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        if (!fs::exists(folder / name, code)) return folder / name;
    }
    error = "too many pictures in " + folder.string();
    return std::nullopt;
}

void savePicture(WindowHost& h, Machine& m, bool asShown)
{
    std::string error;
    const std::optional<fs::path> path = newPicturePath(error);
    Image picture;
    bool saved = false;
    if (path && asShown) {
        // The window's own pixels, as scaled and composed for the screen.
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(h.renderer, &width, &height);
        updateTexture(h, m, realtimeNanos(h.clock));
        composeWindow(h);
        picture.width = width;
        picture.height = height;
        picture.pixels.assign(static_cast<size_t>(width) * height, 0);
        if (SDL_RenderReadPixels(h.renderer, nullptr, SDL_PIXELFORMAT_RGB888, picture.pixels.data(),
                width * static_cast<int>(sizeof(uint32_t))) != 0) {
            error = SDL_GetError();
        } else {
            saved = writePng(picture, path->string(), error, PngTarget::newFile);
        }
        SDL_RenderPresent(h.renderer);
    } else if (path) {
        // The machine's screen at its own size, as scripts' png takes it.
        loadScreenFont(h, m);
        RenderOptions o = currentRenderOptions(h, m);
        o.statusStrip = false;
        renderMachine(m, h.font, o, 0, picture);
        saved = writePng(picture, path->string(), error, PngTarget::newFile);
    }
    const std::string text = saved ? "Picture saved: " + path->string() : "No picture: " + error;
    std::cerr << "zebprimer: " << text << "\n";
    setNotice(h, text);
}

// --- keys --------------------------------------------------------------------------------

std::string keyTraceText(const KeyEvent& e)
{
    std::string text = std::to_string(e.scanCode) + (e.release ? " break" : " make");
    if (e.extended) text += " extended";
    if (e.character >= 0) text += " char " + std::to_string(e.character);
    return text;
}

void deliver(WindowHost& h, Machine& m, const KeyEvent& e)
{
    if (h.traceKeys) traceEvent(m, "key", keyTraceText(e));
    residentKeyEvent(m, e);
}

KeyEvent released(KeyEvent e)
{
    e.release = true;
    e.character = -1;
    return e;
}

// Presses keys together: makes in order, breaks the other way round.
void tapKeys(WindowHost& h, Machine& m, std::initializer_list<KeyEvent> makes)
{
    for (const KeyEvent& e : makes) deliver(h, m, e);
    for (auto it = std::rbegin(makes); it != std::rend(makes); ++it) deliver(h, m, released(*it));
}

// Right Alt, taken back from the machine for a character typed with AltGr, is down again.
void restoreRightAlt(WindowHost& h, Machine& m)
{
    if (h.rightAltHeld && !h.rightAltSent) {
        deliver(h, m, rightAltMake);
        h.rightAltSent = true;
    }
}

void flushPendingKey(WindowHost& h, Machine& m)
{
    if (!h.pending.active) return;
    h.pending.active = false;
    restoreRightAlt(h, m);
    deliver(h, m, h.pending.event); // no text came: the machine's own layout decides
}

bool asciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The key's character as the text event gives it, with the case of a letter as the machine's
// Shift and Caps Lock make it; -1 for a character the screen cannot show (the machine's own
// layout then decides).
int typedCharacter(const Machine& m, char32_t c)
{
    if (asciiLetter(c)) {
        const bool shift = (m.bios.shiftFlags & (leftShiftBit | rightShiftBit)) != 0;
        const bool caps = (m.bios.shiftFlags & capsLockBit) != 0;
        const char lower = static_cast<char>(std::tolower(static_cast<int>(c)));
        return shift != caps ? std::toupper(lower) : lower;
    }
    const std::optional<uint8_t> code = unicodeToCp437(c);
    return code ? *code : -1;
}

void handleText(WindowHost& h, Machine& m, const char* utf8)
{
    std::u32string text;
    decodeUtf8(utf8, text);
    if (h.pending.active) {
        PendingKey key = h.pending;
        h.pending.active = false;
        if (text.empty()) {
            flushPendingKey(h, m);
            return;
        }
        const char32_t c = text.front();
        const bool plain = c == static_cast<char32_t>(key.symbol) ||
            (asciiLetter(c) &&
                static_cast<char32_t>(std::tolower(static_cast<int>(c))) ==
                    static_cast<char32_t>(key.symbol));
        if (h.rightAltHeld && !plain) {
            // AltGr: the machine sees Right Alt let go, so that the character is not an Alt key.
            if (h.rightAltSent) deliver(h, m, released(rightAltMake));
            h.rightAltSent = false;
        } else {
            restoreRightAlt(h, m);
        }
        key.event.character = typedCharacter(m, c);
        deliver(h, m, key.event);
        return;
    }
    if (h.swallowText) {
        h.swallowText = false;
        return;
    }
    // Text without a key of its own (an input method's result): the characters as they are.
    for (char32_t c : text) {
        const std::optional<uint8_t> code = unicodeToCp437(c);
        if (!code) continue;
        const KeyEvent e{0, false, false, *code};
        deliver(h, m, e);
        deliver(h, m, released(e));
    }
}

void toggleFullscreen(WindowHost& h)
{
    h.fullscreen = !h.fullscreen;
    SDL_SetWindowFullscreen(h.window, h.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    h.renderWanted = true;
}

void runHostCommand(WindowHost& h, Machine& m, SDL_Keycode key)
{
    switch (key) {
    case SDLK_b: tapKeys(h, m, {ctrlMake, KeyEvent{70, true, false, -1}}); break; // Ctrl+Break
    case SDLK_p: tapKeys(h, m, {KeyEvent{55, true, false, -1}}); break; // Print Screen
    case SDLK_c: tapKeys(h, m, {KeyEvent{58, false, false, -1}}); break;
    case SDLK_n: tapKeys(h, m, {KeyEvent{69, false, false, -1}}); break;
    case SDLK_s: tapKeys(h, m, {KeyEvent{70, false, false, -1}}); break;
    case SDLK_d: tapKeys(h, m, {ctrlMake, altMake, KeyEvent{83, true, false, -1}}); break;
    case SDLK_q: throw RunEnded{0};
    case SDLK_F12: savePicture(h, m, false); break;
    case SDLK_w: savePicture(h, m, true); break;
    default: break; // Esc or any other key: nothing
    }
}

bool isModifier(SDL_Scancode code)
{
    return code == SDL_SCANCODE_LSHIFT || code == SDL_SCANCODE_RSHIFT || code == SDL_SCANCODE_LCTRL ||
        code == SDL_SCANCODE_RCTRL || code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT ||
        code == SDL_SCANCODE_LGUI || code == SDL_SCANCODE_RGUI;
}

void handleKeyDown(WindowHost& h, Machine& m, const SDL_KeyboardEvent& key, int64_t now)
{
    h.swallowText = false;
    flushPendingKey(h, m);
    const SDL_Scancode code = key.keysym.scancode;
    const bool repeat = key.repeat != 0;
    if (h.hostPrefix && !isModifier(code)) {
        h.hostPrefix = false;
        h.renderWanted = true;
        h.swallowText = true;
        if (!repeat) runHostCommand(h, m, key.keysym.sym);
        return;
    }
    if (code == SDL_SCANCODE_F12) {
        if (!repeat) {
            h.hostPrefix = true;
            h.renderWanted = true;
        }
        return;
    }
    if (code == SDL_SCANCODE_F11 ||
        ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT))) {
        if (!repeat) toggleFullscreen(h);
        h.swallowText = true;
        return;
    }
    const KeyRow* row = findKeyRow(code);
    if (!row) return; // a key the machine does not have
    KeyEvent e{row->scanCode, row->extended, false, -1};
    // What the keyboard sends for these keys with Alt and Ctrl held: SysReq and Break.
    if (code == SDL_SCANCODE_PRINTSCREEN && (key.keysym.mod & KMOD_ALT)) e = {84, false, false, -1};
    if (code == SDL_SCANCODE_PAUSE && (key.keysym.mod & KMOD_CTRL)) e = {70, true, false, -1};
    h.down[code] = true;
    h.madeAs[code] = e;
    if (code == SDL_SCANCODE_RALT) {
        h.rightAltHeld = true;
        h.rightAltSent = true;
        deliver(h, m, e);
        return;
    }
    // With Ctrl held no text follows; otherwise the character waits for its text.
    if (row->text == KeyText::typed && !(key.keysym.mod & KMOD_CTRL)) {
        h.pending = {true, e, key.keysym.sym, now + textWaitNanos};
        return;
    }
    if (row->text == KeyText::keypad) h.swallowText = true;
    restoreRightAlt(h, m);
    deliver(h, m, e);
}

void handleKeyUp(WindowHost& h, Machine& m, const SDL_KeyboardEvent& key)
{
    flushPendingKey(h, m);
    const SDL_Scancode code = key.keysym.scancode;
    if (code == SDL_SCANCODE_RALT) h.rightAltHeld = false;
    if (!h.down[code]) return;
    h.down[code] = false;
    if (code == SDL_SCANCODE_RALT) {
        if (h.rightAltSent) deliver(h, m, released(h.madeAs[code]));
        h.rightAltSent = false;
        return;
    }
    deliver(h, m, released(h.madeAs[code]));
}

// Keys held when the window loses the keyboard would stay down for ever: they are let go.
void releaseAllKeys(WindowHost& h, Machine& m)
{
    flushPendingKey(h, m);
    for (size_t code = 0; code < h.down.size(); ++code) {
        if (!h.down[code]) continue;
        h.down[code] = false;
        if (code == SDL_SCANCODE_RALT && !h.rightAltSent) continue;
        deliver(h, m, released(h.madeAs[code]));
    }
    h.rightAltHeld = false;
    h.rightAltSent = false;
    if (h.hostPrefix) {
        h.hostPrefix = false;
        h.renderWanted = true;
    }
}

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
        case SDL_WINDOWEVENT_RESTORED: h.renderWanted = true; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: handleKeyDown(h, m, event.key, now); break;
    case SDL_KEYUP: handleKeyUp(h, m, event.key); break;
    case SDL_TEXTINPUT: handleText(h, m, event.text.text); break;
    default: break;
    }
}

void pumpEvents(WindowHost& h, Machine& m, int64_t now)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(h, m, event, now);
    if (h.pending.active && now >= h.pending.deadlineNanos) flushPendingKey(h, m);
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
    drawIfDue(h, m, now);
    if (!idle) return;
    // The course only spins: sleep until something it could see may have changed.
    int64_t wake = idleWakeNanos(m, now, !audioIsOpen(h.audio));
    wake = std::min(wake, nextFrameNanos(h, m, now));
    if (h.pending.active) wake = std::min(wake, h.pending.deadlineNanos);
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
    drawIfDue(h, m, now);
}

int64_t windowNow(void* self)
{
    return realtimeNanos(static_cast<WindowHost*>(self)->clock);
}

void windowTrace(void* self, std::string_view kind, std::string_view arguments)
{
    auto& h = *static_cast<WindowHost*>(self);
    if (!h.trace.is_open()) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f", static_cast<double>(realtimeNanos(h.clock)) / 1e9);
    h.trace << stamp << " " << kind;
    if (!arguments.empty()) h.trace << " " << arguments;
    h.trace << "\n";
    h.trace.flush(); // a trace is read while the run goes on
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
        if (h.texture) SDL_DestroyTexture(h.texture);
        if (h.renderer) SDL_DestroyRenderer(h.renderer);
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    // Without a display SDL may fall back on a driver that shows nothing: no window then,
    // unless one was asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
        !(wanted && std::string(wanted) == driver)) {
        SDL_Quit();
        return 2;
    }
    WindowHost h;
    h.options = &options;
    WindowGuard guard{h, m};
    h.renderOptions.phosphor = options.phosphor;
    h.renderOptions.statusStrip = options.statusStrip;
    const int imageWidth = renderedWidth(h.renderOptions), imageHeight = renderedHeight(h.renderOptions);
    int width = imageWidth, height = imageHeight;
    initialWindowSize(options, imageWidth, imageHeight, width, height);
    h.fullscreen = options.fullscreen;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (h.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    h.window =
        SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!h.window) return 2;
    h.renderer = SDL_CreateRenderer(h.window, -1, 0);
    if (!h.renderer) return 2;
    SDL_SetWindowMinimumSize(h.window, imageWidth / 2, imageHeight / 2);
    available = true;

    h.wakeEventType = SDL_RegisterEvents(1);
    if (!options.trace.empty()) {
        h.trace.open(options.trace, std::ios::binary | std::ios::trunc);
        if (!h.trace) std::cerr << "zebprimer: cannot write the trace " << options.trace << "\n";
    }
    const char* traceKeys = std::getenv("ZEB_TRACE_KEYS");
    h.traceKeys = traceKeys && *traceKeys && std::string(traceKeys) != "0";
    startRealtimeClock(h.clock);
    m.host = Host{&h, windowPoll, windowNow, windowTrace, windowNotice};
    if (options.audio) {
        AudioSettings settings;
        settings.volume = options.volume;
        settings.wake = wakeFromAudio;
        settings.wakeContext = &h;
        if (!openAudio(m, settings, h.audio)) {
            std::cerr << "zebprimer: " << h.audio.error << "; the course goes on without sound\n";
        }
    }
    SDL_StartTextInput();
    std::string message;
    const int status = runSession(m, message);
    if (!message.empty()) std::cerr << "zebprimer: " << message << "\n";
    return status;
}

} // namespace zeb
