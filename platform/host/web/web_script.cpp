// Scripts played in the page on the machine's clock, as the headless host plays them in virtual
// time: the same lines (script.h), the keys at the same machine times (a press holds its key 40
// ms, the next follows 100 ms after), and `screen` printing the screen as the headless host does,
// stamped with the machine time the step was due. A script starts the course afresh, so that its
// times count from the course's start, as the headless host's do. Used by the page's own script
// entry (zebPageScript) for the benchmark and the tests; `png` and `attrs` are the headless
// host's only.
#include <cstdio>

#include "platform/cp437.h"
#include "platform/host/headless.h"
#include "platform/host/key_names.h"
#include "web_host.h"
#include "web_page.h"

namespace zeb {

namespace {

void scheduleKey(PageScript& s, int64_t at, const std::vector<KeyEvent>& makes)
{
    for (const KeyEvent& e : makes) s.pendingKeys.emplace_back(at, e);
    for (auto it = makes.rbegin(); it != makes.rend(); ++it) {
        KeyEvent release = *it;
        release.release = true;
        s.pendingKeys.emplace_back(at + keyHoldNanos, release);
    }
}

void fail(PageScript& s, const ScriptStep& step, const std::string& why)
{
    ++s.failures;
    std::fprintf(stderr, "script line %d: %s\n", step.line, why.c_str());
}

// Runs the steps that are due at `now`; true when the script has finished.
bool runSteps(PageScript& s, Machine& m, int64_t now)
{
    while (s.nextStep < s.steps.size()) {
        if (now < s.stepReadyNanos || !s.pendingKeys.empty()) return false;
        const ScriptStep& step = s.steps[s.nextStep];
        const int64_t due = s.stepReadyNanos;
        switch (step.kind) {
        case StepKind::wait: s.stepReadyNanos = due + static_cast<int64_t>(step.seconds * 1e9); break;
        case StepKind::press:
        case StepKind::type: {
            int64_t at = due;
            if (step.kind == StepKind::press) {
                for (const std::vector<KeyEvent>& key : step.keys) {
                    scheduleKey(s, at, key);
                    at += keySpacingNanos;
                }
            } else {
                for (char c : cp437Of(step.text)) {
                    scheduleKey(s, at, keyEventsForCharacter(static_cast<uint8_t>(c)));
                    at += keySpacingNanos;
                }
            }
            s.stepReadyNanos = at;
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
            if (s.untilDeadlineNanos < 0)
                s.untilDeadlineNanos = now + static_cast<int64_t>(step.seconds * 1e9);
            if (!screenShows(m, cp437Of(step.text))) {
                if (now < s.untilDeadlineNanos) return false;
                fail(s, step, "\"" + step.text + "\" did not show in time");
            }
            s.untilDeadlineNanos = -1;
            s.stepReadyNanos = now;
            break;
        case StepKind::screen:
            s.output += "--- screen " + timeStamp(due) + "\n";
            for (const std::string& row : screenRowsUtf8(m)) s.output += row + "\n";
            s.output += "---\n";
            break;
        case StepKind::expect: {
            const std::string wanted = cp437Of(step.text);
            const std::string shown =
                rowBytes(m, step.row).substr(static_cast<size_t>(step.column - 1), wanted.size());
            if (shown != wanted)
                fail(s, step, "expected \"" + step.text + "\", found \"" + cp437ToUtf8(shown) + "\"");
            break;
        }
        case StepKind::attrs:
        case StepKind::png: fail(s, step, "not in the page: the headless host's only"); break;
        }
        ++s.nextStep;
    }
    return s.pendingKeys.empty() && now >= s.stepReadyNanos;
}

} // namespace

bool startPageScript(WebHost& h, const std::string& text, std::string& error)
{
    PageScript script;
    if (!parseScript(text, script.steps, error)) return false;
    h.script = std::move(script);
    // The course starts afresh where the address said, with the script from its first moment.
    h.restartWanted = true;
    h.restartSection = h.options.startSection;
    h.restartPage = h.options.startPage;
    return true;
}

void runPageScript(WebHost& h, Machine& m, int64_t now)
{
    PageScript& s = h.script;
    if (!s.active) return;
    while (!s.pendingKeys.empty() && s.pendingKeys.front().first <= now) {
        const KeyEvent e = s.pendingKeys.front().second;
        s.pendingKeys.pop_front();
        residentKeyEvent(m, e);
    }
    if (!runSteps(s, m, now)) return;
    s.active = false;
    s.steps.clear();
    pageScriptDone(s.output.c_str(), s.failures);
}

int64_t pageScriptWakeNanos(const WebHost& h, int64_t now)
{
    const PageScript& s = h.script;
    if (!s.active) return INT64_MAX;
    int64_t wake = std::max(now, s.stepReadyNanos);
    if (!s.pendingKeys.empty()) wake = std::min(wake, s.pendingKeys.front().first);
    if (s.untilDeadlineNanos >= 0) wake = std::min(wake, now + 50'000'000); // the screen is looked at again
    return wake;
}

} // namespace zeb
