// The terminal host: the course in a text terminal, by raw escape sequences (no curses). It
// finds out what the terminal can do (the kitty keyboard protocol, OSC 4 palettes, synchronized
// output) with queries answered before the primary device attributes, draws the machine's
// screen through the encoder of terminal_output.h, turns the terminal's bytes into key events
// through the decoder of terminal_input.h, plays the speaker through the audio device (or on
// the clock when there is none), sleeps in poll() while the course only spins, and gives the
// terminal back as it found it on every way out: normal end, fatal error, F12 Q, the ending
// signals, a crash signal, and a stop (SIGTSTP) until it continues. While the terminal is too
// small for the grid (it is asked to grow at start), and while the start card says how to quit
// (when no status line will), the machine stands still. Its own words are terminal_notices.h's.
//
// For tests and diagnosis, off unless set: ZEB_KEY_LOG names a file that gets every key event
// given to the machine (one a line: "make 42", "break 58", "make 81 extended", "make 30 char
// 65"); ZEB_SCREEN_DUMP names a file that holds the machine's screen as last drawn (a line
// "blink B cursor V ROW COLUMN time SECONDS", the machine's time, then 25 lines of 80 cells, each
// four hex digits of character and attribute), replaced whole at every frame that changed it.
#include "interactive.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/host/audio.h"
#include "platform/host/host_hints.h"
#include "platform/host/realtime.h"
#include "platform/host/terminal_input.h"
#include "platform/host/terminal_notices.h"
#include "platform/host/terminal_output.h"
#include "platform/settings.h"

namespace zeb {

namespace {

constexpr int64_t nanosPerMilli = 1'000'000;
// A legacy keystroke is a make and, this much later, its break (the terminal sends no breaks).
constexpr int64_t strokeHoldNanos = 30 * nanosPerMilli;
// An ESC alone for this long is the Esc key, not the start of a sequence.
constexpr int64_t escapeWaitNanos = 50 * nanosPerMilli;
// While the course is busy, the terminal is read at most this often.
constexpr int64_t inputCheckNanos = 1 * nanosPerMilli;
// The time the terminal has to answer the start-up queries (they end with the device
// attributes query, which every terminal answers; this only runs out on one that does not).
constexpr int queryWaitMillis = 1000;
constexpr int64_t nanosPerFrame = 1'000'000'000 / framesPerSecond;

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
    // What the terminal takes, found at start.
    bool kitty = false;
    bool loadPalette = false;
    bool linuxConsole = false;
    EncoderSettings encoder{};
    LookOptions look{};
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
    std::vector<InputItem> typedAhead; // keys that came in with the answers to the queries
    FILE* keyLog = nullptr;
    std::string screenDump; // ZEB_SCREEN_DUMP, when set
    // Time, sound, messages.
    RealtimeClock clock{};
    AudioDevice audio;
    int wakePipe[2] = {-1, -1}; // the audio thread and the signal handlers wake the wait
    std::string statusNotice;
    std::vector<std::string> notices; // repeated on standard error at the end
    std::string resetSequence;
    // A second full drawing this long after taking the terminal back: the shell may still be
    // writing to it (fg echoes the job) when the first one goes out.
    int64_t repaintAtNanos = -1;
};

constexpr int64_t repaintAfterResumeNanos = 300 * nanosPerMilli;

// --- Signals ---------------------------------------------------------------------------------
// A signal handler can reach nothing but globals, so this one record holds what they need: the
// flags the poll turns into actions, the wake-up pipe, and the prepared reset for a crash.

struct SignalState {
    volatile sig_atomic_t endSignal = 0; // one of endSignals received
    volatile sig_atomic_t stopRequested = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t armed = 0; // the terminal is set up: a crash must restore it
    int wakeFd = -1;
    int input = STDIN_FILENO;
    int output = STDOUT_FILENO;
    termios savedMode{};
    int savedStderr = -1; // the terminal, while standard error goes to a file
    char reset[512] = {};
    size_t resetLength = 0;
};
SignalState signalState;

// Every signal whose default action ends the program is caught, so that the terminal is always
// given back: those that can wait for the next poll end the run in order; those of a fault (or
// of a limit that is already passed) restore the terminal at once and end the process as the
// default action would.
constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGIO, SIGPWR, SIGSTKFLT, SIGPIPE};
constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
constexpr int otherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int endCount = static_cast<int>(std::size(endSignals));
constexpr int crashCount = static_cast<int>(std::size(crashSignals));
constexpr int otherCount = static_cast<int>(std::size(otherSignals));

struct SavedActions {
    struct sigaction end[endCount];
    struct sigaction crash[crashCount];
    struct sigaction other[otherCount];
};

void wakeUp()
{
    if (signalState.wakeFd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = write(signalState.wakeFd, &byte, 1);
    }
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void emergencyRestore()
{
    if (!signalState.armed) return;
    signalState.armed = 0;
    size_t done = 0;
    while (done < signalState.resetLength) {
        const ssize_t n = write(signalState.output, signalState.reset + done, signalState.resetLength - done);
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) done += static_cast<size_t>(n);
    }
    tcsetattr(signalState.input, TCSANOW, &signalState.savedMode);
    if (signalState.savedStderr >= 0) dup2(signalState.savedStderr, STDERR_FILENO);
}

void onEndSignal(int signal)
{
    if (signalState.endSignal != 0) { // asked twice: the run is not listening, end now
        emergencyRestore();
        _exit(128 + signal);
    }
    signalState.endSignal = signal;
    wakeUp();
}

void onCrashSignal(int signal)
{
    emergencyRestore();
    // SA_RESETHAND has put the default action back; with SA_NODEFER this ends the process.
    raise(signal);
}

void onOtherSignal(int signal)
{
    if (signal == SIGTSTP) signalState.stopRequested = 1;
    if (signal == SIGCONT) signalState.continued = 1;
    if (signal == SIGWINCH) signalState.resized = 1;
    wakeUp();
}

void setHandler(int signal, void (*handler)(int), int flags, struct sigaction* saved)
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, saved);
}

void installSignalHandlers(SavedActions& saved)
{
    for (int i = 0; i < endCount; ++i) setHandler(endSignals[i], onEndSignal, 0, &saved.end[i]);
    for (int i = 0; i < crashCount; ++i) {
        setHandler(crashSignals[i], onCrashSignal, SA_RESETHAND | SA_NODEFER, &saved.crash[i]);
    }
    for (int i = 0; i < otherCount; ++i)
        setHandler(otherSignals[i], onOtherSignal, SA_RESTART, &saved.other[i]);
}

void restoreSignalHandlers(const SavedActions& saved)
{
    for (int i = 0; i < endCount; ++i) sigaction(endSignals[i], &saved.end[i], nullptr);
    for (int i = 0; i < crashCount; ++i) sigaction(crashSignals[i], &saved.crash[i], nullptr);
    for (int i = 0; i < otherCount; ++i) sigaction(otherSignals[i], &saved.other[i], nullptr);
}

// --- The terminal ---------------------------------------------------------------------------

void writeAll(TerminalHost& h, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size() && !h.outputBroken) {
        const ssize_t n = write(h.output, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{h.output, POLLOUT, 0};
            poll(&out, 1, 100);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            h.outputBroken = true;
        }
    }
}

void setRawMode(TerminalHost& h)
{
    termios raw = h.savedMode;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0; // reads never block: the course polls
    raw.c_cc[VTIME] = 0;
    tcsetattr(h.input, TCSANOW, &raw);
}

// The modes of the run, on the alternate screen: no autowrap, the cursor hidden until drawn,
// focus reports. The kitty flags go onto the alternate screen's own stack, so they are pushed
// after entering it and popped before leaving it. (The alternate screen is entered once only:
// entering it again would save the cursor again, and leaving would not put it back.)
std::string modesSequence(const TerminalHost& h)
{
    std::string s = "\x1b[?7l\x1b[?25l\x1b[?1004h";
    if (h.kitty) s += "\x1b[>" + std::to_string(kittyRequestedFlags) + "u";
    if (h.loadPalette) s += paletteLoadSequence(h.encoder.palette);
    return s;
}

std::string leaveSequence(const TerminalHost& h)
{
    std::string s = "\x1b[0m";
    if (h.encoder.synchronizedOutput) s += "\x1b[?2026l";
    if (h.kitty) s += "\x1b[<u";
    s += "\x1b[?1004l";
    if (h.loadPalette) s += paletteResetSequence();
    s += "\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
    return s;
}

void prepareEmergencyReset(const TerminalHost& h)
{
    const std::string reset = leaveSequence(h);
    signalState.resetLength = std::min(reset.size(), sizeof signalState.reset);
    std::memcpy(signalState.reset, reset.data(), signalState.resetLength);
    signalState.savedMode = h.savedMode;
    signalState.input = h.input;
    signalState.output = h.output;
}

void readTerminalSize(TerminalHost& h)
{
    winsize size{};
    if (ioctl(h.output, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        h.rows = size.ws_row;
        h.columns = size.ws_col;
    } else {
        h.rows = screenRows;
        h.columns = screenColumns;
    }
}

// Reads the terminal's answers until the device attributes arrive (or the wait runs out);
// keys typed meanwhile are kept for the course.
std::vector<InputItem> readAnswers(TerminalHost& h)
{
    std::vector<InputItem> answers;
    const int64_t deadline = realtimeNanos(h.clock) + queryWaitMillis * nanosPerMilli;
    for (;;) {
        const int64_t now = realtimeNanos(h.clock);
        if (now >= deadline) break;
        pollfd in{h.input, POLLIN, 0};
        const int ready = poll(&in, 1, waitMillis(now, deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(in.revents & POLLIN)) break;
        char buffer[1024];
        const ssize_t n = read(h.input, buffer, sizeof buffer);
        if (n <= 0) break;
        std::vector<InputItem> items;
        decodeInput(h.decoder, std::string_view(buffer, static_cast<size_t>(n)), items);
        bool done = false;
        for (const InputItem& item : items) {
            if (item.kind == InputKind::key) {
                h.typedAhead.push_back(item);
            } else {
                answers.push_back(item);
                done = done || item.kind == InputKind::deviceAttributes;
            }
        }
        if (done) break;
    }
    return answers;
}

bool hasColourTerm()
{
    const char* colourTerm = std::getenv("COLORTERM");
    if (!colourTerm) return false;
    const std::string value = colourTerm;
    return value == "truecolor" || value == "24bit";
}

// Asks the terminal what it takes: the kitty keyboard flags, a palette entry, mode 2026, and
// then the device attributes, which every terminal answers and so ends the wait.
void detectCapabilities(TerminalHost& h)
{
    const char* term = std::getenv("TERM");
    const std::string termName = term ? term : "";
    h.linuxConsole = termName == "linux";
    std::string queries = "\x1b[?u\x1b[?2026$p";
    if (!h.linuxConsole) queries += "\x1b]4;1;?\x1b\\"; // the console reads ESC ] as its own
    queries += "\x1b[c";
    writeAll(h, queries);
    bool kittyAnswered = false;
    bool paletteAnswered = false;
    for (const InputItem& a : readAnswers(h)) {
        kittyAnswered = kittyAnswered || a.kind == InputKind::keyboardFlags;
        paletteAnswered = paletteAnswered || a.kind == InputKind::paletteColour;
        if (a.kind == InputKind::modeReport && a.value == 2026 && (a.state == 1 || a.state == 2)) {
            h.encoder.synchronizedOutput = true;
        }
    }
    if (kittyAnswered) {
        // Ask for the flags, then read back what the terminal granted.
        writeAll(h, "\x1b[>" + std::to_string(kittyRequestedFlags) + "u\x1b[?u\x1b[c");
        int granted = 0;
        for (const InputItem& a : readAnswers(h)) {
            if (a.kind == InputKind::keyboardFlags) granted = a.value;
        }
        h.kitty = (granted & kittyRequiredFlags) == kittyRequiredFlags;
        writeAll(h, "\x1b[<u"); // modesSequence pushes them again, with the other modes
    }
    h.decoder.mode = h.kitty ? InputMode::kitty : InputMode::legacy;

    std::array<uint32_t, 16> palette = colourPalette;
    if (h.look.monochrome) {
        // The phosphor's two intensities in the entries the monochrome attributes use.
        palette[7] = phosphorColour(h.look.phosphor, false);
        palette[15] = phosphorColour(h.look.phosphor, true);
    }
    h.encoder.palette = terminalPaletteOrder(palette);
    if (hasColourTerm()) {
        h.encoder.colours = ColourMode::direct;
    } else if (paletteAnswered) {
        h.encoder.colours = ColourMode::palette16;
        h.loadPalette = true;
    } else if (termName.find("256") != std::string::npos) {
        h.encoder.colours = ColourMode::indexed256;
    } else {
        h.encoder.colours = ColourMode::palette16; // the terminal's own 16 colours
    }
}

constexpr std::string_view enterAlternateScreen = "\x1b[?1049h";

// Raw mode and the modes of the run; the alternate screen too unless it is already entered.
void setUpTerminal(TerminalHost& h, bool onAlternateScreen)
{
    setRawMode(h);
    writeAll(h, (onAlternateScreen ? std::string() : std::string(enterAlternateScreen)) + modesSequence(h));
    h.set = true;
    prepareEmergencyReset(h);
    signalState.armed = 1;
    readTerminalSize(h);
    h.shown = ShownScreen{};
    h.tooSmallShown = false;
    h.drawnGeneration = ~0ull;
}

void restoreTerminal(TerminalHost& h)
{
    if (!h.set) return;
    signalState.armed = 0;
    writeAll(h, leaveSequence(h));
    tcsetattr(h.input, TCSANOW, &h.savedMode);
    h.set = false;
}

// --- Keys ------------------------------------------------------------------------------------

void giveKey(TerminalHost& h, Machine& m, const KeyEvent& e)
{
    if (h.keyLog) {
        std::fprintf(
            h.keyLog, "%s %d%s", e.release ? "break" : "make", e.scanCode, e.extended ? " extended" : "");
        if (!e.release && e.character >= 0) std::fprintf(h.keyLog, " char %d", e.character);
        std::fputc('\n', h.keyLog);
        std::fflush(h.keyLog);
    }
    residentKeyEvent(m, e);
}

void giveDueBreaks(TerminalHost& h, Machine& m, int64_t now)
{
    while (!h.dueBreaks.empty() && h.dueBreaks.front().atNanos <= now) {
        const KeyEvent e = h.dueBreaks.front().event;
        h.dueBreaks.pop_front();
        giveKey(h, m, e);
    }
}

void handleItems(TerminalHost& h, Machine& m, const std::vector<InputItem>& items, int64_t now)
{
    for (const InputItem& item : items) {
        if (item.kind == InputKind::quit) throw RunEnded{0};
        if (item.kind != InputKind::key) continue; // late answers to the start-up queries
        if (item.afterHold) {
            h.dueBreaks.push_back({now + strokeHoldNanos, item.event});
            continue;
        }
        // A new key: the strokes before it are over.
        giveDueBreaks(h, m, INT64_MAX);
        giveKey(h, m, item.event);
    }
}

// What the terminal has sent since the last look, decoded.
std::vector<InputItem> takeInput(TerminalHost& h, int64_t now)
{
    std::vector<InputItem> items;
    if (!h.typedAhead.empty()) {
        items.swap(h.typedAhead);
    }
    for (;;) {
        pollfd in{h.input, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0) break;
        if (in.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            h.outputBroken = true; // the terminal has gone: end as a hang-up would
            throw RunEnded{128 + SIGHUP};
        }
        char buffer[4096];
        const ssize_t n = read(h.input, buffer, sizeof buffer);
        if (n <= 0) break;
        decodeInput(h.decoder, std::string_view(buffer, static_cast<size_t>(n)), items);
        h.pendingSinceNanos = h.decoder.pending.empty() ? -1 : now;
        if (n < static_cast<ssize_t>(sizeof buffer)) break;
    }
    if (!h.decoder.pending.empty() && h.pendingSinceNanos >= 0 &&
        now - h.pendingSinceNanos >= escapeWaitNanos) {
        flushPendingInput(h.decoder, items);
        h.pendingSinceNanos = -1;
    }
    return items;
}

void readInput(TerminalHost& h, Machine& m, int64_t now)
{
    handleItems(h, m, takeInput(h, now), now);
}

void releaseEverything(TerminalHost& h, Machine& m)
{
    std::vector<InputItem> items;
    releaseHeldKeys(h.decoder, items);
    handleItems(h, m, items, 0);
    giveDueBreaks(h, m, INT64_MAX);
}

// --- The screen ------------------------------------------------------------------------------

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
    std::fprintf(file, "blink %d cursor %d %d %d time %.3f\n", v.blinkEnabled ? 1 : 0,
        v.cursorVisible ? 1 : 0, v.cursorRow, v.cursorColumn,
        static_cast<double>(realtimeNanos(h.clock)) / 1e9);
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& cell = cellAt(m, row, column);
            std::fprintf(file, column == 1 ? "%02X%02X" : " %02X%02X", cell.character, cell.attribute);
        }
        std::fputc('\n', file);
    }
    if (std::fclose(file) == 0) std::rename(temporary.c_str(), h.screenDump.c_str());
}

bool tooSmall(const TerminalHost& h)
{
    return h.rows < screenRows || h.columns < screenColumns;
}

bool statusLineShown(const TerminalHost& h)
{
    return h.statusWanted && h.rows > screenRows;
}

void drawScreen(TerminalHost& h, Machine& m, int64_t now)
{
    if (tooSmall(h)) return; // the machine stands still meanwhile (holdMachine)
    h.tooSmallShown = false;
    const uint32_t frameCounter = frameCounterAt(now);
    TerminalFrame frame = frameOfMachine(m, h.look, frameCounter);
    if (statusLineShown(h)) {
        fillStatusLine(
            frame, StatusLine{m.ports.lockLights, m.awaitedKey, h.statusNotice, h.decoder.f12Prefix});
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

// Draws when the machine or the blink phase has changed, at most once a display frame unless
// `now` the course goes idle (the picture must then be complete before the host sleeps).
void updateScreen(TerminalHost& h, Machine& m, int64_t now, bool beforeSleep)
{
    if (h.repaintAtNanos >= 0 && now >= h.repaintAtNanos) {
        h.repaintAtNanos = -1;
        h.shown.valid = false;
        h.tooSmallShown = false;
    }
    const bool changed =
        m.generation != h.drawnGeneration || !h.shown.valid || h.drawnPrefixMenu != h.decoder.f12Prefix;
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

// --- Events between polls ----------------------------------------------------------------

void drainWakePipe(TerminalHost& h)
{
    char buffer[64];
    while (read(h.wakePipe[0], buffer, sizeof buffer) > 0) { }
}

void suspend(TerminalHost& h, Machine& m)
{
    releaseEverything(h, m);
    restoreTerminal(h);
    struct sigaction ours { };
    struct sigaction standard { };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGTSTP, &standard, &ours);
    raise(SIGTSTP); // stops here until SIGCONT
    sigaction(SIGTSTP, &ours, nullptr);
    signalState.continued = 0;
    // Continued only to be ended (kill on a stopped job: SIGTERM, then SIGCONT): end now, without
    // taking the terminal back, which a job in the background cannot do without stopping again.
    if (signalState.endSignal != 0) throw RunEnded{128 + signalState.endSignal};
    setUpTerminal(h, false);
    h.repaintAtNanos = realtimeNanos(h.clock) + repaintAfterResumeNanos;
}

void handleSignals(TerminalHost& h, Machine& m)
{
    if (signalState.endSignal != 0) throw RunEnded{128 + signalState.endSignal};
    if (signalState.stopRequested) {
        signalState.stopRequested = 0;
        suspend(h, m);
    }
    if (signalState.continued) {
        // Stopped by someone else (SIGSTOP): the shell may have reset the terminal's mode.
        signalState.continued = 0;
        if (h.set) {
            setRawMode(h);
            h.shown.valid = false;
            h.tooSmallShown = false;
            h.repaintAtNanos = realtimeNanos(h.clock) + repaintAfterResumeNanos;
        }
    }
    if (signalState.resized) {
        signalState.resized = 0;
        readTerminalSize(h);
        h.shown.valid = false;
        h.tooSmallShown = false;
    }
}

// --- Standing still ---------------------------------------------------------------------------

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

// --- The host table ---------------------------------------------------------------------------

void terminalPoll(void* self, Machine& m, int idlePolls)
{
    auto& h = *static_cast<TerminalHost*>(self);
    handleSignals(h, m);
    holdMachine(h, m);
    int64_t now = realtimeNanos(h.clock);
    const bool idle = idlePolls >= idlePollsBeforeSleep;
    if (idle || now - h.lastInputNanos >= inputCheckNanos || !h.typedAhead.empty()) {
        readInput(h, m, now);
        h.lastInputNanos = now;
    }
    giveDueBreaks(h, m, now);
    const bool speakerChanged = audioPoll(m, h.audio, now);
    if (h.outputBroken) throw RunEnded{128 + SIGHUP};
    updateScreen(h, m, now, idle);
    // A tone that just ended lets a foreground tune queue its next one at once: no sleep then.
    if (!idle || speakerChanged || m.generation != m.polledGeneration) return;

    // The course only spins: sleep until the next thing that can change what it sees.
    int64_t wake = idleWakeNanos(m, now, !audioIsOpen(h.audio));
    wake = std::min(wake, nextBlinkNanos(h, m, now));
    if (!h.dueBreaks.empty()) wake = std::min(wake, h.dueBreaks.front().atNanos);
    if (h.pendingSinceNanos >= 0) wake = std::min(wake, h.pendingSinceNanos + escapeWaitNanos);
    if (h.repaintAtNanos >= 0) wake = std::min(wake, h.repaintAtNanos);
    pollfd waits[2] = {{h.input, POLLIN, 0}, {h.wakePipe[0], POLLIN, 0}};
    poll(waits, 2, waitMillis(now, wake));
    if (waits[1].revents & POLLIN) drainWakePipe(h);
    now = realtimeNanos(h.clock);
    handleSignals(h, m);
    readInput(h, m, now);
    h.lastInputNanos = now;
    giveDueBreaks(h, m, now);
    audioPoll(m, h.audio, now);
}

int64_t terminalNow(void* self)
{
    return realtimeNanos(static_cast<TerminalHost*>(self)->clock);
}

void terminalNotice(void* self, std::string_view text)
{
    auto& h = *static_cast<TerminalHost*>(self);
    h.statusNotice = std::string(text);
    h.notices.emplace_back(text);
    h.drawnGeneration = ~0ull; // the status line shows it at the next frame
}

void wakeFromAudio(void*)
{
    wakeUp();
}

// While the course has the screen, what goes to standard error (the audio library's complaints,
// say) would land in the middle of the picture: it is kept in a file and shown at the end.
struct StderrCapture {
    int saved = -1;
    FILE* file = nullptr;
};

void captureStderr(StderrCapture& capture)
{
    if (!isatty(STDERR_FILENO)) return;
    capture.file = std::tmpfile();
    if (!capture.file) return;
    std::fflush(stderr);
    capture.saved = dup(STDERR_FILENO);
    if (capture.saved < 0 || dup2(fileno(capture.file), STDERR_FILENO) < 0) {
        std::fclose(capture.file);
        capture.file = nullptr;
        return;
    }
    fcntl(capture.saved, F_SETFD, FD_CLOEXEC);
    signalState.savedStderr = capture.saved;
}

void releaseStderr(StderrCapture& capture)
{
    if (!capture.file) return;
    std::fflush(stderr);
    signalState.savedStderr = -1;
    dup2(capture.saved, STDERR_FILENO);
    close(capture.saved);
    std::rewind(capture.file);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, capture.file)) > 0) {
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, buffer, n);
    }
    std::fclose(capture.file);
    capture = StderrCapture{};
}

bool openWakePipe(TerminalHost& h)
{
    if (pipe(h.wakePipe) != 0) return false;
    for (int fd : h.wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    signalState.wakeFd = h.wakePipe[1];
    return true;
}

void closeWakePipe(TerminalHost& h)
{
    signalState.wakeFd = -1;
    for (int& fd : h.wakePipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

} // namespace

int runTerminalHost(const Options& options, Machine& m, const SessionFunction& runSession, bool& available)
{
    const char* term = std::getenv("TERM");
    available = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !(term && std::string(term) == "dumb");
    if (!available) return 2;

    TerminalHost h;
    if (tcgetattr(h.input, &h.savedMode) != 0) {
        available = false;
        return 2;
    }
    if (!openWakePipe(h)) {
        available = false;
        return 2;
    }
    h.look.monochrome = options.display == DisplayKind::monochrome80;
    h.look.phosphor = options.phosphor;
    h.statusWanted = options.statusStrip;
    if (const char* log = std::getenv("ZEB_KEY_LOG"); log && *log) h.keyLog = std::fopen(log, "w");
    if (const char* dump = std::getenv("ZEB_SCREEN_DUMP"); dump && *dump) h.screenDump = dump;

    SavedActions savedActions;
    installSignalHandlers(savedActions);
    StderrCapture stderrCapture;
    captureStderr(stderrCapture);
    startRealtimeClock(h.clock);
    setRawMode(h);
    // The queries are asked on the alternate screen, whose keyboard flags are the ones to use.
    writeAll(h, enterAlternateScreen);
    h.set = true;
    prepareEmergencyReset(h);
    signalState.armed = 1;
    detectCapabilities(h);
    setUpTerminal(h, true);
    // One row short (80x24 is the usual default) or narrower: ask the terminal to grow first;
    // the machine stands still until it is large enough (holdMachine).
    if (tooSmall(h)) writeAll(h, growRequestSequence(h.rows, h.columns));
    h.startCardPending = !statusLineShown(h);

    m.host = Host{&h, terminalPoll, terminalNow, nullptr, terminalNotice};
    if (options.audio) {
        AudioSettings settings;
        settings.volume = options.volume;
        settings.wake = wakeFromAudio;
        settings.wakeContext = &h;
        // Without a device the speaker runs on the clock, in silence.
        if (!openAudio(m, settings, h.audio)) hostNotice(m, noSoundLine);
    }

    int status = 0;
    std::string message;
    try {
        status = runSession(m, message);
    } catch (const RunEnded& ended) {
        status = ended.exitStatus;
    } catch (...) {
        closeAudio(h.audio);
        restoreTerminal(h);
        releaseStderr(stderrCapture);
        restoreSignalHandlers(savedActions);
        closeWakePipe(h);
        throw;
    }
    closeAudio(h.audio);
    restoreTerminal(h);
    releaseStderr(stderrCapture);
    restoreSignalHandlers(savedActions);
    closeWakePipe(h);
    if (h.keyLog) std::fclose(h.keyLog);
    m.host = Host{};
    for (const std::string& notice : h.notices) std::cerr << notice << "\n";
    if (!message.empty()) std::cerr << "zebprimer: " << message << "\n";
    signalState.endSignal = 0;
    return status;
}

} // namespace zeb
