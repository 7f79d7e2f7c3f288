// The terminal host: the course in a text terminal, by raw escape sequences (no curses). It
// finds out what the terminal can do (the kitty keyboard protocol, OSC 4 palettes, synchronized
// output) with queries whose answers it takes as they come (terminal_capabilities.cpp), draws the machine's
// screen through the encoder of terminal_output.h, turns the terminal's bytes into key events
// through the decoder of terminal_input.h, plays the speaker through the audio device (or on
// the clock when there is none), sleeps in poll() while the course only spins, and gives the
// terminal back as it found it on every way out: normal end, fatal error, F12 Q, the ending
// signals, a crash signal, and a stop (SIGTSTP) until it continues. While the terminal is too
// small for the grid (it is asked to grow at start), and while the start card says how to quit
// (when no status line will), the machine stands still. Its own words are terminal_notices.h's;
// its keys are in terminal_keys.cpp, its frames and the standing still in terminal_screen.cpp,
// its signal handlers in terminal_signals.cpp.
//
// For tests and diagnosis, off unless set: ZEB_KEY_LOG names a file that gets every key event
// given to the machine (one a line: "make 42", "break 58", "make 81 extended", "make 30 char
// 65"); ZEB_SCREEN_DUMP names a file that holds the machine's screen as last drawn (a line
// "blink B cursor V ROW COLUMN time SECONDS keys kitty|legacy": the machine's time, and how the
// terminal's keys come; then 25 lines of 80 cells, each four hex digits of character and
// attribute), replaced whole at every frame that changed it or after an answer of the terminal.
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
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/host/audio.h"
#include "platform/host/key_hold.h"
#include "platform/host/notice_fit.h"
#include "platform/host/realtime.h"
#include "platform/host/realtime_host.h"
#include "platform/host/terminal_host.h"
#include "platform/host/terminal_input.h"
#include "platform/host/terminal_notices.h"
#include "platform/host/terminal_output.h"
#include "platform/host/terminal_signals.h"
#include "platform/host/trace_writer.h"
#include "platform/settings.h"

namespace zeb {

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

namespace {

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
// focus reports, bracketed paste, the application keypad (the keypad's keys apart from the top row's digits and
// the grey arrows, so that the machine's Num Lock decides what they type). The kitty flags go onto the alternate screen's own stack, so they are pushed
// after entering it and popped before leaving it. (The alternate screen is entered once only:
// entering it again would save the cursor again, and leaving would not put it back.)
std::string modesSequence(const TerminalHost& h)
{
    std::string s = "\x1b[?7l\x1b[?25l\x1b[?1004h\x1b=\x1b[?2004h";
    if (h.kitty) s += "\x1b[>" + std::to_string(kittyRequestedFlags) + "u";
    if (h.loadPalette) s += paletteLoadSequence(h.encoder.palette);
    return s;
}

std::string leaveSequence(const TerminalHost& h)
{
    std::string s = "\x1b[0m";
    if (h.encoder.synchronizedOutput) s += "\x1b[?2026l";
    if (h.kitty) s += "\x1b[<u";
    s += "\x1b[?2004l\x1b[?1004l\x1b>";
    if (h.loadPalette) s += paletteResetSequence();
    s += "\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
    return s;
}

} // namespace

void refreshEmergencyReset(const TerminalHost& h)
{
    const std::string reset = leaveSequence(h);
    signalState.resetLength = std::min(reset.size(), sizeof signalState.reset);
    std::memcpy(signalState.reset, reset.data(), signalState.resetLength);
    signalState.savedMode = h.savedMode;
    signalState.input = h.input;
    signalState.output = h.output;
}

namespace {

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

constexpr std::string_view enterAlternateScreen = "\x1b[?1049h";

// Raw mode and the modes of the run; the alternate screen too unless it is already entered.
void setUpTerminal(TerminalHost& h, bool onAlternateScreen)
{
    setRawMode(h);
    writeAll(h, (onAlternateScreen ? std::string() : std::string(enterAlternateScreen)) + modesSequence(h));
    h.set = true;
    refreshEmergencyReset(h);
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

} // namespace

// --- Events between polls ----------------------------------------------------------------

void drainWakePipe(TerminalHost& h)
{
    char buffer[64];
    while (read(h.wakePipe[0], buffer, sizeof buffer) > 0) { }
}

namespace {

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

} // namespace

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

namespace {

void showStatusNotice(TerminalHost& h, std::string_view text)
{
    h.statusNotice = std::string(text);
    h.noticeSinceNanos = realtimeNanos(h.clock);
    h.noticeLineCount = statusNoticeLineCount(text);
    h.drawnGeneration = ~0ull; // the status line shows it at the next frame
}

// Esc switched the sound: the status line says so for a while (and standard error does not
// repeat it at the end).
void showSoundSwitch(TerminalHost& h, const Machine& m, int64_t now)
{
    if (const std::optional<std::string> notice = soundNoticeChange(h.soundNotice, m, now, h.statusNotice))
        showStatusNotice(h, *notice);
}

// --- The host table ---------------------------------------------------------------------------

void terminalPoll(void* self, Machine& m, int idlePolls)
{
    auto& h = *static_cast<TerminalHost*>(self);
    handleSignals(h, m);
    holdMachine(h, m);
    int64_t now = realtimeNanos(h.clock);
    const bool idle = idlePolls >= idlePollsBeforeSleep;
    if (idle || now - h.lastInputNanos >= inputCheckNanos || !h.typedAhead.empty() || !h.pasted.empty()) {
        readInput(h, m, now);
        h.lastInputNanos = now;
    }
    holdForCourseMap(h, m);
    now = realtimeNanos(h.clock);
    giveDueBreaks(h, m, now);
    showSoundSwitch(h, m, now);
    driveCourseMap(h.courseMap, m, now);
    const bool speakerChanged = audioPoll(m, h.audio, now);
    if (h.outputBroken) throw RunEnded{128 + SIGHUP};
    updateScreen(h, m, now, idle);
    // A tone that just ended lets a foreground tune queue its next one at once: no sleep then.
    if (!idle || speakerChanged || m.generation != m.polledGeneration) return;

    // The course only spins: sleep until the next thing that can change what it sees.
    int64_t wake = idleWakeNanos(m, now, !audioIsOpen(h.audio));
    wake = std::min(wake, nextBlinkNanos(h, m, now));
    if (!h.dueBreaks.empty()) wake = std::min(wake, heldKeysWakeNanos(m, now, h.dueBreaks.front().atNanos));
    if (h.pendingSinceNanos >= 0) wake = std::min(wake, h.pendingSinceNanos + escapeWaitNanos);
    if (h.soundNotice.endsNanos >= 0) wake = std::min(wake, h.soundNotice.endsNanos);
    if (h.pasteWaitSinceNanos >= 0) wake = std::min(wake, h.pasteWaitSinceNanos + pastedKeysWaitNanos);
    if (h.repaintAtNanos >= 0) wake = std::min(wake, h.repaintAtNanos);
    if (const int64_t change = nextNoticeChangeNanos(now - h.noticeSinceNanos, h.noticeLineCount);
        change >= 0)
        wake = std::min(wake, h.noticeSinceNanos + change);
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

void terminalTrace(void* self, std::string_view kind, std::string_view arguments)
{
    auto& h = *static_cast<TerminalHost*>(self);
    writeTraceLine(h.trace, realtimeNanos(h.clock), kind, arguments);
}

void terminalNotice(void* self, std::string_view text)
{
    auto& h = *static_cast<TerminalHost*>(self);
    showStatusNotice(h, text);
    h.notices.emplace_back(text);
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

std::string terminalRefusal()
{
    const char* term = std::getenv("TERM");
    if (!term || std::string_view(term) != "dumb") return "";
    return "this terminal (TERM=dumb) cannot draw the course's screen; run it in a terminal that can "
           "(an xterm, tmux, kitty), in a window (--host window), or with a script (--host headless "
           "--script FILE)";
}

int runTerminalHost(const Options& options, Machine& m, const SessionFunction& runSession, bool& available)
{
    available = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && terminalRefusal().empty();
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
    h.ownColours = options.ownColours;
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
    refreshEmergencyReset(h);
    signalState.armed = 1;
    askCapabilities(h); // the answers are taken as they come, the first frame drawn meanwhile
    setUpTerminal(h, true);
    // One row short (80x24 is the usual default) or narrower: ask the terminal to grow first;
    // the machine stands still until it is large enough (holdMachine).
    if (tooSmall(h)) {
        writeAll(h, growRequestSequence(h.rows, h.columns));
        // A terminal that takes the request answers with a resize (SIGWINCH wakes the pipe): a
        // moment's wait for it spares the learner the notice.
        pollfd resized{h.wakePipe[0], POLLIN, 0};
        poll(&resized, 1, growWaitMillis);
    }
    h.startCardPending = !statusLineShown(h);

    if (!options.trace.empty()) {
        if (!openTraceFile(h.trace, options.trace)) terminalNotice(&h, traceProblemToTell(h.trace));
    }
    attachRealtimeHost(m, Host{&h, terminalPoll, terminalNow, terminalTrace, terminalNotice}, options,
        h.audio, wakeFromAudio);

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
    closeTraceFile(h.trace);
    // A trace that failed while the run went on (a full disk, say).
    if (const std::string problem = traceProblemToTell(h.trace); !problem.empty())
        h.notices.push_back(problem);
    m.host = Host{};
    // The notices the status line showed, named as the window names them.
    for (const std::string& notice : h.notices) std::cerr << "zebprimer: " << notice << "\n";
    if (!message.empty()) std::cerr << "zebprimer: " << message << "\n";
    signalState.endSignal = 0;
    return status;
}

} // namespace zeb
