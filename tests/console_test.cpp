// Printing rules, cursor placement, the key-label row and the ranges of the console operations.
#include <gtest/gtest.h>

#include <functional>

#include "fake_host.h"
#include "platform/console.h"
#include "platform/errors.h"

namespace zeb {
namespace {

using test::rowText;

struct ConsoleTest : ::testing::Test {
    Machine m;
    test::FakeHost host;
    void SetUp() override { test::attachFakeHost(m, host); }
};

int errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ZebError& e) {
        return e.number;
    }
    return 0;
}

TEST_F(ConsoleTest, PrintingRules)
{
    struct Case {
        const char* name;
        int row, column;
        std::string text;
        int wantRow, wantColumn;
    };
    const Case cases[] = {
        {"40 characters fit exactly from column 41", 3, 41, std::string(40, 'x'), 4, 1},
        {"41 characters start on the next row", 3, 41, std::string(41, 'x'), 4, 42},
        {"a long text from column 1 is not moved", 3, 1, std::string(85, 'x'), 4, 6},
        {"carriage return starts a new line", 3, 10, "ab\rc", 4, 2},
        {"line feed starts a new line", 3, 10, "a\nb", 4, 2},
        {"tab goes to the next 8k+1 column", 3, 3, "\t", 3, 9},
        {"tab at a tab stop writes a full stop", 3, 9, "\t", 3, 17},
        {"28 moves right, 29 left", 3, 10, "\x1c\x1c\x1d", 3, 11},
        {"code 8 is written as its glyph", 3, 10, "\x08", 3, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearScreen(m);
        locate(m, c.row, c.column);
        printText(m, c.text);
        EXPECT_EQ(m.video.cursorRow, c.wantRow);
        EXPECT_EQ(m.video.cursorColumn, c.wantColumn);
    }
    clearScreen(m);
    locate(m, 5, 10);
    printText(m, "\x08");
    EXPECT_EQ(cellAt(m, 5, 10).character, 8);
}

TEST_F(ConsoleTest, LastCellOfRow24ScrollsAtOnceAndRow25NeverScrolls)
{
    clearScreen(m);
    locate(m, 1, 1);
    printText(m, "top");
    locate(m, 24, 80);
    printText(m, "Z");
    EXPECT_EQ(m.video.cursorRow, 24);
    EXPECT_EQ(m.video.cursorColumn, 1);
    EXPECT_EQ(rowText(m, 23).substr(79), "Z"); // the Z moved up with the screen
    EXPECT_EQ(rowText(m, 24), std::string(80, ' '));
    EXPECT_NE(rowText(m, 1).substr(0, 3), "top");

    locate(m, 25, 1);
    printText(m, "bottom");
    printLine(m, "");
    EXPECT_EQ(rowText(m, 25).substr(0, 6), "bottom");
    EXPECT_EQ(m.video.cursorRow, 24);
}

TEST_F(ConsoleTest, WritingUsesTheCurrentColoursAndBlinkForForegroundAbove15)
{
    setColor(m, 14, 1);
    locate(m, 2, 1);
    printText(m, "A");
    EXPECT_EQ(cellAt(m, 2, 1).attribute, 0x1E);
    setColor(m, 16 + 4, 9); // red, blinking, on background 9 = 1
    printText(m, "B");
    EXPECT_EQ(cellAt(m, 2, 2).attribute, 0x80 | 0x10 | 4);
    setColor(m, 7, 1);
    clearScreen(m);
    EXPECT_EQ(cellAt(m, 25, 80).attribute, 0x17);
    EXPECT_EQ(m.video.cursorRow, 1);
}

TEST_F(ConsoleTest, RangesRaiseIllegalFunctionCall)
{
    struct Case {
        const char* name;
        std::function<void()> call;
        int error;
    };
    const Case cases[] = {
        {"locate row 0", [&] { locate(m, 0, 1); }, 5},
        {"locate row 25 while labels hidden", [&] { locate(m, 25, 1); }, 0},
        {"locate column 81", [&] { locate(m, 1, 81); }, 5},
        {"locate cursor 2", [&] { locate(m, 1, 1, 2); }, 5},
        {"locate shape 32", [&] { locate(m, 1, 1, 1, 0, 32); }, 5},
        {"setColor fg 31", [&] { setColor(m, 31); }, 0},
        {"setColor fg 32", [&] { setColor(m, 32); }, 5},
        {"setColor bg 16", [&] { setColor(m, keep, 16); }, 5},
        {"setColor border 16", [&] { setColor(m, keep, keep, 16); }, 5},
        {"charAt column 0", [&] { charAt(m, 1, 0); }, 5},
        {"setFunctionKey 11", [&] { setFunctionKey(m, 11, "x"); }, 5},
        {"tone 36 Hz", [&] { tone(m, 36, 1); }, 5},
        {"tone 37 Hz", [&] { tone(m, 37, 1); }, 0},
        {"tone 65536 ticks", [&] { tone(m, 440, 65536); }, 5},
        {"tone negative ticks", [&] { tone(m, 440, -1); }, 5},
        {"screen mode 1", [&] { setScreenMode(m, 1); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.call), c.error);
    }
}

TEST_F(ConsoleTest, KeyLabelRowTakesRow25)
{
    setColor(m, 7, 0);
    setFunctionKey(m, 2, "RUN\r");
    showKeyLabels(m, 1);
    EXPECT_EQ(errorOf([&] { locate(m, 25, 1); }), 5);
    EXPECT_EQ(errorOf([&] { charAt(m, 25, 1); }), 5);
    EXPECT_EQ(rowText(m, 25).substr(8, 8), "2RUN\x1b   ");
    EXPECT_EQ(cellAt(m, 25, 9).attribute, 0x07); // the number in the current colours
    EXPECT_EQ(cellAt(m, 25, 10).attribute, 0x70); // the text in reverse on background 0
    EXPECT_EQ(cellAt(m, 25, 14).attribute, 0x07); // the filling blanks
    EXPECT_EQ(rowText(m, 25).substr(72, 1), "0"); // key 10 is numbered 0
    setColor(m, 7, 1);
    clearScreen(m); // redraws the labels: light grey on black on any other background
    EXPECT_EQ(cellAt(m, 25, 10).attribute, 0x07);
    EXPECT_EQ(cellAt(m, 25, 9).attribute, 0x17);
    setColor(m, 7, 8); // looks like background 0, but is not 0
    clearScreen(m);
    EXPECT_EQ(cellAt(m, 25, 10).attribute, 0x07);
    showKeyLabels(m, 0);
    EXPECT_EQ(errorOf([&] { locate(m, 25, 1); }), 0);
    EXPECT_EQ(rowText(m, 25), std::string(80, ' '));
}

TEST_F(ConsoleTest, ReadKeyExpandsFunctionKeysAndReportsBreak)
{
    auto push = [&](uint16_t word) {
        KeyBuffer& b = m.bios.keyBuffer;
        b.words[b.tail] = word;
        b.tail = (b.tail + 1) % 16;
    };
    setFunctionKey(m, 2, "RUN\r");
    push(0x3C00); // F2
    push(0x3B00); // F1, its text empty
    push(0x1E61); // a
    push(0x4B00); // left arrow
    EXPECT_EQ(readKey(m), "R");
    EXPECT_EQ(readKey(m), "U");
    EXPECT_EQ(readKey(m), "N");
    EXPECT_EQ(readKey(m), "\r");
    EXPECT_EQ(readKey(m), std::string("\0\x3b", 2));
    EXPECT_EQ(readKey(m), "a");
    EXPECT_EQ(readKey(m), std::string("\0\x4b", 2));
    EXPECT_EQ(readKey(m), "");
    m.bios.breakPending = true;
    EXPECT_EQ(readKey(m), "\x03");
    EXPECT_EQ(readKey(m), "");
    push(0x1E61);
    flushKeys(m);
    EXPECT_EQ(readKey(m), "");
}

TEST_F(ConsoleTest, IntegerItemsAndScrollService)
{
    EXPECT_EQ(integerItem(5), " 5 ");
    EXPECT_EQ(integerItem(-12), "-12 ");
    EXPECT_EQ(integerItem(0), " 0 ");
    setColor(m, 7, 1);
    clearScreen(m);
    for (int row = 1; row <= 8; ++row) {
        locate(m, row, 12);
        printText(m, std::string(1, static_cast<char>('0' + row)));
    }
    videoInterrupt(m, 0x0601, 0x000B, 0x0735); // rows 1-8, columns 12-54, up by one
    EXPECT_EQ(cellAt(m, 1, 12).character, '2');
    EXPECT_EQ(cellAt(m, 7, 12).character, '8');
    EXPECT_EQ(cellAt(m, 8, 12).character, ' ');
    EXPECT_EQ(cellAt(m, 8, 12).attribute, 0x00); // moved-in rows are black on black
    EXPECT_EQ(cellAt(m, 8, 11).attribute, 0x17); // outside the rectangle: untouched
}

TEST_F(ConsoleTest, ScreenModeClearsOnlyWhenItChanges)
{
    setColor(m, 7, 1, 1);
    locate(m, 5, 5);
    printText(m, "kept");
    setScreenMode(m, 0, 1, 0, 0); // the text screen is already on
    EXPECT_EQ(cellAt(m, 5, 5).character, 'k');
    setScreenMode(m, 0, 0); // colour off: a new mode
    EXPECT_EQ(cellAt(m, 5, 5).character, ' ');
    EXPECT_EQ(m.console.foreground, 7);
    EXPECT_EQ(m.console.background, 0);
    EXPECT_EQ(m.video.borderColour, 0);
}

} // namespace
} // namespace zeb
