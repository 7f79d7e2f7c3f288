// The line functions F1 to F5. Each changes the text first and then brings the screen into step
// with it: a scroll of the rows below the cursor and the lines that scroll leaves to be written.
// Lines below lastTextLine are blank, so moving the whole rest of the text (to line 55) is the
// same as moving it to lastTextLine; the screen, whose scroll moves everything below, then agrees
// with the text whatever the lines held.
#include "line_functions.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/printer.h"
#include "typing_area.h"

namespace zeb {

namespace {

const char formFeed[] = "\f";

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Lines from + 1 to 55 move up one; line 55 becomes blank.
void moveLinesUp(TypingState& t, int from)
{
    auto& lines = t.text.lines;
    std::move(lines.begin() + from + 1, lines.end(), lines.begin() + from);
    lines[textLineCount] = blankLine();
}

// Lines from to 54 move down one; line from keeps its text.
void moveLinesDown(TypingState& t, int from)
{
    auto& lines = t.text.lines;
    std::copy_backward(lines.begin() + from, lines.end() - 1, lines.end());
}

// The last step of F2: the next line, and the line the cursor is then on written at its row.
void goToNextLine(Course& c, TypingState& t)
{
    lineDown(c, t);
    showTextLine(c, t, t.editRow, t.editLine);
}

// After line editLine + 1 left the text: the cursor's line and the rows below it.
void redrawBelowCursor(Course& c, TypingState& t)
{
    if (t.editRow == windowBottom - 1) {
        showTextLine(c, t, t.editRow, t.editLine);
        showTextLine(c, t, windowBottom, t.editLine + 1);
    } else if (t.editRow == windowBottom) {
        showTextLine(c, t, t.editRow, t.editLine);
    } else {
        scrollWindow(c, ScrollDirection::up, t.editRow + 1);
        showTextLine(c, t, t.editRow, t.editLine);
        showTextLine(c, t, windowBottom, windowLastLine(t));
    }
}

} // namespace

void deleteTextLine(TypingState& t, int k)
{
    if (k < t.lastTextLine) moveLinesUp(t, k);
}

void openGapBelow(TypingState& t, int k)
{
    t.lastTextLine = std::max(t.lastTextLine, k) + 1;
    moveLinesDown(t, k);
}

void splitLine(Course& c, TypingState& t)
{
    const int headLength = t.editColumn - windowLeft;
    const TextLine& line = t.text.lines[t.editLine];
    const bool refused = t.editColumn == windowRight || t.lastTextLine == textLineCount ||
        t.editLine == textLineCount ||
        (isBlank(std::string_view(line).substr(headLength)) && isBlank(t.text.lines[t.editLine + 1]));
    if (refused) {
        showCursor(c, t);
        return;
    }
    openGapBelow(t, t.editLine);
    // The tail keeps its columns: the new line is the old one with its head blanked.
    TextLine& head = t.text.lines[t.editLine];
    TextLine& tail = t.text.lines[t.editLine + 1];
    head.replace(headLength, lineWidth - headLength, lineWidth - headLength, ' ');
    tail.replace(0, headLength, headLength, ' ');
    if (t.editRow == windowBottom) {
        scrollWindow(c, ScrollDirection::up, windowTop);
        t.editRow -= 1;
    } else if (t.editRow != windowBottom - 1) {
        scrollWindow(c, ScrollDirection::down, t.editRow + 1);
    }
    showTextLine(c, t, t.editRow, t.editLine);
    showTextLine(c, t, t.editRow + 1, t.editLine + 1);
    showCursor(c, t);
}

void joinNextLine(Course& c, TypingState& t)
{
    const int position = t.editColumn - windowLeft + 1;
    if (t.editLine == textLineCount ||
        !isBlank(std::string_view(t.text.lines[t.editLine]).substr(position - 1))) {
        showCursor(c, t);
        return;
    }
    const int room = windowRight + 1 - t.editColumn;
    TextLine& line = t.text.lines[t.editLine];
    TextLine& next = t.text.lines[t.editLine + 1];
    const size_t first = next.find_first_not_of(' ');
    if (first == TextLine::npos) {
        deleteTextLine(t, t.editLine + 1);
        redrawBelowCursor(c, t);
        showCursor(c, t);
        return;
    }
    const size_t last = next.find_last_not_of(' ');
    const TextLine piece = next.substr(first, last - first + 1);
    const int length = static_cast<int>(piece.size());
    if (length <= room) {
        line.replace(position - 1, length, piece);
        next = blankLine();
        t.editColumn += length;
        deleteTextLine(t, t.editLine + 1);
        redrawBelowCursor(c, t);
        if (t.editColumn == windowRight + 1) {
            t.editColumn = windowLeft;
            goToNextLine(c, t);
        }
        showCursor(c, t);
        return;
    }
    // Cut after exactly `room` characters, even inside a word.
    line.replace(position - 1, room, piece.substr(0, room));
    showTextLine(c, t, t.editRow, t.editLine);
    const TextLine rest = piece.substr(room);
    next = rest + TextLine(lineWidth - rest.size(), ' ');
    goToNextLine(c, t);
    t.editColumn = windowLeft + static_cast<int>(rest.size());
    if (t.editColumn > windowRight) {
        t.editColumn = windowLeft;
        goToNextLine(c, t);
    }
    showCursor(c, t);
}

void cutLine(Course& c, TypingState& t)
{
    CutStack& stack = t.cutStack;
    if (stack.cutCount == textLineCount) {
        showCursor(c, t);
        return;
    }
    stack.cutCount += 1;
    stack.slots[stack.cutCount] = t.text.lines[t.editLine];
    const bool inText = t.editLine <= t.lastTextLine;
    moveLinesUp(t, t.editLine);
    if (inText) t.lastTextLine = std::max(t.lastTextLine - 1, 1);
    if (t.editRow == windowBottom) {
        showTextLine(c, t, windowBottom, t.editLine);
    } else {
        scrollWindow(c, ScrollDirection::up, t.editRow);
        showTextLine(c, t, windowBottom, windowLastLine(t));
    }
    showCursor(c, t);
}

void pasteLine(Course& c, TypingState& t)
{
    CutStack& stack = t.cutStack;
    if (stack.cutCount == 0) {
        showCursor(c, t);
        return;
    }
    // A text that would grow past line 55 refuses the line and keeps it on the stack; the text
    // then counts as reaching line 55, where the cursor or the text already is.
    const int newLast = std::max(t.lastTextLine, t.editLine) + 1;
    if (newLast > textLineCount) {
        t.lastTextLine = textLineCount;
        showCursor(c, t);
        return;
    }
    t.lastTextLine = newLast;
    moveLinesDown(t, t.editLine);
    t.text.lines[t.editLine] = stack.slots[stack.cutCount];
    stack.slots[stack.cutCount] = blankLine();
    stack.cutCount -= 1;
    if (t.editRow != windowBottom) scrollWindow(c, ScrollDirection::down, t.editRow);
    showTextLine(c, t, t.editRow, t.editLine);
    showCursor(c, t);
}

int printTypingText(Course& c, const TypingState& t)
{
    try {
        for (int n = 1; n <= t.lastTextLine; ++n) printerLine(c.machine, t.text.lines[n]);
        printerLine(c.machine, formFeed);
    } catch (const ZebError& error) {
        return error.number; // no printer, or it failed: the rest is not sent
    }
    return 0;
}

} // namespace zeb
