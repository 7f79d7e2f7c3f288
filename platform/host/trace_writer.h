// The trace that every host keeps for --trace (and the headless host for its scripts): one line
// an event, "SECONDS KIND ARGUMENTS", the seconds of the host's clock with three decimals
// ("12.345 mode 2"). Hosts format their lines here only, so that every host's trace reads alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zeb {

// The trace line of one event, its newline included.
std::string traceLine(int64_t nanos, std::string_view kind, std::string_view arguments);

// A trace written to a file, each line flushed as it comes: a trace is read while the run goes on.
struct TraceFile {
    FILE* file = nullptr;
    std::string path;
    int error = 0; // errno of the first failure to open or write it
    bool told = false; // that failure has been told
};

// Creates (or empties) the file; false when it cannot be written.
bool openTraceFile(TraceFile& trace, const std::string& path);
// Writes the event's line; nothing when the file is not open.
void writeTraceLine(TraceFile& trace, int64_t nanos, std::string_view kind, std::string_view arguments);
void closeTraceFile(TraceFile& trace);
// "cannot write the trace PATH: REASON" for the first failure, the system's reason with it; empty
// when there is none, or once it has been told.
std::string traceProblemToTell(TraceFile& trace);

} // namespace zeb
