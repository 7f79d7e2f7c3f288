// The trace's lines and the trace file (trace_writer.h).
#include "platform/host/trace_writer.h"

namespace zeb {

std::string traceLine(int64_t nanos, std::string_view kind, std::string_view arguments)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f", static_cast<double>(nanos) / 1e9);
    std::string line = stamp;
    line += ' ';
    line += kind;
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
    trace.file = std::fopen(path.c_str(), "wb");
    return trace.file != nullptr;
}

void writeTraceLine(TraceFile& trace, int64_t nanos, std::string_view kind, std::string_view arguments)
{
    if (!trace.file) return;
    const std::string line = traceLine(nanos, kind, arguments);
    std::fwrite(line.data(), 1, line.size(), trace.file);
    std::fflush(trace.file);
}

void closeTraceFile(TraceFile& trace)
{
    if (trace.file) std::fclose(trace.file);
    trace.file = nullptr;
}

} // namespace zeb
