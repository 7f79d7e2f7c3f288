// The key exploration and its five demonstrations (other key, function key, lock key, Shift,
// Enter). Each demonstration leaves in exploreKey the key that ended it, or "" when its 18
// seconds ran out; a cycle always ends whole, so the picture is left as it was.
#include "keys_lesson_exploration.h"

#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "key_lighting.h"
#include "keys_lesson_screen.h"
#include "keys_lesson_section.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace zeb {

namespace {

constexpr float demoSeconds = 18;
constexpr int explorationPage = specialKeysPages;

int lastCode(const std::string& key)
{
    return key.empty() ? 0 : static_cast<unsigned char>(key.back());
}

// In keyboard mode scanCodes a key of the keyboard reads as code 0 and its scan code 1 to 84. Anything
// else (the text of a function key that another section set, say) has no page.
bool isKeyboardKey(const std::string& key)
{
    return key.size() == 2 && key[0] == '\0' && lastCode(key) >= 1 && lastCode(key) <= lastKeyScan;
}

void startDemoLimit(Course& c, SpecialKeysState& s)
{
    s.demoLimit = demoSeconds;
    s.demoStart = clockSeconds(c.machine);
    s.demoElapsed = 0;
}

// A clock that steps back (midnight, a time set in the DOS practice) restarts the count rather
// than stretch the demonstration.
void updateDemoElapsed(Course& c, SpecialKeysState& s)
{
    const float now = clockSeconds(c.machine);
    if (now < s.demoStart) s.demoStart = now;
    s.demoElapsed = now - s.demoStart;
}

bool demoGoesOn(const SpecialKeysState& s)
{
    return s.demoElapsed < s.demoLimit && s.exploreKey.empty();
}

void lockKeyDemonstration(Course& c, SpecialKeysState& s, int bit)
{
    s.lockLights ^= bit;
    c.engine.page = firstLightsPage + s.lockLights;
    setLockLights(c, s);
    drawPage(c);
    highlightKey(c, s.keyScan);
    s.exploreKey.clear();
    startDemoLimit(c, s);
    while (demoGoesOn(s)) {
        waitKeyOrHalfSecond(c, s);
        updateDemoElapsed(c, s);
    }
    highlightKey(c, s.keyScan);
    unhighlightKey(c, s.keyScan);
}

void otherKeyDemonstration(Course& c, SpecialKeysState& s)
{
    clearKeyArea(c);
    drawKeyPage(c);
    switch (s.keyScan) {
    case capsLockScan: lockKeyDemonstration(c, s, capsLight); return;
    case numLockScan: lockKeyDemonstration(c, s, numLight); return;
    case scrollLockScan: lockKeyDemonstration(c, s, scrollLight); return;
    default: break;
    }
    highlightKey(c, s.keyScan);
    blinkCurrentRect(c, s);
}

void functionKeyDemonstration(Course& c, SpecialKeysState& s)
{
    clearKeyArea(c);
    highlightKey(c, s.keyScan);
    drawKeyPage(c);
    highlightFunctionBlock(c);
    highlightKey(c, s.keyScan);
    blinkCurrentRect(c, s);
    restoreFunctionBlock(c);
}

// Two parts of the picture that blink together: both lit, then both back, `second` first.
void blinkTwo(Course& c, SpecialKeysState& s, int first, int second)
{
    const auto shade = [&](int part, KeyShade how) {
        if (part == enterLowerPart) {
            shadeEnterLowerPart(c, how);
        } else {
            shadeKey(c, part, how);
        }
    };
    startDemoLimit(c, s);
    s.exploreKey.clear();
    while (demoGoesOn(s)) {
        shade(first, KeyShade::lit);
        shade(second, KeyShade::lit);
        waitKeyOrHalfSecond(c, s);
        shade(second, KeyShade::normal);
        shade(first, KeyShade::normal);
        waitKeyOrHalfSecond(c, s);
        updateDemoElapsed(c, s);
    }
}

void shiftDemonstration(Course& c, SpecialKeysState& s)
{
    clearKeyArea(c);
    drawKeyPage(c);
    highlightKey(c, leftShiftScan);
    highlightKey(c, rightShiftScan);
    blinkTwo(c, s, leftShiftScan, rightShiftScan);
}

// The Enter key is an L: its rectangle is the upper part, (7, 58, 3, 10) the lower one.
void enterDemonstration(Course& c, SpecialKeysState& s)
{
    clearKeyArea(c);
    drawKeyPage(c);
    highlightKey(c, enterScan);
    blinkTwo(c, s, enterScan, enterLowerPart);
}

// Leaves the exploration with the first key read, PgUp or PgDn: keyboard mode navigation again, the
// command's click once more, the lights off and the picture put back.
void leaveExploration(Course& c, SpecialKeysState& s)
{
    EngineState& e = c.engine;
    setKeyboardMode(c, KeyboardMode::navigation);
    if (e.navCommand == NavCommand::nextPage) {
        feedbackNextPage(c);
    } else {
        feedbackPreviousPage(c);
    }
    s.lockLights = 0;
    setLockLights(c, s);
    restoreKeyboard(c);
}

} // namespace

void waitKeyOrHalfSecond(Course& c, SpecialKeysState& s)
{
    startStopwatch(c);
    while (c.waits.elapsedSeconds < c.waits.waitSeconds && s.exploreKey.empty()) {
        s.exploreKey = readKey(c.machine);
        updateStopwatch(c);
    }
}

void blinkCurrentRect(Course& c, SpecialKeysState& s)
{
    s.exploreKey.clear();
    startDemoLimit(c, s);
    while (demoGoesOn(s)) {
        shadeKey(c, s.keyScan, KeyShade::lit);
        waitKeyOrHalfSecond(c, s);
        shadeKey(c, s.keyScan, KeyShade::normal);
        waitKeyOrHalfSecond(c, s);
        updateDemoElapsed(c, s);
    }
}

void keyExploration(Course& c, SpecialKeysState& s)
{
    EngineState& e = c.engine;
    Machine& m = c.machine;
    c.waits.waitSeconds = 0.5f;
    setKeyboardMode(c, KeyboardMode::scanCodes);
    if (e.page == 9) {
        setPageColours(c);
        clearScreen(m);
        s.lockLights = 0;
        setLockLights(c, s);
    } else {
        clearKeyArea(c);
    }
    drawPage(c);
    flushKeys(m);

    s.exploreKey.clear();
    while (!isKeyboardKey(s.exploreKey)) s.exploreKey = readKey(m);
    s.keyScan = lastCode(s.exploreKey);
    if (s.keyScan == pageUpScan) {
        e.navCommand = NavCommand::previousPage;
        e.page = 9;
        feedbackPreviousPage(c);
    } else if (s.keyScan == pageDownScan) {
        e.navCommand = NavCommand::nextPage;
        e.page = explorationPage;
        feedbackNextPage(c);
    }
    if (e.navCommand == NavCommand::nextPage || e.navCommand == NavCommand::previousPage) {
        leaveExploration(c, s);
        return;
    }

    while (e.navCommand == NavCommand::none && !s.exploreKey.empty()) {
        if (!isKeyboardKey(s.exploreKey)) break;
        s.keyScan = lastCode(s.exploreKey);
        e.page = explorationPage + s.keyScan;
        if (s.keyScan == enterScan) {
            enterDemonstration(c, s);
        } else if (s.keyScan == leftShiftScan || s.keyScan == rightShiftScan) {
            shiftDemonstration(c, s);
        } else if (s.keyScan == pageUpScan || s.keyScan == pageDownScan) {
            e.navCommand = NavCommand::nextPage; // ends this loop only: page 10 again
        } else if (s.keyScan >= f1Scan && s.keyScan <= f10Scan) {
            functionKeyDemonstration(c, s);
        } else {
            otherKeyDemonstration(c, s);
        }
    }
    e.page = explorationPage;
    e.navCommand = NavCommand::none;
}

} // namespace zeb
