// A run of the course on the headless host: the script parsed, the host attached, screens,
// failures and the trace written where the caller says.
#include <sstream>

#include "platform/host/headless.h"
#include "platform/host/screenshot.h"
#include "session.h"

namespace zeb {

// Both early returns come before the machine is made, so a refused start or a malformed script
// gives status 2 with text on the errors stream only.
int runHeadlessScript(const Options& givenOptions, const std::string& scriptText,
    const HeadlessStreams& streams, const CourseHook& hook)
{
    // A copy, because resolveStartPoint rewrites the start section and page in place for
    // --continue.
    Options options = givenOptions;
    // With no clock option given, this makes configureMachine start the calendar at
    // headlessClockStart instead of the current time.
    options.host = HostKind::headless;
    std::string startError, startNotice;
    if (!resolveStartPoint(options, startError, startNotice)) {
        *streams.errors << "zebprimer: " << startError << "\n";
        return 2;
    }
    HeadlessHost host;
    std::string error;
    if (!parseScript(scriptText, host.steps, error)) {
        *streams.errors << error << "\n";
        return 2;
    }
    host.out = streams.screens;
    host.errors = streams.errors;
    host.trace = streams.trace;
    Machine machine;
    host.screenshot = makeScreenshotFunction(findDataDirectory(options), options);
    attachHeadlessHost(machine, host);
    // Held back until the script has parsed, so a malformed script reports its own error alone.
    if (!startNotice.empty()) *streams.errors << "zebprimer: " << startNotice << "\n";
    std::string message;
    const int status = runSession(options, machine, message, hook);
    if (!message.empty()) *streams.errors << "zebprimer: " << message << "\n";
    return status;
}

HeadlessResult runHeadlessScript(
    const Options& options, const std::string& scriptText, const CourseHook& hook)
{
    std::ostringstream out, errors, trace;
    HeadlessResult result;
    // The streams are read only once the run is over; after an early status 2, screens and trace
    // stay empty.
    result.status = runHeadlessScript(options, scriptText, {&out, &errors, &trace}, hook);
    result.screens = out.str();
    result.errors = errors.str();
    result.trace = trace.str();
    return result;
}

} // namespace zeb
