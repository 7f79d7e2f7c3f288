// The typing area's key actions as a table of cases: where the cursor ends, what the text holds,
// the clicks and beeps, and after every case the window on the screen in step with the text.
// A long run of random keys checks that the window never leaves the text.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "typing_fixture.h"

namespace zeb {
namespace {

using namespace test;

// The tones of the trace other than the one-tick rests after typed characters.
std::vector<std::string> audibleTones(const FakeHost& h)
{
    std::vector<std::string> tones;
    for (const std::string& tone : tonesOf(h))
        if (tone != "32767 1") tones.push_back(tone);
    return tones;
}

// 0.2 * 32 = 6.4, cut to 6 whole parts, and 6 / 32 = 0.1875.
const std::string click = "75 0.1875"; // 0.2 ticks in whole 1/32 ticks
const std::string beep = "2000 1";

struct TypingAreaTest : TypingFixture {
    // SetUp runs once for a TEST_F, so a test that goes through a table calls this to give its
    // next case an empty text and default modes. The trace is emptied last, so nothing that
    // clearing the area may put there is counted.
    void restart()
    {
        t = TypingState{};
        clearTypingArea(course, t);
        host.trace.clear();
    }
};

TEST_F(TypingAreaTest, KeyActions)
{
    // A line has 66 positions on columns 8 to 73, so position n is column n + 7. 64 letters leave
    // room for a blank and one more letter, 65 leave column 73 empty and 66 fill the line.
    const std::string a64(64, 'a');
    const std::string a65(65, 'a');
    const std::string a66(66, 'a');
    // clang-format off
    const struct {
        const char* name;
        std::function<void(TypingAreaTest&)> start; // text, modes and cursor before the keys
        std::vector<std::string> keys;
        int line, row, column; // the cursor afterwards
        std::vector<std::pair<int, std::string>> lines; // text lines afterwards (padded)
        std::vector<std::string> tones; // clicks and beeps
    } cases[] = {
        {"the second word's first letter on column 73 goes to the next line",
            [&](auto&) {}, {a64, " ", "b", "c"},
            2, 5, 10, {{1, a64}, {2, "bc"}}, {click}},
        {"the word carried off the last line replaces that line",
            [&](auto& f) { f.numberLines(55); f.t.text.lines[55] = padded(a64 + " "); f.place(55, 15, 73); },
            {"b"},
            55, 15, 9, {{55, "b"}, {54, numberedLine(54)}}, {click}},
        {"the carried word's new line loses what it held, on the screen too",
            [&](auto& f) { f.numberLines(3); f.t.text.lines[1] = padded(a64 + " "); f.place(1, 4, 73); },
            {"xy"},
            2, 5, 10, {{1, a64}, {2, "xy"}, {3, numberedLine(3)}}, {click}},
        {"a blank on column 73 moves to the next line and carries nothing",
            [&](auto& f) { f.t.text.lines[1] = padded(a65); f.t.text.lines[2] = padded("zz"); f.place(1, 4, 73); },
            {" "},
            2, 5, 8, {{1, a65}, {2, "zz"}}, {click}},
        {"Right on column 73 moves to the next line",
            [&](auto& f) { f.t.text.lines[1] = padded(a66); f.place(1, 4, 73); },
            {keyRight},
            2, 5, 8, {{1, a66}, {2, ""}}, {click}},
        {"a word of 66 letters only moves on to the next line",
            [&](auto&) {}, {a66, "b"},
            2, 5, 9, {{1, a66}, {2, "b"}}, {click}},
        {"typed characters raise the last text line",
            [&](auto& f) { f.place(9, 12, 8); }, {"q"},
            9, 12, 9, {{9, "q"}}, {}},
        {"Tab from 64 stops at 72",
            [&](auto& f) { f.place(1, 4, 64); }, {keyTab}, 1, 4, 72, {}, {}},
        {"Tab from 8 stops at 16, from 9 at 16 too",
            [&](auto& f) { f.place(1, 4, 8); }, {keyTab, keyLeft, keyLeft, keyLeft, keyLeft, keyLeft, keyLeft, keyLeft, keyTab},
            1, 4, 16, {}, {}},
        {"Tab from 72 goes to column 8 of the next line with a click",
            [&](auto& f) { f.place(1, 4, 72); }, {keyTab}, 2, 5, 8, {}, {click}},
        {"Tab from 73 goes to column 8 of the next line with a click",
            [&](auto& f) { f.place(3, 6, 73); }, {keyTab}, 4, 7, 8, {}, {click}},
        {"Shift+Tab from 17 to 16, to 8, to 73 of the line above",
            [&](auto& f) { f.place(2, 5, 17); }, {keyShiftTab, keyShiftTab, keyShiftTab},
            1, 4, 73, {}, {}},
        {"Shift+Tab from 73 stops at 72",
            [&](auto& f) { f.place(2, 5, 73); }, {keyShiftTab}, 2, 5, 72, {}, {}},
        {"Shift+Tab from column 8 of line 1 goes to its column 73",
            [&](auto& f) { f.place(1, 4, 8); }, {keyShiftTab}, 1, 4, 73, {}, {}},
        {"Left at column 8 of line 1 goes to column 73 of line 1",
            [&](auto& f) { f.t.text.lines[1] = padded(a66); f.place(1, 4, 8); }, {keyLeft},
            1, 4, 73, {{1, a66}}, {}},
        {"Backspace at column 8 of line 1 blanks position 66 of line 1",
            [&](auto& f) { f.t.text.lines[1] = padded(a66); f.place(1, 4, 8); }, {keyBackspace},
            1, 4, 73, {{1, a65}}, {}},
        {"Backspace at column 8 of line 2 blanks position 66 of line 1",
            [&](auto& f) { f.t.text.lines[1] = padded(a66); f.t.text.lines[2] = padded("b"); f.place(2, 5, 8); },
            {keyBackspace},
            1, 4, 73, {{1, a65}, {2, "b"}}, {}},
        {"Backspace in a line blanks the character before the cursor",
            [&](auto& f) { f.t.text.lines[1] = padded("abc"); f.place(1, 4, 11); }, {keyBackspace, keyBackspace},
            1, 4, 9, {{1, "a"}}, {}},
        {"Left at column 8 of the window's first line scrolls back",
            [&](auto& f) { f.numberLines(30); f.place(20, 4, 8); }, {keyLeft},
            19, 4, 73, {}, {}},
        {"Enter goes to column 8 of the next line",
            [&](auto& f) { f.place(3, 6, 40); }, {keyEnter}, 4, 7, 8, {}, {}},
        {"Enter on line 55 only goes to column 8",
            [&](auto& f) { f.numberLines(55); f.place(55, 15, 40); }, {keyEnter}, 55, 15, 8, {}, {}},
        {"Down on row 15 scrolls the text up",
            [&](auto& f) { f.numberLines(30); f.place(12, 15, 20); }, {keyDown, keyDown},
            14, 15, 20, {}, {}},
        {"Down on line 55 does nothing",
            [&](auto& f) { f.numberLines(55); f.place(55, 15, 20); }, {keyDown}, 55, 15, 20, {}, {}},
        {"Down with scroll lock moves the text under the cursor",
            [&](auto& f) { f.numberLines(55); f.t.scrollLockMode = true; f.place(5, 8, 20); }, {keyDown, keyDown},
            7, 8, 20, {}, {}},
        {"Down with scroll lock moves the cursor once the window ends at line 55",
            [&](auto& f) { f.numberLines(55); f.t.scrollLockMode = true; f.place(50, 11, 20); },
            {keyDown, keyDown, keyDown, keyDown, keyDown, keyDown},
            55, 15, 20, {}, {}},
        {"Up on line 1 does nothing",
            [&](auto& f) { f.place(1, 4, 30); }, {keyUp}, 1, 4, 30, {}, {}},
        {"Up on row 4 scrolls the text down",
            [&](auto& f) { f.numberLines(30); f.place(10, 4, 30); }, {keyUp}, 9, 4, 30, {}, {}},
        {"Up with scroll lock moves the text, then the cursor once line 1 shows",
            [&](auto& f) { f.numberLines(30); f.t.scrollLockMode = true; f.place(4, 6, 30); },
            {keyUp, keyUp, keyUp, keyUp},
            1, 4, 30, {}, {}},
        {"Insert on a line whose position 66 holds a character only beeps",
            [&](auto& f) { f.t.text.lines[1] = padded(a66); f.t.insertMode = true; f.place(1, 4, 20); }, {"x"},
            1, 4, 20, {{1, a66}}, {beep}},
        {"Insert on column 73 only beeps",
            [&](auto& f) { f.t.insertMode = true; f.place(1, 4, 73); }, {"x"},
            1, 4, 73, {{1, ""}}, {beep}},
        {"Insert moves the rest of the line right",
            [&](auto& f) { f.t.text.lines[2] = padded("abc" + std::string(61, ' ') + "z"); f.t.insertMode = true;
                           // The line is 65 characters long, so position 66 is free. X goes in at
                           // position 2 and the z moves from position 65 to 66, the last that
                           // fits.
                           f.place(2, 5, 9); },
            {"X"},
            2, 5, 10, {{2, "aXbc" + std::string(61, ' ') + "z"}}, {}},
        {"Insert fills the line up to position 66, then beeps",
            [&](auto& f) { f.t.text.lines[1] = padded(a64); f.t.insertMode = true; f.place(1, 4, 8); }, {"xyz"},
            1, 4, 10, {{1, "xy" + a64}}, {beep}},
        {"Del at column 73 blanks only the last position",
            [&](auto& f) { f.t.text.lines[1] = padded(a66); f.place(1, 4, 73); }, {keyDel},
            1, 4, 73, {{1, a65}}, {}},
        {"Del moves the rest of the line left",
            [&](auto& f) { f.t.text.lines[1] = padded("abcd" + std::string(61, ' ') + "z"); f.place(1, 4, 9); },
            {keyDel},
            1, 4, 9, {{1, "acd" + std::string(61, ' ') + "z"}}, {}},
        {"Home goes to the window's first line",
            [&](auto& f) { f.numberLines(40); f.place(30, 10, 40); }, {keyHome},
            24, 4, 8, {}, {}},
        {"Home twice from deep in the text scrolls back to line 1",
            [&](auto& f) { f.numberLines(40); f.place(30, 10, 40); }, {keyHome, keyHome},
            1, 4, 8, {}, {}},
        {"End goes to the window's last line, again scrolls on to the last text line",
            [&](auto& f) { f.numberLines(30); f.place(5, 8, 40); }, {keyEnd, keyEnd},
            30, 15, 8, {}, {}},
        {"End twice with the last text line above the cursor still scrolls one line",
            [&](auto& f) { f.numberLines(5); f.place(5, 8, 40); }, {keyEnd, keyEnd},
            13, 15, 8, {}, {}},
        {"End on line 55 goes nowhere",
            [&](auto& f) { f.numberLines(55); f.place(55, 15, 8); }, {keyEnd}, 55, 15, 8, {}, {}},
        {"Ctrl+Home clears the text and the area",
            [&](auto& f) { f.numberLines(30); f.place(20, 9, 33); }, {keyCtrlHome},
            1, 4, 8, {{1, ""}, {20, ""}}, {}},
        {"codes 10 to 12 do nothing",
            [&](auto& f) { f.place(2, 5, 20); }, {"\n", "\x0B", "\x0C"}, 2, 5, 20, {{2, ""}}, {}},
        {"a control code is typed as its glyph and moves nothing else",
            [&](auto& f) { f.t.text.lines[1] = padded("abc"); f.place(1, 4, 8); }, {"\x07", "\x1C"},
            1, 4, 10, {{1, "\x07\x1C" "c"}}, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        restart();
        c.start(*this);
        // Cleared again, so that the tones compared are those of the keys and not of the
        // preparation.
        host.trace.clear();
        for (const std::string& key : c.keys) {
            // Extended keys are two bytes with a zero first and must go in whole; other strings
            // longer than one byte are text, typed a character at a time.
            if (key.size() > 1 && key[0] != 0) {
                typeText(key);
            } else {
                press({key});
            }
        }
        EXPECT_EQ(t.editLine, c.line) << c.name;
        EXPECT_EQ(t.editRow, c.row) << c.name;
        EXPECT_EQ(t.editColumn, c.column) << c.name;
        for (const auto& [n, text] : c.lines)
            EXPECT_EQ(t.text.lines[n], padded(text)) << c.name << ", line " << n;
        EXPECT_EQ(audibleTones(host), c.tones) << c.name;
        // A failed ASSERT leaves the helper and not this loop, so the remaining cases still run.
        expectScreenInStep(c.name);
    }
}

TEST_F(TypingAreaTest, LastTextLineFollowsWhatIsTyped)
{
    place(7, 10, 8);
    typeText("x");
    EXPECT_EQ(t.lastTextLine, 7);
    t.insertMode = true;
    press({keyDown, keyDown});
    typeText("y");
    EXPECT_EQ(t.lastTextLine, 9);
    press({keyUp, keyUp, keyUp, keyBackspace});
    EXPECT_EQ(t.lastTextLine, 9); // moving and blanking never lower it
}

TEST_F(TypingAreaTest, InsCursorShapes)
{
    const struct {
        int monochrome;
        // The monochrome cell has 14 scan lines and the colour cell 8. On both, the insert cursor
        // is four lines high and the overtype cursor two, ending on the cell's last line.
        int insertStart, insertStop, overtypeStart, overtypeStop;
    } displays[] = {{1, 10, 13, 12, 13}, {0, 4, 7, 6, 7}};
    for (const auto& d : displays) {
        // restart puts insertMode back to false, so the first Ins turns it on and the second off.
        restart();
        course.engine.isMonochrome = d.monochrome;
        press({keyIns});
        EXPECT_TRUE(t.insertMode);
        EXPECT_EQ(m.video.cursorStartLine, d.insertStart);
        EXPECT_EQ(m.video.cursorStopLine, d.insertStop);
        press({keyIns});
        EXPECT_FALSE(t.insertMode);
        EXPECT_EQ(m.video.cursorStartLine, d.overtypeStart);
        EXPECT_EQ(m.video.cursorStopLine, d.overtypeStop);
        EXPECT_TRUE(m.video.cursorVisible);
    }
}

TEST_F(TypingAreaTest, SoundOffSilencesClicksBeepsAndRests)
{
    course.engine.soundOff = 1;
    typeText(std::string(70, 'a'));
    t.insertMode = true;
    place(1, 4, 20);
    typeText("b");
    // tonesOf stands here in place of audibleTones so that the rests count too.
    EXPECT_TRUE(tonesOf(host).empty());
}

TEST_F(TypingAreaTest, TypingIsPacedByTheRests)
{
    // Each typed character waits for the rest of the one before it: one tick each.
    const int64_t before = host.nowNanos;
    typeText("abcdefghij");
    // Ten characters have nine gaps, the first having no rest to wait for: 9 * 54.9 ms = 494.1 ms
    // on the host's fake clock. This is a lower bound, with 54.9 ms just under one PC timer tick.
    EXPECT_GE(host.nowNanos - before, 9 * 54'900'000LL);
}

TEST_F(TypingAreaTest, OtherKeysAreLeftToTheCaller)
{
    // By PC scan codes these are the two Shift keys, Caps Lock, F1, F10, Num Lock, Scroll Lock,
    // Esc, PgUp and PgDn. The result false tells the caller that the typing area did not take the
    // key.
    for (int scan : {42, 54, 58, 59, 68, 69, 70, 1, 73, 81})
        EXPECT_FALSE(typingAreaKey(course, t, extendedKey(scan))) << scan;
    EXPECT_FALSE(typingAreaKey(course, t, ""));
}

// Random keys, scroll lock and insert mode switched now and then: the window stays inside the
// text and the screen shows the text after every key.
TEST_F(TypingAreaTest, RandomKeysKeepTheWindowInStep)
{
    course.engine.soundOff = 1; // no rests: the run stays quick
    numberLines(40);
    place(1, 4, 8);
    // press asserts that the typing area takes the key, so a key added here must be one it
    // handles. Ctrl+Home is not in the list, so the numbered text is not wiped in one stroke.
    const std::vector<std::string> keys = {"a", "b", " ", "\x07", keyBackspace, keyTab, keyEnter, keyShiftTab,
        keyHome, keyUp, keyLeft, keyRight, keyEnd, keyDown, keyIns, keyDel};
    // The fixed seed gives the same keys on each run, so a failure can be repeated from the key
    // number in its message.
    std::mt19937 random(10);
    for (int i = 0; i < 20000; ++i) {
        // With 16 keys, pick runs from 0 to 19. 0 to 15 choose a key; 16 to 19, about one turn in
        // five, give 20 Downs, and 16 switches scroll lock first. Insert mode changes through Ins
        // in the list.
        const int pick = static_cast<int>(random() % (keys.size() + 4));
        if (pick >= static_cast<int>(keys.size())) {
            if (pick == static_cast<int>(keys.size())) t.scrollLockMode = !t.scrollLockMode;
            for (int j = 0; j < 20; ++j) press({keyDown}); // reach the far end of the text too
            // This skips the check below, so the state after the Downs is looked at with the next
            // listed key, or after the loop if the run ends here.
            continue;
        }
        press({keys[pick]});
        expectScreenInStep("key " + std::to_string(i));
        // Stops at the first failure, which would otherwise be followed by reports for the
        // thousands of keys after it.
        if (HasFailure()) return;
    }
    expectScreenInStep("at the end");
}

} // namespace
} // namespace zeb
