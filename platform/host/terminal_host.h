// The terminal host's record and the operations its files share: terminal_host.cpp (set-up,
// the signals' flags, the poll, the run), terminal_signals.cpp (the handlers),
// terminal_capabilities.cpp (the queries and their answers), terminal_keys.cpp (the terminal's
// bytes to the machine's key events), terminal_screen.cpp (the frames, and the machine standing
// still while the host shows a screen of its own) and terminal_map.cpp (the course map's keys
// while it is up). Only the terminal host includes this.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/audio.h"
#include "platform/host/course_map.h"
#include "platform/host/host_hints.h"
#include "platform/host/realtime.h"
#include "platform/host/render.h"
#include "platform/host/terminal_input.h"
#include "platform/host/terminal_output.h"
#include "platform/host/trace_writer.h"

namespace zeb {

constexpr int64_t nanosPerMilli = 1'000'000;
// A legacy keystroke is a make and, this much later, its break (the terminal sends no breaks).
constexpr int64_t strokeHoldNanos = 30 * nanosPerMilli;
// An ESC alone for this long is the Esc key, not the start of a sequence.
constexpr int64_t escapeWaitNanos = 50 * nanosPerMilli;
// While the course is busy, the terminal is read at most this often.
constexpr int64_t inputCheckNanos = 1 * nanosPerMilli;

// Where the kitty keyboard protocol stands: its flags asked about (no answer yet), asked for
// (what the terminal granted not read back yet), or settled.
enum class KittyAnswer { awaited, granting, settled };

struct DueKey {
    int64_t atNanos = 0;
    KeyEvent event{};
};

struct TerminalHost {
    int input = STDIN_FILENO;
    int output = STDOUT_FILENO;
    termios savedMode{};
    bool set = false; // raw mode and the escape modes are in force
    bool outputBroken = false; // the terminal has gone away
    // What the terminal takes, as its answers to the start's queries say (terminal_capabilities).
    KittyAnswer kittyAnswer = KittyAnswer::settled;
    bool kitty = false; // the flags are pushed: keys come by the kitty protocol
    bool loadPalette = false;
    bool linuxConsole = false;
    EncoderSettings encoder{};
    LookOptions look{};
    bool ownColours = false; // NO_COLOR: no colour codes, the terminal's own colours
    bool statusWanted = true;
    // Screen state.
    ShownScreen shown{};
    int rows = 0;
    int columns = 0;
    bool tooSmallShown = false; // the host's own screen (too small, the start card) is drawn
    bool startCardPending = false; // no status line says how to quit: the card says it first
    bool drawnPrefixMenu = false; // the frame on the terminal shows what F12's letters do
    uint64_t drawnGeneration = ~0ull;
    uint32_t drawnBlinkStep = ~0u; // the frame count in cursor blink steps, when drawn
    int64_t lastFrameNanos = -nanosPerFrame;
    bool anyBlinking = false; // the last frame had blinking cells
    // Input.
    KeyDecoder decoder{};
    int64_t pendingSinceNanos = -1;
    int64_t lastInputNanos = -inputCheckNanos;
    std::deque<DueKey> dueBreaks; // made-up breaks of legacy strokes
    std::vector<InputItem> typedAhead; // keys read but not given yet: those after F12 M
    std::deque<InputItem> pasted; // pasted keys (and any after them), given as the buffer empties
    int64_t pasteWaitSinceNanos = -1; // since when the next pasted key waits for the course
    FILE* keyLog = nullptr;
    TraceFile trace; // --trace
    std::string screenDump; // ZEB_SCREEN_DUMP, when set
    // Time, sound, messages.
    RealtimeClock clock{};
    AudioDevice audio;
    int wakePipe[2] = {-1, -1}; // the audio thread and the signal handlers wake the wait
    CourseMap courseMap; // F12 M
    std::string statusNotice;
    SoundNoticeState soundNotice; // Esc's notice, for a while
    int64_t noticeSinceNanos = 0; // when it came: it may have the status line to itself a while
    size_t noticeLineCount = 0; // the lines it takes alone
    int drawnNoticeLine = -1;
    std::vector<std::string> notices; // repeated on standard error at the end
    std::string resetSequence;
    // A second full drawing this long after taking the terminal back: the shell may still be
    // writing to it (fg echoes the job) when the first one goes out.
    int64_t repaintAtNanos = -1;
};

constexpr int64_t repaintAfterResumeNanos = 300 * nanosPerMilli;
// How long a terminal asked to grow has to do it before the notice shows.
constexpr int growWaitMillis = 300;

// terminal_host.cpp
void writeAll(TerminalHost& h, std::string_view bytes);
// Prepares, for a crash signal, the bytes that give the terminal back as the modes now stand.
void refreshEmergencyReset(const TerminalHost& h);
// Takes the signals' flags: the end of the run, a stop, a resize, a continue.
void handleSignals(TerminalHost& h, Machine& m);
void drainWakePipe(TerminalHost& h);

// terminal_capabilities.cpp
// Guesses the colours from the environment and sends the queries; the answers come later.
void askCapabilities(TerminalHost& h);
// Acts on an answer to the queries (false: the item is none).
bool takeAnswer(TerminalHost& h, const InputItem& answer);

// terminal_keys.cpp
// What the terminal has sent since the last look, decoded.
std::vector<InputItem> takeInput(TerminalHost& h, int64_t now);
// Reads the terminal and gives its keys to the machine.
void readInput(TerminalHost& h, Machine& m, int64_t now);
// The made-up breaks of legacy strokes that are due by `now`.
void giveDueBreaks(TerminalHost& h, Machine& m, int64_t now);
// Breaks for every key the machine has down (focus lost, the terminal suspended).
void releaseEverything(TerminalHost& h, Machine& m);

// terminal_screen.cpp
bool tooSmall(const TerminalHost& h);
bool statusLineShown(const TerminalHost& h);
// Draws when the machine or the blink phase has changed, at most once a display frame unless
// `beforeSleep` (the picture must then be complete before the host sleeps).
void updateScreen(TerminalHost& h, Machine& m, int64_t now, bool beforeSleep);
int64_t nextBlinkNanos(const TerminalHost& h, const Machine& m, int64_t now);
// While the terminal is too small or the start card is up, the machine stands still here.
void holdMachine(TerminalHost& h, Machine& m);

// terminal_map.cpp
// While the course map is up, the machine stands still here and the map takes the keys.
void holdForCourseMap(TerminalHost& h, Machine& m);

} // namespace zeb
