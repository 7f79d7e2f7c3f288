// The outermost frame of a run: the host's end of the run, or an error no caller caught.
#include "run.h"

#include "pages.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "startup.h"

namespace zeb {

int runCourse(Course& c, std::string& finalMessage)
{
    try {
        startUp(c);
    } catch (const RunEnded& ended) {
        flushPrinter(c.machine);
        return ended.exitStatus;
    } catch (const FatalStopped& stopped) {
        finalMessage =
            "the course stopped: " + (stopped.reason.empty() ? "a course file is missing" : stopped.reason);
        flushPrinter(c.machine);
        return stopped.exitStatus;
    } catch (const ZebError& error) {
        finalMessage = errorText(error.number);
        traceEvent(c.machine, "error", std::to_string(error.number) + " " + finalMessage);
        try {
            printLine(c.machine, finalMessage);
        } catch (...) {
            // The screen shows what it can; the message also goes to standard error.
        }
        // Which file could not be had, for standard error only: the screen keeps the error's text.
        if (error.number == fileNotFound && !c.machine.lastFileProblem.empty())
            finalMessage += ": " + c.machine.lastFileProblem;
        flushPrinter(c.machine);
        return uncaughtErrorStatus;
    }
}

} // namespace zeb
