// A minimal host for unit tests: every poll moves time on by a fixed step (or to the next tick
// when the course only spins), drives the clock-driven speaker and records the trace.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/speaker.h"

namespace zeb::test {

struct FakeHost {
    int64_t nowNanos = 0;
    int64_t stepNanos = 1'000'000;
    std::vector<std::string> trace; // "KIND ARGS"
    std::vector<std::string> notices;
    int64_t pollLimit = 50'000'000; // a runaway wait fails the test instead of hanging it
    std::function<void(Machine&, int64_t nowNanos)> onPoll; // scripted events, when set
};

inline void attachFakeHost(Machine& m, FakeHost& h)
{
    m.host.self = &h;
    m.host.poll = [](void* self, Machine& machine, int idle) {
        auto& host = *static_cast<FakeHost*>(self);
        if (--host.pollLimit < 0) throw std::runtime_error("the code under test never stops polling");
        host.nowNanos += host.stepNanos;
        if (idle > 3) {
            const int64_t tone = speakerNextEventNanos(machine);
            host.nowNanos =
                std::max(host.nowNanos, std::min(nextTickNanos(machine), tone > 0 ? tone : INT64_MAX));
        }
        speakerAdvance(machine, host.nowNanos);
        if (host.onPoll) host.onPoll(machine, host.nowNanos);
    };
    m.host.nowNanos = [](void* self) { return static_cast<FakeHost*>(self)->nowNanos; };
    m.host.trace = [](void* self, std::string_view kind, std::string_view arguments) {
        std::string line(kind);
        if (!arguments.empty()) line += " " + std::string(arguments);
        static_cast<FakeHost*>(self)->trace.push_back(line);
    };
    m.host.notice = [](void* self, std::string_view text) {
        static_cast<FakeHost*>(self)->notices.emplace_back(text);
    };
}

// The tones of the trace, in order, as "FREQ TICKS".
inline std::vector<std::string> tonesOf(const FakeHost& h)
{
    std::vector<std::string> tones;
    for (const std::string& line : h.trace) {
        if (line.rfind("tone ", 0) == 0) tones.push_back(line.substr(5));
    }
    return tones;
}

inline std::string rowText(const Machine& m, int row)
{
    std::string text;
    for (int column = 1; column <= screenColumns; ++column)
        text += static_cast<char>(cellAt(m, row, column).character);
    return text;
}

} // namespace zeb::test
