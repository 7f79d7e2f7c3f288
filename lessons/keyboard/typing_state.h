// The typing lesson's text and everything that belongs to it: 55 lines of 66 characters, the
// cursor, the window of 12 rows the screen shows of it, the two editing modes and the stack of
// cut lines. Plain record; the operations are in typing_area.h and line_functions.h.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace zeb {

// The window on the screen: rows 4 to 15, columns 8 to 73.
constexpr int windowTop = 4;
constexpr int windowBottom = 15;
constexpr int windowLeft = 8;
constexpr int windowRight = 73;
constexpr int windowRows = windowBottom - windowTop + 1;
constexpr int textLineCount = 55;
constexpr int lineWidth = 66;
static_assert(windowRight - windowLeft + 1 == lineWidth);

// Always exactly lineWidth characters, blank-padded.
using TextLine = std::string;

inline TextLine blankLine()
{
    return TextLine(lineWidth, ' ');
}

template <size_t n> std::array<TextLine, n> blankLines()
{
    std::array<TextLine, n> lines;
    lines.fill(blankLine());
    return lines;
}

// Lines 1 to 55; lines[0] is not used, so that a line's number is its index.
struct TypingText {
    std::array<TextLine, textLineCount + 1> lines = blankLines<textLineCount + 1>();
};

// Cut lines, last in first out: slots[1..cutCount] hold them, slots[cutCount] is the top.
struct CutStack {
    std::array<TextLine, textLineCount + 1> slots = blankLines<textLineCount + 1>();
    int cutCount = 0; // 0..55
};

struct TypingState {
    TypingText text;
    CutStack cutStack;
    int editLine = 1; // 1..55: the line that holds the cursor
    int editRow = windowTop; // 4..15: the cursor's screen position
    int editColumn = windowLeft; // 8..73
    int lastTextLine = 1; // 1..55: the highest line text has been put on
    bool insertMode = false;
    bool scrollLockMode = false;
};

// The window shows lines windowFirstLine to windowFirstLine + 11.
inline int windowFirstLine(const TypingState& t)
{
    return t.editLine - (t.editRow - windowTop);
}
inline int windowLastLine(const TypingState& t)
{
    return windowFirstLine(t) + windowRows - 1;
}
// What every operation keeps: the cursor inside the window, the window inside the text.
inline bool windowInStep(const TypingState& t)
{
    return t.editRow >= windowTop && t.editRow <= windowBottom && t.editColumn >= windowLeft &&
        t.editColumn <= windowRight && windowFirstLine(t) >= 1 && windowLastLine(t) <= textLineCount &&
        t.lastTextLine >= 1 && t.lastTextLine <= textLineCount;
}

// Character position 1..66 of line n, as a reference into the text.
inline char& textChar(TypingState& t, int n, int position)
{
    return t.text.lines[n][position - 1];
}

} // namespace zeb
