// A headless run of the course with handlers of the test's own put in after the lessons' ones:
// a stand-in for a section not built yet, or a driver of an engine operation inside a section.
// Otherwise as runHeadlessScript. Also the trace as events, for timing checks.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/run.h"
#include "lessons/lessons.h"
#include "platform/host/headless.h"

namespace zeb::test {

inline HeadlessResult runScriptedCourse(
    const Options& options, const std::string& script, const std::function<void(Course&)>& install)
{
    HeadlessResult result;
    HeadlessHost host;
    std::string error;
    if (!parseScript(script, host.steps, error)) {
        result.status = 2;
        result.errors = error + "\n";
        return result;
    }
    std::ostringstream out, errors, trace;
    host.out = &out;
    host.errors = &errors;
    host.trace = &trace;
    Machine machine;
    attachHeadlessHost(machine, host);
    configureMachine(machine, options);
    Course course(machine);
    course.start = {options.startSection, options.startPage};
    Lessons lessons;
    installSectionHandlers(course, lessons);
    install(course);
    std::string message;
    result.status = runCourse(course, message);
    result.screens = out.str();
    result.errors = errors.str() + message;
    result.trace = trace.str();
    return result;
}

struct TraceEvent {
    double at = 0;
    std::string kind;
    std::string arguments;
};

inline std::vector<TraceEvent> traceEvents(const std::string& trace)
{
    std::vector<TraceEvent> events;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        TraceEvent e;
        fields >> e.at >> e.kind;
        std::getline(fields >> std::ws, e.arguments);
        events.push_back(e);
    }
    return events;
}

// The events of one kind (and arguments, when given), in order.
inline std::vector<TraceEvent> eventsOf(
    const std::vector<TraceEvent>& events, const std::string& kind, const std::string& arguments = "")
{
    std::vector<TraceEvent> chosen;
    for (const TraceEvent& e : events) {
        if (e.kind == kind && (arguments.empty() || e.arguments == arguments)) chosen.push_back(e);
    }
    return chosen;
}

} // namespace zeb::test
