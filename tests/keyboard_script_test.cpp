// The computer's typing (F8) into a text the learner has written too: a word it carries onto a
// line of the learner's leaves that line on the screen as the text holds it, and the end of its
// text keeps the learner's lines further down part of the text.
#include <gtest/gtest.h>

#include "lessons/keyboard/keyboard_lesson.h"
#include "typing_fixture.h"

namespace zeb {
namespace {

using namespace test;

struct KeyboardScriptTest : TypingFixture {
    KeyboardLessonState k;
};

TEST_F(KeyboardScriptTest, ACarriedWordLeavesNothingOfTheLineItLandsOnBehind)
{
    numberLines(5);
    t.text.lines[2] = padded(std::string(64, 'a') + " b"); // 'b' just typed into position 66
    place(2, 5, windowRight);
    k.typing = t;
    k.typing.editColumn = windowRight + 1; // where printing 'b' left the console's cursor
    scriptWrap(course, k, 'b');
    t = k.typing;
    EXPECT_EQ(t.text.lines[3], padded("b"));
    EXPECT_EQ(t.editColumn, windowLeft + 1);
    expectScreenInStep("after the wrap");
}

TEST_F(KeyboardScriptTest, TheEndOfTheComputersTextKeepsTheLearnersLinesBelow)
{
    numberLines(20); // the learner's text
    place(4, 7, 30); // the computer's text ends here, where the learner had moved the cursor
    k.typing = t;
    const uint32_t segment = 0x5000;
    pokeByte(m, segment, 0, 2); // the end of a script
    k.scriptSegment = segment;
    k.scriptOffset = 0;
    k.autoTypeOn = true;
    playStep(course, k);
    EXPECT_EQ(k.typing.lastTextLine, 20);
}

} // namespace
} // namespace zeb
