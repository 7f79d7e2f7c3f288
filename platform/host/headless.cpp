// The headless host and its script runner.
#include "headless.h"

#include <algorithm>
#include <cstdio>

#include "key_names.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/speaker.h"
#include "trace_writer.h"

namespace zeb {

std::string timeStamp(int64_t nanos)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(nanos) / 1e9);
    return text;
}

std::string cp437Of(const std::string& utf8)
{
    std::u32string decoded;
    std::string out;
    if (!decodeUtf8(utf8, decoded)) return utf8;
    for (char32_t c : decoded) {
        const std::optional<uint8_t> code = unicodeToCp437(c);
        out += static_cast<char>(code ? *code : '?');
    }
    return out;
}

std::string rowBytes(const Machine& m, int row)
{
    return rowBytes(m.video.cells, row);
}

std::string rowBytes(const decltype(VideoState::cells)& cells, int row)
{
    std::string bytes;
    for (int column = 1; column <= screenColumns; ++column)
        bytes += static_cast<char>(cells[(row - 1) * screenColumns + (column - 1)].character);
    return bytes;
}

bool screenShows(const Machine& m, const std::string& cp437)
{
    for (int row = 1; row <= screenRows; ++row) {
        if (rowBytes(m, row).find(cp437) != std::string::npos) return true;
    }
    return false;
}

namespace {

void scheduleKey(HeadlessHost& h, int64_t at, const std::vector<KeyEvent>& makes)
{
    for (const KeyEvent& e : makes) h.pendingKeys.push_back({at, e});
    for (auto it = makes.rbegin(); it != makes.rend(); ++it) {
        KeyEvent release = *it;
        release.release = true;
        h.pendingKeys.push_back({at + keyHoldNanos, release});
    }
}

void fail(HeadlessHost& h, const ScriptStep& step, const std::string& why)
{
    ++h.failures;
    if (h.errors) *h.errors << "script line " << step.line << ": " << why << "\n";
}

void printScreen(HeadlessHost& h, const Machine& m)
{
    if (!h.out) return;
    *h.out << "--- screen " << timeStamp(h.nowNanos) << "\n";
    for (const std::string& row : screenRowsUtf8(m)) *h.out << row << "\n";
    *h.out << "---" << std::endl; // out as it comes: a killed run leaves what it printed
}

void printAttributes(HeadlessHost& h, const Machine& m, int row)
{
    if (!h.out) return;
    *h.out << "attrs " << row;
    char hex[4];
    for (int column = 1; column <= screenColumns; ++column) {
        std::snprintf(hex, sizeof hex, " %02X", cellAt(m, row, column).attribute);
        *h.out << hex;
    }
    *h.out << "\n";
}

void checkExpect(HeadlessHost& h, const Machine& m, const ScriptStep& step)
{
    const std::string wanted = cp437Of(step.text);
    const std::string row = rowBytes(m, step.row);
    const std::string shown = row.substr(static_cast<size_t>(step.column - 1), wanted.size());
    if (shown != wanted) {
        fail(h, step,
            "expected \"" + step.text + "\" at row " + std::to_string(step.row) + ", column " +
                std::to_string(step.column) + ", found \"" + cp437ToUtf8(shown) + "\"");
    }
}

// Runs the steps that are due; true when the script has finished.
bool runSteps(HeadlessHost& h, Machine& m)
{
    while (h.nextStep < h.steps.size()) {
        if (h.nowNanos < h.stepReadyNanos || !h.pendingKeys.empty()) return false;
        const ScriptStep& step = h.steps[h.nextStep];
        switch (step.kind) {
        case StepKind::wait: h.stepReadyNanos = h.nowNanos + static_cast<int64_t>(step.seconds * 1e9); break;
        case StepKind::press: {
            int64_t at = h.nowNanos;
            for (const std::vector<KeyEvent>& key : step.keys) {
                scheduleKey(h, at, key);
                at += keySpacingNanos;
            }
            h.stepReadyNanos = at;
            break;
        }
        case StepKind::type: {
            int64_t at = h.nowNanos;
            for (char c : cp437Of(step.text)) {
                scheduleKey(h, at, keyEventsForCharacter(static_cast<uint8_t>(c)));
                at += keySpacingNanos;
            }
            h.stepReadyNanos = at;
            break;
        }
        case StepKind::hold:
            for (const KeyEvent& e : step.keys.front()) residentKeyEvent(m, e);
            break;
        case StepKind::release: {
            const std::vector<KeyEvent>& makes = step.keys.front();
            for (auto it = makes.rbegin(); it != makes.rend(); ++it) {
                KeyEvent e = *it;
                e.release = true;
                residentKeyEvent(m, e);
            }
            break;
        }
        case StepKind::until:
            if (!h.untilActive) {
                h.untilActive = true;
                h.untilDeadlineNanos = h.nowNanos + static_cast<int64_t>(step.seconds * 1e9);
                h.untilCp437 = cp437Of(step.text);
            }
            if (!screenShows(m, h.untilCp437)) {
                if (h.nowNanos < h.untilDeadlineNanos) return false;
                fail(h, step,
                    "\"" + step.text + "\" did not show within " +
                        timeStamp(static_cast<int64_t>(step.seconds * 1e9)) + " s");
                printScreen(h, m);
                h.nextStep = h.steps.size();
                return true;
            }
            h.untilActive = false;
            break;
        case StepKind::screen: printScreen(h, m); break;
        case StepKind::attrs: printAttributes(h, m, step.row); break;
        case StepKind::expect: checkExpect(h, m, step); break;
        case StepKind::png: {
            std::string error = "screenshots are not available in this build";
            if (!h.screenshot || !h.screenshot(m, step.text, error)) fail(h, step, "png: " + error);
            break;
        }
        }
        ++h.nextStep;
    }
    return h.pendingKeys.empty() && h.nowNanos >= h.stepReadyNanos;
}

int64_t nextEventNanos(HeadlessHost& h, Machine& m)
{
    int64_t next = nextTickNanos(m);
    const int64_t tone = speakerNextEventNanos(m);
    if (tone >= 0) next = std::min(next, std::max(tone, h.nowNanos));
    if (!h.pendingKeys.empty()) next = std::min(next, h.pendingKeys.front().atNanos);
    if (h.nextStep < h.steps.size() || !h.pendingKeys.empty()) {
        if (h.stepReadyNanos > h.nowNanos) next = std::min(next, h.stepReadyNanos);
        if (h.untilActive) next = std::min(next, h.untilDeadlineNanos);
    }
    return std::max(next, h.nowNanos);
}

void headlessPoll(void* self, Machine& m, int idlePolls)
{
    auto& h = *static_cast<HeadlessHost*>(self);
    const int64_t next = nextEventNanos(h, m);
    if (idlePolls >= 3) {
        h.nowNanos = next;
    } else {
        h.nowNanos = std::min(h.nowNanos + headlessPollCostNanos, std::max(next, h.nowNanos + 1));
    }
    speakerAdvance(m, h.nowNanos);
    while (!h.pendingKeys.empty() && h.pendingKeys.front().atNanos <= h.nowNanos) {
        const KeyEvent e = h.pendingKeys.front().event;
        h.pendingKeys.pop_front();
        residentKeyEvent(m, e);
    }
    if (runSteps(h, m)) throw RunEnded{h.failures > 0 ? 1 : 0};
}

int64_t headlessNow(void* self)
{
    return static_cast<HeadlessHost*>(self)->nowNanos;
}

void headlessTrace(void* self, std::string_view kind, std::string_view arguments)
{
    auto& h = *static_cast<HeadlessHost*>(self);
    if (!h.trace) return;
    *h.trace << traceLine(h.nowNanos, kind, arguments);
}

void headlessNotice(void* self, std::string_view text)
{
    auto& h = *static_cast<HeadlessHost*>(self);
    if (h.errors) *h.errors << text << "\n";
}

} // namespace

void attachHeadlessHost(Machine& m, HeadlessHost& host)
{
    m.host = Host{&host, headlessPoll, headlessNow, headlessTrace, headlessNotice};
}

std::vector<std::string> screenRowsUtf8(const Machine& m)
{
    return screenRowsUtf8(m.video.cells);
}

std::vector<std::string> screenRowsUtf8(const decltype(VideoState::cells)& cells)
{
    std::vector<std::string> rows;
    for (int row = 1; row <= screenRows; ++row) rows.push_back(cp437ToUtf8(rowBytes(cells, row)));
    return rows;
}

} // namespace zeb
