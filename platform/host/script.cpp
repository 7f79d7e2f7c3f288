// The script parser. Everything is checked before the run starts, so a malformed script never
// runs half-way.
#include "script.h"

#include <cstdlib>
#include <sstream>

#include "key_names.h"

namespace zeb {

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string_view withoutComment(std::string_view s)
{
    const size_t hash = s.find(" #");
    return trimmed(hash == std::string_view::npos ? s : s.substr(0, hash));
}

bool parseSeconds(std::string_view text, double& seconds)
{
    if (text.empty()) return false;
    const std::string copy(text);
    char* end = nullptr;
    seconds = std::strtod(copy.c_str(), &end);
    return end && *end == '\0' && seconds >= 0 && seconds <= 1e7;
}

bool parseInt(std::string_view text, int low, int high, int& value)
{
    if (text.empty() || text.size() > 3) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high;
}

std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> out;
    while (!(s = trimmed(s)).empty()) {
        const size_t space = s.find_first_of(" \t");
        out.push_back(s.substr(0, space));
        if (space == std::string_view::npos) break;
        s.remove_prefix(space);
    }
    return out;
}

} // namespace

bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error)
{
    steps.clear();
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view raw = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        const size_t space = line.find(' ');
        const std::string_view command = line.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        ScriptStep step;
        step.line = lineNumber;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNumber) + ": " + why; // as a failed check says
            return false;
        };
        if (command == "wait") {
            step.kind = StepKind::wait;
            if (!parseSeconds(withoutComment(rest), step.seconds)) return fail("wait needs seconds");
        } else if (command == "press" || command == "hold" || command == "release") {
            step.kind = command == "press" ? StepKind::press
                : command == "hold"        ? StepKind::hold
                                           : StepKind::release;
            const std::vector<std::string_view> names = words(withoutComment(rest));
            if (names.empty()) return fail(std::string(command) + " needs a key");
            if (step.kind != StepKind::press && names.size() != 1)
                return fail(std::string(command) + " takes one key");
            for (std::string_view name : names) {
                std::vector<KeyEvent> events = keyEventsForName(name);
                if (events.empty()) return fail("unknown key " + std::string(name));
                step.keys.push_back(events);
            }
        } else if (command == "type") {
            step.kind = StepKind::type;
            // The text is the rest of the line as written, blanks included.
            std::string_view left = raw;
            while (!left.empty() && (left.front() == ' ' || left.front() == '\t')) left.remove_prefix(1);
            step.text = std::string(left.size() > 5 ? left.substr(5) : std::string_view{});
            if (step.text.empty()) return fail("type needs a text");
        } else if (command == "until") {
            step.kind = StepKind::until;
            step.seconds = 120;
            std::string_view body = rest;
            const size_t within = body.rfind(" within ");
            if (within != std::string_view::npos) {
                double limit = 0;
                if (parseSeconds(trimmed(body.substr(within + 8)), limit)) {
                    step.seconds = limit;
                    body = body.substr(0, within);
                }
            }
            step.text = std::string(body);
            if (step.text.empty()) return fail("until needs a text");
        } else if (command == "screen") {
            step.kind = StepKind::screen;
            if (!withoutComment(rest).empty()) return fail("screen takes nothing");
        } else if (command == "attrs") {
            step.kind = StepKind::attrs;
            if (!parseInt(withoutComment(rest), 1, 25, step.row)) return fail("attrs needs a row 1 to 25");
        } else if (command == "expect") {
            step.kind = StepKind::expect;
            const std::vector<std::string_view> parts = words(rest);
            if (parts.size() < 3 || !parseInt(parts[0], 1, 25, step.row) ||
                !parseInt(parts[1], 1, 80, step.column)) {
                return fail("expect needs ROW COL TEXT");
            }
            std::string_view wanted =
                trimmed(rest.substr(static_cast<size_t>(parts[2].data() - rest.data())));
            // In double quotes the text keeps its blanks, leading ones included: "   1 File(s)".
            if (wanted.size() >= 2 && wanted.front() == '"' && wanted.back() == '"') {
                wanted = wanted.substr(1, wanted.size() - 2);
                if (wanted.empty()) return fail("expect needs a text between the quotes");
            }
            step.text = std::string(wanted);
        } else if (command == "png") {
            step.kind = StepKind::png;
            step.text = std::string(withoutComment(rest));
            if (step.text.empty()) return fail("png needs a file name");
        } else {
            return fail("unknown command " + std::string(command));
        }
        steps.push_back(std::move(step));
    }
    return true;
}

} // namespace zeb
