// The practice window and its line editor. The editor keeps the line in lineBuffer, one buffer
// character per window column from column 7; the cursor is hidden while the system writes and
// shown while it waits for a key.
#include "practice_window.h"

#include <algorithm>
#include <array>

#include "basic_commands.h"
#include "engine/navigation.h"
#include "engine/pages.h"
#include "platform/console.h"

namespace zeb {

namespace {

constexpr int firstPracticePage = 6;
constexpr int lastPracticePage = 13;
constexpr int practicePage = 5; // the simulated DOS prompt answers with "A>", not "Ok"
constexpr int notACommandUnit = 30;
// The instructions of the first and last practice pages; their pages also draw the window.
constexpr int firstPageInstructionUnit = 14;
constexpr int lastPageInstructionUnit = 19;
constexpr char enterCode = 13;
constexpr char backspaceCode = 8;
constexpr char escapeCode = 27;
constexpr char quote = '"';

constexpr std::array<std::string_view, 10> messages = {
    "",
    "Ok",
    "Type mismatch",
    "File not found",
    "Bad command or file name",
    " ",
    "Can't continue",
    "^C",
    "Break in 30",
    "A>",
};

struct CursorShape {
    int startLine;
    int stopLine;
};

CursorShape cursorShape(const Course& c, bool insert)
{
    if (c.engine.isMonochrome) return insert ? CursorShape{10, 13} : CursorShape{12, 13};
    return insert ? CursorShape{4, 7} : CursorShape{6, 7};
}

void placeCursor(Course& c, const PracticeState& s, int on)
{
    const CursorShape shape = cursorShape(c, s.insertMode);
    locate(c.machine, s.practiceRow, s.practiceColumn, on, shape.startLine, shape.stopLine);
}

} // namespace

void insertModeOff(Course& c, PracticeState& s)
{
    s.insertMode = false;
    const CursorShape shape = cursorShape(c, false);
    locate(c.machine, keep, keep, keep, shape.startLine, shape.stopLine);
}

namespace {

bool isBlankLine(std::string_view line)
{
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// A printable character typed in insert mode: the rest of the line moves one column right, and
// its last character falls off when it would pass column 76.
void insertCharacter(Course& c, PracticeState& s, char character)
{
    const size_t j = std::min(static_cast<size_t>(s.insertColumn - windowLeftColumn), s.lineBuffer.size());
    std::string right = s.lineBuffer.substr(j);
    const std::string left = s.lineBuffer.substr(0, j);
    printAt(c, s.practiceRow, s.practiceColumn, std::string(1, character));
    if (s.practiceColumn < windowRightColumn) s.practiceColumn += 1;
    if (static_cast<int>(right.size()) + s.practiceColumn > windowRightColumn) right.pop_back();
    s.lineBuffer = left + character + right;
    printAt(c, s.practiceRow, s.practiceColumn, right);
    showPracticeCursor(c, s);
    if (s.insertColumn < windowRightColumn) s.insertColumn += 1;
}

void applyExtendedKey(Course& c, PracticeState& s, uint8_t scan)
{
    const size_t k = static_cast<size_t>(s.practiceColumn - windowLeftColumn);
    switch (scan) {
    case leftScan:
        insertModeOff(c, s);
        if (s.practiceColumn > windowLeftColumn) s.practiceColumn -= 1;
        return;
    case rightScan:
        insertModeOff(c, s);
        if (s.practiceColumn < windowRightColumn) {
            s.lineBuffer += ' ';
            s.practiceColumn += 1;
        }
        return;
    case insScan:
        s.insertMode = !s.insertMode;
        showPracticeCursor(c, s);
        s.insertColumn = s.practiceColumn;
        return;
    case deleteScan:
        insertModeOff(c, s);
        if (s.lineBuffer.empty()) return;
        if (k < s.lineBuffer.size()) s.lineBuffer.erase(k, 1);
        printAt(
            c, s.practiceRow, s.practiceColumn, s.lineBuffer.substr(std::min(k, s.lineBuffer.size())) + " ");
        showPracticeCursor(c, s);
        return;
    default: return; // every other extended key is ignored
    }
}

void applyBackspace(Course& c, PracticeState& s)
{
    insertModeOff(c, s);
    if (s.practiceColumn == windowLeftColumn) {
        if (s.lineBuffer.empty()) return;
        s.lineBuffer.erase(0, 1);
        printAt(c, s.practiceRow, windowLeftColumn, s.lineBuffer + " ");
        showPracticeCursor(c, s);
        return;
    }
    const size_t k = static_cast<size_t>(s.practiceColumn - windowLeftColumn);
    s.lineBuffer.erase(k - 1, 1);
    s.practiceColumn -= 1;
    printAt(c, s.practiceRow, s.practiceColumn, s.lineBuffer.substr(k - 1) + " ");
    showPracticeCursor(c, s);
}

// Esc: the line being typed is rubbed out, and typing starts again at its first column.
void rubOutLine(Course& c, PracticeState& s)
{
    insertModeOff(c, s);
    const size_t typed =
        std::max(s.lineBuffer.size(), static_cast<size_t>(s.practiceColumn - windowLeftColumn));
    printAt(c, s.practiceRow, windowLeftColumn, std::string(typed, ' '));
    s.lineBuffer.assign(1, ' '); // as a fresh line: the first typed character replaces it
    s.practiceColumn = windowLeftColumn;
    showPracticeCursor(c, s);
}

// After an error answer: on page 5 the prompt, with the typing behind it; else Ok and a new line.
void promptOrOk(Course& c, PracticeState& s)
{
    if (c.engine.page == practicePage) {
        printAt(c, s.practiceRow, windowLeftColumn, messageText(dosPromptMessage));
        s.practiceColumn = windowLeftColumn + 2; // the next input continues behind the prompt
        return;
    }
    printAt(c, s.practiceRow, windowLeftColumn, messageText(okMessage));
    advanceLine(c, s);
    showPracticeCursor(c, s);
}

} // namespace

std::string_view messageText(int message)
{
    if (message < 1 || message >= static_cast<int>(messages.size())) return "";
    return messages[static_cast<size_t>(message)];
}

void runCommandLoop(Course& c, BasicState& b)
{
    EngineState& e = c.engine;
    PracticeState& s = b.practice;
    while (e.navCommand == NavCommand::none) {
        readAndExecute(c, b);
        // The first page key after an explanation only takes it away: the page is drawn again.
        if (s.feedbackShown && e.navCommand == NavCommand::previousPage) {
            e.page += 1;
            s.feedbackShown = false;
            s.explanationTakenAway = true;
        } else if (s.feedbackShown && e.navCommand == NavCommand::nextPage) {
            e.page -= 1;
            s.feedbackShown = false;
            s.explanationTakenAway = true;
        } else if (e.navCommand != NavCommand::none) {
            s.feedbackShown = false;
        }
    }
}

void readAndExecute(Course& c, BasicState& b)
{
    EngineState& e = c.engine;
    PracticeState& s = b.practice;
    setColor(c.machine, 7, 0);
    setKeyboardMode(c, KeyboardMode::typingWithBreak);
    s.lineEnded = false;
    s.lineBuffer.assign(1, ' '); // the first typed character replaces it
    while (!s.lineEnded && e.navCommand == NavCommand::none) editKey(c, b);
    setKeyboardMode(c, KeyboardMode::navigation);
    flushKeys(c.machine);
    if (e.navCommand != NavCommand::none) return; // what was typed stays on the screen
    s.typedLine = s.lineBuffer;
    executeTypedLine(c, b);
}

void executeTypedLine(Course& c, BasicState& b)
{
    PracticeState& s = b.practice;
    // The explanation of the try before is no longer true: the page's instruction comes back,
    // and this line's outcome (an explanation of its own, or none) takes over from there.
    if (s.feedbackShown) {
        showPageInstruction(c);
        s.feedbackShown = false;
    }
    if (isBlankLine(s.typedLine)) {
        rejectCommand(c, s);
        return;
    }
    hidePracticeCursor(c, s);
    s.continueScan = false;
    s.commandIndex = lookupCommand(nextWord(s));
    if (s.commandIndex > saveCommand) {
        rejectCommand(c, s);
    } else {
        executeCommand(c, b, s.commandIndex);
    }
}

void editKey(Course& c, BasicState& b)
{
    PracticeState& s = b.practice;
    std::string key;
    while (key.empty() && c.engine.navCommand == NavCommand::none) {
        pollCommand(c);
        showPracticeCursor(c, s);
        key = readKey(c.machine);
    }
    if (c.engine.navCommand != NavCommand::none) return;
    applyEditKey(c, s, key);
}

void applyEditKey(Course& c, PracticeState& s, const std::string& key)
{
    if (key.size() == 2) {
        applyExtendedKey(c, s, static_cast<uint8_t>(key[1]));
        return;
    }
    if (key.size() != 1) return;
    const char character = key[0];
    if (character == enterCode) {
        s.lineEnded = true;
        insertModeOff(c, s);
        hidePracticeCursor(c, s);
        return;
    }
    if (character == backspaceCode) {
        applyBackspace(c, s);
        return;
    }
    if (character == escapeCode) {
        rubOutLine(c, s);
        return;
    }
    const auto code = static_cast<uint8_t>(character);
    if (code < 32 || code > 126) return;
    if (s.insertMode) {
        insertCharacter(c, s, character);
        return;
    }
    const size_t k = static_cast<size_t>(s.practiceColumn - windowLeftColumn);
    if (k < s.lineBuffer.size()) {
        s.lineBuffer[k] = character;
    } else {
        s.lineBuffer += character;
    }
    printAt(c, s.practiceRow, s.practiceColumn, std::string(1, character));
    if (s.practiceColumn < windowRightColumn) s.practiceColumn += 1; // else column 76 is typed over
}

std::string nextWord(PracticeState& s)
{
    const std::string& line = s.typedLine;
    const int length = static_cast<int>(line.size());
    const auto at = [&line, length](int position) {
        return position >= 1 && position <= length ? line[position - 1] : '\0';
    };
    int& position = s.wordPosition;
    if (!s.continueScan) {
        position = 1;
    } else {
        if (length < position) return "";
        position += 1;
    }
    while (at(position) == ' ' && position < length) position += 1;
    const int start = position;
    while (position < length && at(position) != ' ' && at(position) != quote) position += 1;
    // The line's last character belongs to the word, whatever it is.
    if (position == length) position += 1;
    std::string word = start <= length ? line.substr(start - 1, position - start) : "";
    if (at(position) == quote) word += quote; // the scan stays on it
    for (char& ch : word) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return word;
}

int lookupCommand(std::string_view word)
{
    std::string key(word.substr(0, 5));
    key.resize(5, ' ');
    for (int field = 0; field < 12; ++field) {
        if (commandTable.substr(static_cast<size_t>(field) * 5, 5) == key) return field + 1;
    }
    return notACommand;
}

void advanceLine(Course& c, PracticeState& s)
{
    if (s.practiceRow < windowLastRow) {
        s.practiceRow += 1;
    } else {
        scrollPracticeWindow(c, s);
    }
    s.practiceColumn = windowLeftColumn;
}

void scrollPracticeWindow(Course& c, PracticeState& s)
{
    // Rows 15 to 23 of all 70 window columns move up one row. Row 23 comes in blank on the
    // window's own background: the unit loaded last may be one of the blue instruction area's.
    drawRequest(c, windowFirstRow, windowLeftColumn, windowLastRow - windowFirstRow,
        windowRightColumn - windowLeftColumn + 1, scrollUnit, 1, 0);
    s.practiceRow = windowLastRow;
    s.practiceColumn = windowLeftColumn;
    showPracticeCursor(c, s);
}

void showMessage(Course& c, PracticeState& s, int message)
{
    if (message == okMessage || message == emptyLineMessage) {
        advanceLine(c, s);
        printAt(c, s.practiceRow, windowLeftColumn, messageText(message));
        advanceLine(c, s);
        showPracticeCursor(c, s);
        return;
    }
    if (message != dosPromptMessage) {
        showErrorText(c, s, messageText(message));
        return;
    }
    advanceLine(c, s);
    promptOrOk(c, s);
}

void showErrorText(Course& c, PracticeState& s, std::string_view text)
{
    advanceLine(c, s);
    printAt(c, s.practiceRow, windowLeftColumn, text);
    advanceLine(c, s);
    promptOrOk(c, s);
}

void rejectCommand(Course& c, PracticeState& s)
{
    s.feedbackShown = true;
    clearInstructionArea(c);
    showUnit(c, notACommandUnit);
    advanceLine(c, s);
    showPracticeCursor(c, s);
}

void clearInstructionArea(Course& c)
{
    drawRequest(c, 1, 1, instructionRows, 80, blankUnit, 7, 1);
}

void showPageInstruction(Course& c)
{
    clearInstructionArea(c);
    if (c.engine.page == firstPracticePage) {
        showUnit(c, firstPageInstructionUnit);
    } else if (c.engine.page == lastPracticePage) {
        showUnit(c, lastPageInstructionUnit);
    } else {
        drawPage(c);
    }
}

void clearPracticeWindow(Course& c)
{
    drawRequest(c, windowFirstRow, windowLeftColumn, windowLastRow - windowFirstRow + 1,
        windowRightColumn - windowLeftColumn + 1, blankUnit, 7, 0);
}

void showPracticeCursor(Course& c, const PracticeState& s)
{
    placeCursor(c, s, 1);
}

void hidePracticeCursor(Course& c, const PracticeState& s)
{
    placeCursor(c, s, 0);
}

void printAt(Course& c, int row, int column, std::string_view text)
{
    locate(c.machine, row, column, 0);
    printText(c.machine, text);
}

} // namespace zeb
