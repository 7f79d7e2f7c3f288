// The headless host: runs a script in virtual machine time. Time moves on by a small fixed
// cost per poll, and jumps to the next thing that can happen (a tick, the end of a tone, the
// next scripted event) once the course is only spinning. The same script and options always
// give the same screens and trace.
#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "script.h"

namespace zeb {

using ScreenshotFunction = std::function<bool(const Machine&, const std::string& path, std::string& error)>;

struct TimedKey {
    int64_t atNanos = 0;
    KeyEvent event{};
};

struct HeadlessHost {
    std::vector<ScriptStep> steps;
    size_t nextStep = 0;
    int64_t nowNanos = 0;
    int64_t stepReadyNanos = 0; // the next step may run from then
    std::deque<TimedKey> pendingKeys; // key events of press and type, in time order
    bool untilActive = false;
    int64_t untilDeadlineNanos = 0;
    std::string untilCp437;
    int failures = 0;
    std::ostream* out = nullptr; // screens and attributes
    std::ostream* errors = nullptr; // failures and notices
    std::ostream* trace = nullptr; // the trace, when kept
    ScreenshotFunction screenshot;
};

constexpr int64_t headlessPollCostNanos = 10'000;
constexpr int64_t keyHoldNanos = 40'000'000; // make to break of one press
constexpr int64_t keySpacingNanos = 100'000'000; // one press to the next

void attachHeadlessHost(Machine& m, HeadlessHost& host);
// The screen as 25 lines of 80 characters in UTF-8 (without the frame lines): the machine's,
// or the cells a host's picture shows.
std::vector<std::string> screenRowsUtf8(const Machine& m);
std::vector<std::string> screenRowsUtf8(const decltype(VideoState::cells)& cells);

// What the script runners (this host's and the web page's) share: the seconds of a step as the
// screens are stamped with them ("12.345"), a script's text in the machine's characters (any
// character it lacks as '?'), a row's characters, and whether the screen shows a text anywhere.
std::string timeStamp(int64_t nanos);
std::string cp437Of(const std::string& utf8);
std::string rowBytes(const Machine& m, int row);
std::string rowBytes(const decltype(VideoState::cells)& cells, int row);
bool screenShows(const Machine& m, const std::string& cp437);

} // namespace zeb
