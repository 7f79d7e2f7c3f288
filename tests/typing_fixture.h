// A typing area on a fake host for the tests of the typing lesson's editing: a text to start
// from, a cursor placed anywhere with the window drawn around it, keys as readKey gives them, and
// the check that the window on the screen shows exactly the text and the cursor.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/course.h"
#include "fake_host.h"
#include "lessons/keyboard/typing_area.h"
#include "platform/console.h"

namespace zeb::test {

inline std::string extendedKey(int scan)
{
    return std::string{'\0', static_cast<char>(scan)};
}

// The keys of the typing area by name.
const std::string keyBackspace = "\b";
const std::string keyTab = "\t";
const std::string keyEnter = "\r";
const std::string keyShiftTab = extendedKey(15);
const std::string keyHome = extendedKey(71);
const std::string keyUp = extendedKey(72);
const std::string keyLeft = extendedKey(75);
const std::string keyRight = extendedKey(77);
const std::string keyEnd = extendedKey(79);
const std::string keyDown = extendedKey(80);
const std::string keyIns = extendedKey(82);
const std::string keyDel = extendedKey(83);
const std::string keyCtrlHome = extendedKey(119);

// A text line from its start, blank-padded to 66 characters.
inline TextLine padded(std::string_view text)
{
    TextLine line(text);
    line.resize(lineWidth, ' ');
    return line;
}

// A line whose text says which line it is ("line 7 ..."), so that a wrong line on a row shows.
inline TextLine numberedLine(int n)
{
    return padded("line " + std::to_string(n) + " of the practice text");
}

struct TypingFixture : ::testing::Test {
    Machine m;
    FakeHost host;
    Course course{m};
    TypingState t;

    void SetUp() override
    {
        attachFakeHost(m, host);
        course.modules.drawingLoaded = true;
        setColor(m, 7, 0);
        clearTypingArea(course, t);
    }

    // Lines 1..count numbered, the rest blank.
    void numberLines(int count)
    {
        for (int n = 1; n <= count; ++n) t.text.lines[n] = numberedLine(n);
        t.lastTextLine = count;
    }

    // The cursor on text line `line` at (row, column), the window drawn around it.
    void place(int line, int row, int column)
    {
        t.editLine = line;
        t.editRow = row;
        t.editColumn = column;
        for (int r = windowTop; r <= windowBottom; ++r)
            showTextLine(course, t, r, windowFirstLine(t) + r - windowTop);
        showCursor(course, t);
    }

    void press(const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys) ASSERT_TRUE(typingAreaKey(course, t, key));
    }

    void typeText(std::string_view text)
    {
        for (char character : text) ASSERT_TRUE(typingAreaKey(course, t, std::string(1, character)));
    }

    std::string windowRow(int row) const { return rowText(m, row).substr(windowLeft - 1, lineWidth); }

    // The window in step with the text, in 7 on 0, and the cursor shown where the state says.
    void expectScreenInStep(const std::string& context)
    {
        ASSERT_TRUE(windowInStep(t)) << context << ": line " << t.editLine << " row " << t.editRow
                                     << " column " << t.editColumn << " last " << t.lastTextLine;
        for (int row = windowTop; row <= windowBottom; ++row) {
            const int n = windowFirstLine(t) + row - windowTop;
            ASSERT_EQ(windowRow(row), t.text.lines[n]) << context << ": row " << row << ", line " << n;
            for (int column = windowLeft; column <= windowRight; ++column)
                ASSERT_EQ(cellAt(m, row, column).attribute, 0x07) << context << ": row " << row;
        }
        EXPECT_EQ(m.video.cursorRow, t.editRow) << context;
        EXPECT_EQ(m.video.cursorColumn, t.editColumn) << context;
        EXPECT_TRUE(m.video.cursorVisible) << context;
    }
};

} // namespace zeb::test
