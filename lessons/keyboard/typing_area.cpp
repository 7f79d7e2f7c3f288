// The typing area. The window's first line is editLine - (editRow - 4); every operation keeps it
// at 1 or more and the window's last line at 55 or less (windowInStep). Text reaches the screen
// through writeGlyphs, so that the screen always shows what the text holds.
#include "typing_area.h"

#include <algorithm>
#include <cassert>

#include "engine/pages.h"
#include "platform/console.h"
#include "platform/screen_modules.h"
#include "platform/speaker.h"

namespace zeb {

namespace {

constexpr int clickHz = 75;
constexpr double clickTicks = 0.2;
constexpr int beepHz = 2000;
constexpr int tabWidth = 8;

void soundTone(Course& c, int frequencyHz, double ticks)
{
    if (!c.engine.soundOff) tone(c.machine, frequencyHz, ticks);
}

// The rest after a typed character paces the typing to a character a tick while the speaker
// plays in the foreground. In the background (where the lesson's music has put it) it paces
// nothing, and queued behind a tune it would only put the tune off.
void rest(Course& c)
{
    if (c.machine.speaker.musicMode == MusicMode::background && speakerBusy(c.machine)) return;
    soundTone(c, restFrequency, 1);
}

void click(Course& c)
{
    soundTone(c, clickHz, clickTicks);
}

void hideCursorAt(Course& c, int row, int column)
{
    locate(c.machine, row, column, 0);
}

// Every byte as its glyph from the cursor on, in the console's colours; the cursor ends after it.
void writeGlyphs(Course& c, std::string_view text)
{
    Machine& m = c.machine;
    const uint8_t attribute = textAttribute(m.console.foreground, m.console.background);
    int column = cursorColumn(m);
    const int row = cursorRow(m);
    for (char character : text) {
        if (column > screenColumns) break;
        writeCell(m, row, column, static_cast<uint8_t>(character), attribute);
        ++column;
    }
    locate(m, row, std::min(column, screenColumns));
}

// Positions from..to of the cursor's line, written from screen column from + 7.
void writeLinePart(Course& c, const TypingState& t, int from, int to)
{
    if (from > to) return;
    hideCursorAt(c, t.editRow, from + windowLeft - 1);
    writeGlyphs(c, std::string_view(t.text.lines[t.editLine]).substr(from - 1, to - from + 1));
}

void raiseLastTextLine(TypingState& t)
{
    if (t.lastTextLine < t.editLine) t.lastTextLine = t.editLine;
}

// Column 8 to 73 of the window, or the key action that went past it.
void leftEdgeBack(Course& c, TypingState& t)
{
    t.editColumn = windowRight;
    if (t.editLine != 1) lineUp(c, t);
}

} // namespace

void clearTypingText(TypingState& t)
{
    t.text = TypingText{};
    t.cutStack = CutStack{};
}

void blankTypingArea(Course& c)
{
    drawRequest(c, windowTop, windowLeft - 1, windowRows, lineWidth + 1, blankUnit, 7, 0);
}

void scrollWindow(Course& c, ScrollDirection direction, int firstRow)
{
    const int ax = direction == ScrollDirection::up ? 0x0601 : 0x0701;
    videoInterrupt(
        c.machine, ax, (firstRow - 1) * 256 + windowLeft - 1, (windowBottom - 1) * 256 + windowRight - 1);
}

void showTextLine(Course& c, const TypingState& t, int row, int n)
{
    hideCursorAt(c, row, windowLeft);
    writeGlyphs(c, t.text.lines[n]);
}

void showCursor(Course& c, const TypingState& t)
{
    locate(c.machine, t.editRow, t.editColumn, 1);
}

void moveCursor(Course& c, const TypingState& t)
{
    locate(c.machine, t.editRow, t.editColumn);
}

void lineDown(Course& c, TypingState& t)
{
    assert(windowInStep(t)); // a window outside the text would show lines 0 or 56
    if (!t.scrollLockMode && t.editRow != windowBottom) {
        t.editRow += 1;
        t.editLine += 1;
        moveCursor(c, t);
    } else if (windowLastLine(t) < textLineCount) {
        scrollWindow(c, ScrollDirection::up, windowTop);
        t.editLine += 1;
        showTextLine(c, t, windowBottom, windowLastLine(t));
        showCursor(c, t);
    } else if (t.editRow != windowBottom) {
        t.editRow += 1;
        t.editLine += 1;
        moveCursor(c, t);
    }
}

void lineUp(Course& c, TypingState& t)
{
    assert(windowInStep(t));
    if (!t.scrollLockMode && t.editRow != windowTop) {
        t.editRow -= 1;
        t.editLine -= 1;
        moveCursor(c, t);
    } else if (windowFirstLine(t) > 1 && t.editLine > 1) {
        t.editLine -= 1;
        scrollWindow(c, ScrollDirection::down, windowTop);
        showTextLine(c, t, windowTop, windowFirstLine(t));
        showCursor(c, t);
    } else if (t.editRow != windowTop) {
        t.editRow -= 1;
        t.editLine -= 1;
        moveCursor(c, t);
    }
}

void wrapWord(Course& c, TypingState& t)
{
    wrapWord(c, t, [&] { lineDown(c, t); });
}

void wrapWord(Course& c, TypingState& t, const std::function<void()>& nextLine)
{
    TextLine& line = t.text.lines[t.editLine];
    const size_t blank = line.rfind(' ');
    if (blank == TextLine::npos) {
        nextLine();
        return;
    }
    const int p = static_cast<int>(blank) + 1;
    const TextLine word = line.substr(blank + 1);
    hideCursorAt(c, t.editRow, p + windowLeft);
    writeGlyphs(c, TextLine(word.size(), ' '));
    line = line.substr(0, blank + 1) + TextLine(word.size(), ' ');
    nextLine();
    // The word's new line shows all of its 66 characters, so that none of what the line held
    // before stays on the screen.
    t.text.lines[t.editLine] = word + TextLine(lineWidth - word.size(), ' ');
    showTextLine(c, t, t.editRow, t.editLine);
    raiseLastTextLine(t);
    t.editColumn = windowLeft + static_cast<int>(word.size());
}

void typeCharacter(Course& c, TypingState& t, char character)
{
    moveCursor(c, t);
    const int position = t.editColumn - windowLeft + 1;
    TextLine& line = t.text.lines[t.editLine];
    if (!t.insertMode) {
        writeGlyphs(c, std::string_view(&character, 1));
        rest(c);
        line[position - 1] = character;
        raiseLastTextLine(t);
        advanceCursor(c, t, true);
        return;
    }
    if (t.editColumn == windowRight || line[lineWidth - 1] != ' ') {
        soundTone(c, beepHz, 1);
        return;
    }
    line = line.substr(0, position - 1) + character + line.substr(position - 1, lineWidth - position);
    hideCursorAt(c, t.editRow, t.editColumn);
    writeGlyphs(c, std::string_view(&character, 1));
    rest(c);
    t.editColumn += 1;
    writeLinePart(c, t, position + 1, lineWidth);
    showCursor(c, t);
    raiseLastTextLine(t);
}

void advanceCursor(Course& c, TypingState& t, bool fromTyping)
{
    t.editColumn += 1;
    if (t.editColumn <= windowRight) {
        moveCursor(c, t);
        return;
    }
    click(c);
    t.editColumn = windowLeft;
    // Past column 73 only after a character went into position 66.
    const bool wordGoesAlong = fromTyping && t.text.lines[t.editLine][lineWidth - 1] != ' ';
    if (wordGoesAlong) {
        wrapWord(c, t);
    } else {
        lineDown(c, t);
    }
    showCursor(c, t);
}

void enterKey(Course& c, TypingState& t)
{
    t.editColumn = windowLeft;
    downKey(c, t);
    moveCursor(c, t); // also where no line follows
}

void tabKey(Course& c, TypingState& t)
{
    t.editColumn = (t.editColumn / tabWidth) * tabWidth + tabWidth;
    if (t.editColumn > windowRight) {
        t.editColumn = windowLeft;
        click(c);
        lineDown(c, t);
    }
    moveCursor(c, t);
}

void shiftTabKey(Course& c, TypingState& t)
{
    const int old = t.editColumn;
    t.editColumn = (old / tabWidth) * tabWidth - (old % tabWidth == 0 ? tabWidth : 0);
    if (t.editColumn < windowLeft) {
        t.editColumn = windowRight;
        lineUp(c, t);
    }
    moveCursor(c, t);
}

void backspaceKey(Course& c, TypingState& t)
{
    t.editColumn -= 1;
    if (t.editColumn < windowLeft) leftEdgeBack(c, t);
    const int position = t.editColumn - windowLeft + 1;
    t.text.lines[t.editLine][position - 1] = ' ';
    hideCursorAt(c, t.editRow, t.editColumn);
    writeGlyphs(c, " ");
    showCursor(c, t);
}

void rightKey(Course& c, TypingState& t)
{
    advanceCursor(c, t, false);
}

void leftKey(Course& c, TypingState& t)
{
    t.editColumn -= 1;
    if (t.editColumn < windowLeft) leftEdgeBack(c, t);
    moveCursor(c, t);
}

void downKey(Course& c, TypingState& t)
{
    const bool stepOne = !t.scrollLockMode && t.editRow != windowBottom;
    if (stepOne && t.editLine == textLineCount) return;
    lineDown(c, t);
}

void upKey(Course& c, TypingState& t)
{
    const bool stepOne = !t.scrollLockMode && t.editRow != windowTop;
    if (stepOne && t.editLine == 1) return;
    lineUp(c, t);
}

void homeKey(Course& c, TypingState& t)
{
    if (t.editRow == windowTop && t.editColumn == windowLeft && t.editLine > 1) {
        for (int n = t.editLine - 1; n >= 1; --n) {
            scrollWindow(c, ScrollDirection::down, windowTop);
            showTextLine(c, t, windowTop, n);
            t.editLine = n;
            showCursor(c, t);
        }
        return;
    }
    t.editLine = windowFirstLine(t);
    t.editRow = windowTop;
    t.editColumn = windowLeft;
    showCursor(c, t);
}

void endKey(Course& c, TypingState& t)
{
    if (t.editRow == windowBottom && t.editColumn == windowLeft && t.editLine < textLineCount) {
        do {
            scrollWindow(c, ScrollDirection::up, windowTop);
            t.editLine += 1;
            showTextLine(c, t, windowBottom, t.editLine);
            showCursor(c, t);
        } while (t.editLine < t.lastTextLine);
        return;
    }
    t.editLine = windowLastLine(t);
    t.editRow = windowBottom;
    t.editColumn = windowLeft;
    showCursor(c, t);
}

void insKey(Course& c, TypingState& t)
{
    t.insertMode = !t.insertMode;
    const bool mono = c.engine.isMonochrome;
    const int startLine = t.insertMode ? (mono ? 10 : 4) : (mono ? 12 : 6);
    locate(c.machine, t.editRow, t.editColumn, 1, startLine, mono ? 13 : 7);
}

void delKey(Course& c, TypingState& t)
{
    const int position = t.editColumn - windowLeft + 1;
    TextLine& line = t.text.lines[t.editLine];
    line = line.substr(0, position - 1) + line.substr(position) + ' ';
    writeLinePart(c, t, position, lineWidth);
    showCursor(c, t);
}

void clearTypingArea(Course& c, TypingState& t)
{
    clearTypingText(t);
    blankTypingArea(c);
    t.editLine = 1;
    t.editRow = windowTop;
    t.editColumn = windowLeft;
    t.lastTextLine = 1;
    showCursor(c, t);
}

bool typingAreaKey(Course& c, TypingState& t, std::string_view key)
{
    if (key.size() == 1) {
        switch (key[0]) {
        case 8: backspaceKey(c, t); break;
        case 9: tabKey(c, t); break;
        case 13: enterKey(c, t); break;
        case 10:
        case 11:
        case 12: break;
        default: typeCharacter(c, t, key[0]); break;
        }
        return true;
    }
    if (key.size() != 2 || key[0] != 0) return false;
    switch (static_cast<uint8_t>(key[1])) {
    case tabScan: shiftTabKey(c, t); break; // Shift+Tab
    case homeScan: homeKey(c, t); break;
    case upScan: upKey(c, t); break;
    case leftScan: leftKey(c, t); break;
    case rightScan: rightKey(c, t); break;
    case endScan: endKey(c, t); break;
    case downScan: downKey(c, t); break;
    case insScan: insKey(c, t); break;
    case deleteScan: delKey(c, t); break;
    case 119: clearTypingArea(c, t); break; // Ctrl+Home
    default: return false;
    }
    return true;
}

} // namespace zeb
