// The trace's lines and the trace file (trace_writer.h).
#include "platform/host/trace_writer.h"

#include <cerrno>
#include <cstring>

namespace zeb {

// Each event is formatted as one line, written and flushed at once, while the first errno of a
// failure stays in the TraceFile until traceProblemToTell hands it out, once.
std::string traceLine(int64_t nanos, std::string_view kind, std::string_view arguments)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f", static_cast<double>(nanos) / 1e9);
    std::string line = stamp;
    line += ' ';
    line += kind;
    // No trailing space without arguments: 2000000 ns and "stop" give "0.002 stop".
    if (!arguments.empty()) {
        line += ' ';
        line += arguments;
    }
    line += '\n';
    return line;
}

bool openTraceFile(TraceFile& trace, const std::string& path)
{
    closeTraceFile(trace);
    trace = TraceFile{};
    trace.path = path;
    trace.file = std::fopen(path.c_str(), "wb");
    if (!trace.file) trace.error = errno;
    return trace.file != nullptr;
}

void writeTraceLine(TraceFile& trace, int64_t nanos, std::string_view kind, std::string_view arguments)
{
    if (!trace.file) return;
    const std::string line = traceLine(nanos, kind, arguments);
    const bool written = std::fwrite(line.data(), 1, line.size(), trace.file) == line.size();
    // The flush is tested first so that it runs even after a short write.
    if ((std::fflush(trace.file) != 0 || !written) && trace.error == 0) trace.error = errno;
}

void closeTraceFile(TraceFile& trace)
{
    // Closing may still write buffered data, so its failure counts too; a second close does
    // nothing.
    if (trace.file && std::fclose(trace.file) != 0 && trace.error == 0) trace.error = errno;
    trace.file = nullptr;
}

std::string traceProblemToTell(TraceFile& trace)
{
    if (trace.error == 0 || trace.told) return "";
    trace.told = true;
    return "cannot write the trace " + trace.path + ": " + std::strerror(trace.error);
}

} // namespace zeb
