// The console operations over video memory. Printing follows the machine's BASIC: a text that
// does not fit the rest of the row starts on a new one, the cursor wraps after column 80, and
// moving down from row 24 or 25 scrolls rows 1 to 24 (row 25, the key-label row, never scrolls).
#include "console.h"

#include <algorithm>

#include "errors.h"
#include "speaker.h"

namespace zeb {

namespace {

uint8_t currentAttribute(const Machine& m)
{
    return textAttribute(m.console.foreground, m.console.background);
}

void setCursor(Machine& m, int row, int column)
{
    if (m.video.cursorRow != row || m.video.cursorColumn != column) {
        m.video.cursorRow = row;
        m.video.cursorColumn = column;
        markChanged(m);
    }
}

void blankRow(Machine& m, int row, uint8_t attribute)
{
    for (int column = 1; column <= screenColumns; ++column) writeCell(m, row, column, ' ', attribute);
}

// Rows 1 to 24 up by one; row 24 becomes blanks in the current colours.
void scrollTextArea(Machine& m)
{
    auto& cells = m.video.cells;
    std::copy(cells.begin() + screenColumns, cells.begin() + 24 * screenColumns, cells.begin());
    blankRow(m, 24, currentAttribute(m));
    markChanged(m);
}

void newLine(Machine& m)
{
    const int row = m.video.cursorRow;
    if (row >= 24) {
        scrollTextArea(m);
        setCursor(m, 24, 1);
    } else {
        setCursor(m, row + 1, 1);
    }
}

void writeGlyph(Machine& m, uint8_t character)
{
    writeCell(m, m.video.cursorRow, m.video.cursorColumn, character, currentAttribute(m));
    if (m.video.cursorColumn == screenColumns) {
        newLine(m);
    } else {
        setCursor(m, m.video.cursorRow, m.video.cursorColumn + 1);
    }
}

void drawKeyLabels(Machine& m)
{
    const uint8_t normal = currentAttribute(m);
    // Reverse video on background 0 only; background 8 looks like 0 but takes the other form.
    const uint8_t label = m.console.background == 0 ? 0x70 : 0x07;
    for (int key = 0; key < 10; ++key) {
        const int first = key * 8 + 1;
        writeCell(m, 25, first, static_cast<uint8_t>(key == 9 ? '0' : '1' + key), normal);
        const std::string& text = m.console.functionKeyTexts[key];
        for (int i = 0; i < 7; ++i) {
            const int column = first + 1 + i;
            if (i < 6 && i < static_cast<int>(text.size())) {
                uint8_t c = static_cast<uint8_t>(text[i]);
                if (c == 13) c = 27; // a carriage return shows as a left arrow
                writeCell(m, 25, column, c, label);
            } else {
                writeCell(m, 25, column, ' ', normal);
            }
        }
    }
}

void checkRange(int value, int low, int high)
{
    if (value < low || value > high) raiseError(illegalFunctionCall);
}

int lastUsableRow(const Machine& m)
{
    return m.console.keyLabelsShown ? 24 : 25;
}

} // namespace

void clearScreen(Machine& m)
{
    const uint8_t attribute = currentAttribute(m);
    for (int row = 1; row <= screenRows; ++row) blankRow(m, row, attribute);
    if (m.console.keyLabelsShown) drawKeyLabels(m);
    setCursor(m, 1, 1);
}

void locate(Machine& m, Keep row, Keep column, Keep cursorOn, Keep startLine, Keep stopLine)
{
    if (row) checkRange(*row, 1, lastUsableRow(m));
    if (column) checkRange(*column, 1, screenColumns);
    if (cursorOn) checkRange(*cursorOn, 0, 1);
    if (startLine) checkRange(*startLine, 0, 31);
    if (stopLine) checkRange(*stopLine, 0, 31);
    setCursor(m, row.value_or(m.video.cursorRow), column.value_or(m.video.cursorColumn));
    VideoState& v = m.video;
    const bool visible = cursorOn ? *cursorOn == 1 : v.cursorVisible;
    const int start = startLine.value_or(v.cursorStartLine);
    const int stop = stopLine.value_or(v.cursorStopLine);
    if (visible != v.cursorVisible || start != v.cursorStartLine || stop != v.cursorStopLine) {
        v.cursorVisible = visible;
        v.cursorStartLine = start;
        v.cursorStopLine = stop;
        markChanged(m);
    }
}

void setColor(Machine& m, Keep foreground, Keep background, Keep border)
{
    if (foreground) checkRange(*foreground, 0, 31);
    if (background) checkRange(*background, 0, 15);
    if (border) checkRange(*border, 0, 15);
    if (foreground) m.console.foreground = *foreground;
    if (background) m.console.background = *background;
    if (border && m.video.borderColour != *border) {
        m.video.borderColour = *border;
        markChanged(m);
    }
}

void printText(Machine& m, std::string_view text)
{
    const int room = screenColumns - m.video.cursorColumn + 1;
    if (static_cast<int>(text.size()) > room && m.video.cursorColumn != 1) newLine(m);
    for (char raw : text) {
        const auto c = static_cast<uint8_t>(raw);
        switch (c) {
        case 13:
        case 10: newLine(m); break;
        case 9: do { writeGlyph(m, ' ');
            } while ((m.video.cursorColumn - 1) % 8 != 0);
            break;
        case 7: tone(m, 800, 4); break;
        case 12: clearScreen(m); break;
        case 28:
            if (m.video.cursorColumn < screenColumns) {
                setCursor(m, m.video.cursorRow, m.video.cursorColumn + 1);
            }
            break;
        case 29:
            if (m.video.cursorColumn > 1) setCursor(m, m.video.cursorRow, m.video.cursorColumn - 1);
            break;
        default: writeGlyph(m, c); break;
        }
    }
}

void printLine(Machine& m, std::string_view text)
{
    printText(m, text);
    newLine(m);
}

std::string integerItem(int value)
{
    return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -static_cast<long>(value) : value) + " ";
}

int charAt(Machine& m, int row, int column)
{
    checkRange(row, 1, lastUsableRow(m));
    checkRange(column, 1, screenColumns);
    return cellAt(m, row, column).character;
}

int cursorColumn(const Machine& m)
{
    return m.video.cursorColumn;
}

int cursorRow(const Machine& m)
{
    return m.video.cursorRow;
}

void setScreenMode(Machine& m, int mode, Keep colour, Keep activePage, Keep visualPage)
{
    checkRange(mode, 0, 0); // the text screen is the only mode of this machine
    if (colour) checkRange(*colour, 0, 255);
    if (activePage) checkRange(*activePage, 0, 0);
    if (visualPage) checkRange(*visualPage, 0, 0);
    const bool burst = colour ? *colour != 0 : m.video.colourBurst;
    if (m.video.displayMode == mode && m.video.colourBurst == burst) return;
    m.video.displayMode = mode;
    m.video.colourBurst = burst;
    m.console.foreground = 7;
    m.console.background = 0;
    m.video.borderColour = 0;
    clearScreen(m);
    markChanged(m);
}

void showKeyLabels(Machine& m, int on)
{
    checkRange(on, 0, 1);
    m.console.keyLabelsShown = on == 1;
    if (on) {
        drawKeyLabels(m);
    } else {
        blankRow(m, 25, currentAttribute(m));
    }
}

void setFunctionKey(Machine& m, int key, std::string_view text)
{
    checkRange(key, 1, 10);
    m.console.functionKeyTexts[key - 1] = std::string(text.substr(0, 15));
    if (m.console.keyLabelsShown) drawKeyLabels(m);
}

std::string readKey(Machine& m)
{
    pollHost(m);
    ConsoleState& console = m.console;
    if (!console.pendingExpansion.empty()) {
        std::string first(1, console.pendingExpansion.front());
        console.pendingExpansion.erase(0, 1);
        markChanged(m);
        return first;
    }
    if (m.bios.breakPending) {
        m.bios.breakPending = false;
        markChanged(m);
        return std::string(1, '\x03');
    }
    KeyBuffer& buffer = m.bios.keyBuffer;
    if (buffer.head == buffer.tail) {
        buffer.askedWhileEmpty = true;
        return "";
    }
    const uint16_t word = buffer.words[buffer.head];
    buffer.head = (buffer.head + 1) % static_cast<int>(buffer.words.size());
    markChanged(m);
    const auto character = static_cast<char>(word & 0xFF);
    const auto scan = static_cast<uint8_t>(word >> 8);
    if (character != 0) return std::string(1, character);
    if (scan >= 59 && scan <= 68 && !console.functionKeyTexts[scan - 59].empty()) {
        console.pendingExpansion = console.functionKeyTexts[scan - 59].substr(1);
        return std::string(1, console.functionKeyTexts[scan - 59].front());
    }
    return std::string{'\0', static_cast<char>(scan)};
}

void flushKeys(Machine& m)
{
    KeyBuffer& buffer = m.bios.keyBuffer;
    if (buffer.head != buffer.tail) markChanged(m);
    buffer.head = buffer.tail;
}

void videoInterrupt(Machine& m, int ax, int cx, int dx)
{
    const int function = (ax >> 8) & 0xFF;
    if (function != 6 && function != 7) return; // only the scroll services are offered
    int lines = ax & 0xFF;
    const int top = std::clamp(((cx >> 8) & 0xFF) + 1, 1, screenRows);
    const int left = std::clamp((cx & 0xFF) + 1, 1, screenColumns);
    const int bottom = std::clamp(((dx >> 8) & 0xFF) + 1, 1, screenRows);
    const int right = std::clamp((dx & 0xFF) + 1, 1, screenColumns);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = height;
    auto move = [&](int toRow, int fromRow) {
        for (int column = left; column <= right; ++column) {
            const Cell from = cellAt(m, fromRow, column);
            writeCell(m, toRow, column, from.character, from.attribute);
        }
    };
    if (function == 6) {
        for (int row = top; row <= bottom - lines; ++row) move(row, row + lines);
        for (int row = bottom - lines + 1; row <= bottom; ++row)
            for (int column = left; column <= right; ++column) writeCell(m, row, column, ' ', 0);
    } else {
        for (int row = bottom; row >= top + lines; --row) move(row, row - lines);
        for (int row = top; row < top + lines; ++row)
            for (int column = left; column <= right; ++column) writeCell(m, row, column, ' ', 0);
    }
}

} // namespace zeb
