// A run of the course: the machine configured from the options, a host attached, the course
// and its lessons made, and the run itself. main and the tests share it.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "app/place.h"
#include "engine/course.h"
#include "platform/host/options.h"
#include "platform/machine.h"

namespace zeb {

std::string findDataDirectory(const Options& options);
// Display, data folder, printer, calendar and the resident module, from the options. The host
// must be attached first: the calendar starts at the host's time zero.
void configureMachine(Machine& m, const Options& options);

// Where the run begins: --continue becomes the kept place (a notice says when there is none, or
// when the place kept is the closing page, and the title plays), and a --start page outside its section is refused: false, with the message,
// for exit status 2.
bool resolveStartPoint(Options& options, std::string& error, std::string& notice);

// Called with the course once its lessons' handlers are in: tests put stand-ins or drivers of
// their own there.
using CourseHook = std::function<void(Course&)>;

// Configures the machine (its host already attached), makes the course and its lessons and
// runs it; returns the exit status, with an uncaught error's text in finalMessage. The page shown
// last goes to `stoppedAt` (section 0 when the run ended in the title).
int runSession(const Options& options, Machine& m, std::string& finalMessage, const CourseHook& hook = {},
    Place* stoppedAt = nullptr);

struct HeadlessResult {
    int status = 0;
    std::string screens; // what `screen` and `attrs` printed
    std::string errors; // failures, notices and an uncaught error's text
    std::string trace;
};

// Runs a script on the headless host. Status 0, 1 (an until or expect failed), 2 (malformed
// script), 3 (a run-time error no caller caught), 4 (the fatal stop).
HeadlessResult runHeadlessScript(
    const Options& options, const std::string& scriptText, const CourseHook& hook = {});

// Where a headless run writes as it goes: screens and attributes, failures and notices, and the
// trace (null: none kept). None may be null but the trace.
struct HeadlessStreams {
    std::ostream* screens = nullptr;
    std::ostream* errors = nullptr;
    std::ostream* trace = nullptr;
};
int runHeadlessScript(const Options& options, const std::string& scriptText, const HeadlessStreams& streams,
    const CourseHook& hook = {});

} // namespace zeb
