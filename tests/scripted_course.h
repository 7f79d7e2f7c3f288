// A headless run of the course with handlers of the test's own put in after the lessons' ones:
// a stand-in for a section not built yet, or a driver of an engine operation inside a section.
// Otherwise as runHeadlessScript. Also the trace as events, for timing checks.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"

namespace zeb::test {

inline HeadlessResult runScriptedCourse(
    const Options& options, const std::string& script, const std::function<void(Course&)>& install)
{
    return runHeadlessScript(options, script, install);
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
