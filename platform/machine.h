// The virtual PC: what a real machine of the course's kind holds in video memory, in the BIOS
// data area, in its I/O ports and in the little memory the resident module and the text sets use.
// Plain records only; the operations that act on them live in the other platform files, and the
// hosts (window, terminal, headless) fill in the Host table and feed key events and time.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "print_queue.h"

namespace zeb {

constexpr int screenRows = 25;
constexpr int screenColumns = 80;

// One cell of the text screen: a code page 437 character and its attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
};

struct VideoState {
    std::array<Cell, screenRows * screenColumns> cells{};
    int cursorRow = 1; // 1..25
    int cursorColumn = 1; // 1..80
    bool cursorVisible = true;
    int cursorStartLine = 6; // scan lines of the cursor shape, 0..31
    int cursorStopLine = 7;
    int borderColour = 0; // overscan colour 0..15
    bool blinkEnabled = true; // attribute bit 7 blinks (else: bright background)
    bool colourBurst = true; // mode control port bit 2 clear
    int displayMode = 0; // the 80-column text screen, as DOS leaves it
};

// What the console keeps besides video memory: colours, the key-label row, the function keys.
struct ConsoleState {
    int foreground = 7; // 0..31 (16..31 blink)
    int background = 0; // 0..15
    bool keyLabelsShown = false;
    std::array<std::string, 10> functionKeyTexts{};
    std::string pendingExpansion; // rest of a function-key text still to deliver
};

// The BIOS keyboard ring buffer: 16 words, one always free, as on the real machine.
struct KeyBuffer {
    std::array<uint16_t, 16> words{}; // low byte character code, high byte scan code
    int head = 0;
    int tail = 0;
    // The course looked for a key and found none: it waits for one. A host that types pasted
    // text gives its next key then, so that a flush of typed-ahead keys loses none of it.
    bool askedWhileEmpty = false;
};

// The BIOS shift-state bits (the byte at 0x417 of a real machine).
enum ShiftBits : uint8_t {
    rightShiftBit = 0x01,
    leftShiftBit = 0x02,
    ctrlBit = 0x04,
    altBit = 0x08,
    scrollLockBit = 0x10,
    numLockBit = 0x20,
    capsLockBit = 0x40,
    insertBit = 0x80,
};

// The lock-light bits sent to the keyboard with command 0xED.
enum LightBits : uint8_t { scrollLight = 1, numLight = 2, capsLight = 4 };

struct BiosData {
    KeyBuffer keyBuffer{};
    uint8_t shiftFlags = 0;
    uint8_t equipmentByte = 0x20; // bits 4-5: 10 = 80x25 colour, 11 = monochrome, 01 = 40x25
    uint8_t printerTimeout = 20; // time-out count of the first printer port
    uint32_t tickCount = 0; // 24-bit ticks since midnight, as of the last clock update
    uint8_t midnightFlag = 0;
    bool breakPending = false; // a break request that readKey still has to report as 3
};

// Keyboard controller and adapter ports that the course writes.
struct PortState {
    bool attributeFlipFlopIsData = false; // 0x3C0 toggles between index and data
    uint8_t attributeIndex = 0;
    bool keyboardAwaitsLights = false; // 0xED written to 0x60, the light bits come next
    uint8_t lockLights = 0; // LightBits
};

// One queued speaker entry: a frequency for a duration kept in whole 1/32 ticks.
struct ToneEntry {
    int frequencyHz = 0;
    int64_t thirtySeconds = 0; // duration in 1/32 ticks
};

enum class MusicMode { foreground, background };

// The tone queue is shared with the audio thread of a real host; `lock` guards it.
struct SpeakerState {
    MusicMode musicMode = MusicMode::foreground;
    std::deque<ToneEntry> queue; // waiting to sound
    // An entry is sounding now. The audio thread clears it a little before the entry's end has
    // been played (so that the next foreground tone is queued in time): a tail may still sound.
    bool sounding = false;
    ToneEntry current{};
    // Machine time at which `current` ends: kept by the clock-driven player (speakerAdvance)
    // only. While an audio device plays the queue the end lies on the audio timeline and this
    // value is stale; nothing reads it then.
    int64_t currentEndNanos = 0;
    // Counts tone(f, 0). The audio thread compares it with the count it last saw and, when it
    // has moved, drops everything it has taken from the queue, the tail of a tone already
    // counted as finished included.
    uint64_t stops = 0;
    int octave = 4; // music-string defaults, kept for the rest of the run
    int noteLength = 4;
    int tempo = 120;
    std::mutex lock;
};

// The machine's calendar: the host's clock (or the --clock start value) plus the offset that
// the DATE and TIME practice sets. The host's own clock is never touched.
struct CalendarState {
    int64_t startCivilSeconds = 0; // local civil time at start, seconds since 1970-01-01
    int64_t offsetNanos = 0; // added by setDate/setTime
    int64_t lastReadDay = 0; // day of the last time-service read (midnight flag)
};

struct Machine;

// host: the host's own printer (Host::printout), given each printout whole.
enum class PrinterKind { file, printQueue, host, none, fault };
enum class PrinterFault { timeout, fault, paper, unavailable };
enum class PrinterEncoding { utf8, cp437 };

// How the latest printout went (printoutStatus, printer.h). A printout begins with its first
// line and ends at a form feed or endPrintout; one for the print queue is underway until the
// queue's client has ended.
enum class PrintoutFate { none, underway, printed, failed };
struct PrintoutStatus {
    uint64_t number = 0; // printouts begun in this run, the latest one included
    PrintoutFate fate = PrintoutFate::none;
    int error = 0; // failed: the printer error, 24, 25, 27 or 68
    std::string problem; // failed: what went wrong, in the words of its notice
};

// A printout ended and waiting for the print queue's client before it.
struct QueuedPrintout {
    uint64_t number = 0;
    std::string job;
};

struct PrinterSettings {
    PrinterKind kind = PrinterKind::none;
    std::string path; // file path, or the print-queue destination
    PrinterFault fault = PrinterFault::unavailable;
    PrinterEncoding encoding = PrinterEncoding::utf8;
    bool announced = false; // the file's path was shown once
    // The learner's printouts gathered in one file of our own naming, from run to run: appended
    // to (made if need be), never through a link, each printout headed with its date and time.
    bool gathered = false;
    bool created = false; // this run made that file
    bool headerDue = false; // a printout has begun whose first line is still to be written
    std::string pendingJob; // queue or host text collected until a form feed, a printout's end or exit
    int queueTimeoutMillis = 10'000; // a print-queue client that takes longer is given up
    std::string lastProblem; // the last printer problem told to the user
    bool printoutOpen = false; // lines printed since the latest printout began, not yet ended
    PrintoutStatus latest{};
    std::deque<QueuedPrintout> queuedPrintouts;
    QueueClient client{}; // the print queue's client at work, if any
    uint64_t clientPrintout = 0; // the number of the printout it has
    int64_t nextLookNanos = 0; // the steady clock's time to look at the client again
    // Set while the print queue has work: pollHost calls it, so that the client's end is seen
    // (and a failure told) while the course goes on.
    void (*watch)(Machine& machine) = nullptr;
};

// Where the course is: the section and page it shows (section 0 while the title plays), as the
// trace's "page" lines name them. The hosts show it and their course map goes from it.
struct CoursePlace {
    int section = 0;
    int page = 0;
};

// A key the course waits for that a desktop may keep for itself; the hosts show the F12 key
// that gives it (F12 D, F12 P, F12 B).
enum class AwaitedKey { none, ctrlAltDel, printScreen, ctrlBreak };

// What a host offers the machine. Hosts fill in the functions they have; null entries fall back
// to harmless defaults (see pollHost, machineNanos, traceEvent and hostNotice in machine.cpp).
struct Host {
    void* self = nullptr;
    // Every cheap poll of the course lands here. idlePolls counts the polls in a row that saw
    // no change of the machine and no new tick; a host may then sleep (real time) or jump
    // (virtual time).
    void (*poll)(void* self, Machine& machine, int idlePolls) = nullptr;
    // Machine time in nanoseconds since the run started.
    int64_t (*nowNanos)(void* self) = nullptr;
    // A line of the trace: kind and arguments, stamped by the host with its time.
    void (*trace)(void* self, std::string_view kind, std::string_view arguments) = nullptr;
    // A message for the user outside the 80x25 screen (the status strip, standard error).
    void (*notice)(void* self, std::string_view text) = nullptr;
    // The host's own printer (PrinterKind::host): one whole printout, its lines ending in CR LF,
    // handed over at its form feed or its end.
    void (*printout)(void* self, std::string_view text) = nullptr;
};

// 1 MB of real-mode memory: the interrupt vector table at 0, the resident module's segment
// and SCOREADU's text set. Addresses are segment * 16 + offset.
constexpr uint32_t memorySize = 1u << 20;

struct Machine {
    VideoState video{};
    ConsoleState console{};
    BiosData bios{};
    PortState ports{};
    SpeakerState speaker{};
    CalendarState calendar{};
    PrinterSettings printer{};
    std::vector<uint8_t> memory = std::vector<uint8_t>(memorySize, 0);
    std::string dataDirectory = ".";
    std::string lastFileProblem; // why a course file was last refused: "PATH: why"
    Host host{};
    // Set by a lesson (with markChanged) while it waits for such a key; none when the wait ends.
    AwaitedKey awaitedKey = AwaitedKey::none;
    CoursePlace place{}; // written by the course as it moves
    // The sections the learner has been in, bit s - 1 for section s, in this run and the ones
    // before it (kept with the place): the hosts mark them as the place moves.
    uint8_t visitedSections = 0;
    // Esc switched the sound (the resident's sound-off byte): how often, and where it stands now.
    // The hosts say so in their strips.
    int soundSwitches = 0;
    bool soundSwitchedOff = false;
    uint64_t generation = 0; // bumped by every visible change; idle polls see none
    uint64_t polledGeneration = 0;
    int idlePolls = 0;
    int64_t nextTickAtNanos = 0; // machine time of the next tick boundary; 0: find it again
    // Set whenever the course reads the clock (the ticks, the time of day). A host that clears it
    // before an idle wait learns whether the course still watches the time: one that does not
    // waits only for input, and need not wake at every tick.
    bool clockRead = false;
    // Set whenever the course asks whether the speaker is busy and it is: a host that clears it
    // learns whether the end of the sounding tone matters to the course (what is queued changes
    // only as the next tone starts).
    bool speakerRead = false;
};

// Let the host take input and move time on; called by every cheap poll. A poll is idle when
// neither the machine nor the tick count has changed since the poll before it.
void pollHost(Machine& machine);
// Machine time in nanoseconds since the run started.
int64_t machineNanos(const Machine& machine);
// A trace line, when the host keeps one.
void traceEvent(Machine& machine, std::string_view kind, std::string_view arguments);
void hostNotice(Machine& machine, std::string_view text);
inline void markChanged(Machine& machine)
{
    ++machine.generation;
}

// Cell access by 1-based row and column (no range check: callers check).
inline Cell& cellAt(Machine& machine, int row, int column)
{
    return machine.video.cells[(row - 1) * screenColumns + (column - 1)];
}
inline const Cell& cellAt(const Machine& machine, int row, int column)
{
    return machine.video.cells[(row - 1) * screenColumns + (column - 1)];
}

// The attribute of a text in foreground 0..31 (16..31 blinking) on background 0..15 (8..15 look
// like 0..7).
inline uint8_t textAttribute(int foreground, int background)
{
    return static_cast<uint8_t>((foreground & 15) | ((background & 7) << 4) | (foreground >= 16 ? 0x80 : 0));
}

// Writes a cell; a cell that really changes counts as a change of the machine.
inline void writeCell(Machine& machine, int row, int column, uint8_t character, uint8_t attribute)
{
    Cell& cell = cellAt(machine, row, column);
    if (cell.character != character || cell.attribute != attribute) {
        cell = {character, attribute};
        markChanged(machine);
    }
}

uint8_t peekByte(const Machine& machine, uint32_t segment, uint32_t offset);
void pokeByte(Machine& machine, uint32_t segment, uint32_t offset, uint8_t value);

} // namespace zeb
