// What the terminal host shows of its own, in the words of host_hints.h: the status line under
// the grid, the letters of F12 while it waits for one (on the status line, or over the grid's
// last row when there is none), the notice of a terminal too small for the grid, and the card
// that says at start how to quit when no status line will say it. Pure functions: frames and
// escape sequences, nothing written to a terminal here.
#pragma once

#include <string>

#include "platform/host/terminal_output.h"

namespace zeb {

struct StatusLine {
    uint8_t lockLights = 0;
    AwaitedKey awaitedKey = AwaitedKey::none;
    std::string notice; // UTF-8
    bool prefixMenu = false; // F12 waits for its letter
    std::string place; // UTF-8, "5 Typing · page 6 of 32"
    // While the notice has its time alone (notice_fit.h): which of its lines is shown, when it
    // does not fit beside the rest; -1 after that, when it is shortened to its room.
    int noticeLine = -1;
};

// The lines a notice takes when it has the status line to itself.
size_t statusNoticeLineCount(std::string_view notice);

// The status line under the grid (row 26): the lock lights, the learner's place, the F12 key for
// an awaited key, the notice, the course's keys as far as they fit, and "F12 keys  F12 Q quits" at
// its right end; while F12 waits, what its letters do instead. A notice that does not fit has the
// line to itself, a line of its words at a time, and is then shortened between words.
void fillStatusLine(TerminalFrame& frame, const StatusLine& line);
// With no status line: what F12's letters do, over the grid's last row.
void overlayPrefixMenu(TerminalFrame& frame);
// With no status line: the F12 key for an awaited key at the right end of the last row, where
// the page leaves that row blank (false, and nothing drawn, where it does not).
bool overlayAwaitedKey(TerminalFrame& frame, AwaitedKey key);

// The notice for a terminal smaller than the grid, centred on a cleared screen: the size it has,
// that the course stands still until it is larger, how to make it larger, and how to quit.
std::string tooSmallSequence(int terminalRows, int terminalColumns);
// The card shown at start when no status line will show how to quit; the course waits for a
// key (or a few seconds) behind it.
std::string startCardSequence(int terminalRows, int terminalColumns);
// Asks the terminal to make its text area at least 25 rows by 80 columns (xterm's window
// operation; terminals that do not take it ignore it).
std::string growRequestSequence(int terminalRows, int terminalColumns);

} // namespace zeb
