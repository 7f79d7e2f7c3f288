// The terminal host's own words on the screen (see terminal_notices.h).
#include "terminal_notices.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "platform/host/host_hints.h"
#include "platform/host/notice_fit.h"

namespace zeb {

namespace {

constexpr uint32_t stripPaper = 0x1C1C1C;
constexpr uint32_t stripText = 0xAAAAAA;
constexpr uint32_t stripKeys = 0xFFFFFF;
constexpr uint32_t stripNotice = 0xFFFF55;
constexpr uint32_t lampOn = 0x55FF55;
constexpr uint32_t lampOffPaper = 0x383838;
constexpr uint32_t lampOffText = 0x808080;
constexpr uint32_t black = 0x000000;

std::string csi(std::string_view body)
{
    return "\x1b[" + std::string(body);
}

std::string cursorTo(int row, int column)
{
    return csi(std::to_string(row) + ";" + std::to_string(column) + "H");
}

int textLength(std::string_view utf8)
{
    std::u32string characters;
    decodeUtf8(utf8, characters);
    return static_cast<int>(characters.size());
}

int hintsLength(std::span<const HostKeyHint> hints)
{
    return textLength(hintsText(hints));
}

// Hints from `column` on, keys bright, separated by two blanks.
void putHints(TerminalFrame& frame, int row, int& column, std::span<const HostKeyHint> hints, uint32_t paper)
{
    bool first = true;
    for (const HostKeyHint& hint : hints) {
        if (!first) putText(frame, row, column, "  ", stripText, paper);
        first = false;
        putText(frame, row, column, hint.key, stripKeys, paper);
        putText(frame, row, column, " ", stripText, paper);
        putText(frame, row, column, hint.what, stripText, paper);
    }
}

// A notice alone on the status line keeps a blank column at either end.
constexpr size_t noticeAloneWidth = screenColumns - 2;

std::string utf8Of(const std::u32string& characters)
{
    std::string text;
    for (char32_t c : characters) appendUtf8(text, c);
    return text;
}

void clearRow(TerminalFrame& frame, int row, uint32_t ink, uint32_t paper)
{
    for (int column = 1; column <= screenColumns; ++column) {
        frame.cells[(row - 1) * screenColumns + (column - 1)] = TerminalCell{U' ', ink, paper, false};
    }
}

// The letters of F12 on one row of 80 columns: with the whole title when they fit so, else
// with "F12:" alone before them.
void putPrefixMenu(TerminalFrame& frame, int row, uint32_t paper)
{
    int column = 1;
    const bool whole = textLength(prefixMenuTitle) + 2 + hintsLength(prefixKeys) <= screenColumns;
    putText(frame, row, column, whole ? prefixMenuTitle : std::string_view("F12:"), stripKeys, paper);
    putText(frame, row, column, whole ? "  " : " ", stripText, paper);
    putHints(frame, row, column, prefixKeys, paper);
}

// The words of a notice laid out in lines of at most `width` characters.
std::vector<std::string> wrapped(const std::vector<std::string>& paragraphs, int width)
{
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        std::string line;
        size_t at = 0;
        while (at <= paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            if (space == std::string::npos) space = paragraph.size();
            const std::string word = paragraph.substr(at, space - at);
            if (!line.empty() && textLength(line) + 1 + textLength(word) > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = space + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

// Lines as a block in the middle of a cleared screen, the cursor hidden.
std::string centredSequence(const std::vector<std::string>& lines, int terminalRows, int terminalColumns)
{
    std::string out = csi("?25l") + csi("0m") + csi("2J");
    int longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, textLength(line));
    const int column = std::max(1, (std::max(terminalColumns, 1) - longest) / 2 + 1);
    const int first = std::max(1, (terminalRows - static_cast<int>(lines.size())) / 2 + 1);
    for (size_t i = 0; i < lines.size() && first + static_cast<int>(i) <= terminalRows; ++i) {
        out += cursorTo(first + static_cast<int>(i), column) + lines[i];
    }
    return out;
}

} // namespace

void fillStatusLine(TerminalFrame& frame, const StatusLine& line)
{
    const int row = screenRows + 1;
    frame.rows = row;
    clearRow(frame, row, stripText, stripPaper);
    if (line.prefixMenu) {
        putPrefixMenu(frame, row, stripPaper);
        return;
    }
    int column = 1;
    const struct {
        std::string_view name;
        uint8_t bit;
    } lamps[] = {{" Num ", numLight}, {" Caps ", capsLight}, {" Scrl ", scrollLight}};
    for (const auto& lamp : lamps) {
        const bool on = (line.lockLights & lamp.bit) != 0;
        putText(frame, row, column, lamp.name, on ? black : lampOffText, on ? lampOn : lampOffPaper);
        ++column;
    }
    // How to quit keeps its place at the right end, whatever else there is to say.
    const int quitColumn = screenColumns + 1 - hintsLength(quitKeys);
    int at = quitColumn;
    putHints(frame, row, at, quitKeys, stripPaper);
    const int room = quitColumn - 2; // the last column before the gap

    if (!line.place.empty() && column + textLength(line.place) - 1 <= room) {
        putText(frame, row, column, line.place, stripKeys, stripPaper);
        column += 2;
    }
    const HostKeyHint awaited = awaitedKeyHint(line.awaitedKey);
    if (!awaited.key.empty()) {
        putText(frame, row, column, awaited.key, stripKeys, stripPaper);
        putText(frame, row, column, " ", stripText, stripPaper);
        putText(frame, row, column, awaited.what, stripNotice, stripPaper);
        column += 2;
    }
    if (!line.notice.empty()) {
        std::u32string characters;
        decodeUtf8(line.notice, characters);
        const size_t noticeRoom = column <= room ? static_cast<size_t>(room - column + 1) : 0;
        const std::vector<std::u32string> alone = noticeLines(characters, noticeAloneWidth);
        if (characters.size() > noticeRoom && line.noticeLine >= 0 &&
            line.noticeLine < static_cast<int>(alone.size())) {
            clearRow(frame, row, stripText, stripPaper);
            int at = 2;
            putText(
                frame, row, at, utf8Of(alone[static_cast<size_t>(line.noticeLine)]), stripNotice, stripPaper);
            return;
        }
        const std::string shortened = utf8Of(noticeShortened(characters, noticeRoom));
        if (!shortened.empty()) {
            putText(frame, row, column, shortened, stripNotice, stripPaper);
            column += 2;
        }
    }
    for (std::span<const HostKeyHint> wording : courseKeyWordings) {
        if (column + hintsLength(wording) - 1 <= room) {
            putHints(frame, row, column, wording, stripPaper);
            break;
        }
    }
}

size_t statusNoticeLineCount(std::string_view notice)
{
    std::u32string characters;
    decodeUtf8(notice, characters);
    return noticeLines(characters, noticeAloneWidth).size();
}

void overlayPrefixMenu(TerminalFrame& frame)
{
    clearRow(frame, screenRows, black, 0xAAAAAA);
    int column = 1;
    putText(frame, screenRows, column, prefixMenuTitle, black, 0xAAAAAA);
    putText(frame, screenRows, column, " ", black, 0xAAAAAA);
    for (const HostKeyHint& hint : prefixKeys) {
        putText(frame, screenRows, column, " ", black, 0xAAAAAA);
        putText(frame, screenRows, column, hint.key, 0xFFFFFF, 0x0000AA);
        putText(frame, screenRows, column, " ", black, 0xAAAAAA);
        putText(frame, screenRows, column, hint.what, black, 0xAAAAAA);
    }
}

bool overlayAwaitedKey(TerminalFrame& frame, AwaitedKey key)
{
    const HostKeyHint hint = awaitedKeyHint(key);
    if (hint.key.empty()) return false;
    const int length = textLength(hint.key) + 1 + textLength(hint.what);
    const int first = screenColumns - length; // one blank column stays at the right edge
    for (int column = first - 1; column <= screenColumns; ++column) {
        if (frame.cells[(screenRows - 1) * screenColumns + (column - 1)].glyph != U' ') return false;
    }
    int column = first;
    putText(frame, screenRows, column, hint.key, black, 0xAAAAAA);
    putText(frame, screenRows, column, " ", black, 0xAAAAAA);
    putText(frame, screenRows, column, hint.what, black, 0xAAAAAA);
    return true;
}

std::string tooSmallSequence(int terminalRows, int terminalColumns)
{
    const int width = std::max(std::min(terminalColumns, 76), 10);
    std::vector<std::string> lines = wrapped(
        {
            "ZEB Primer needs a terminal of 80 columns and 25 rows.",
            "This one has " + std::to_string(terminalColumns) + " columns and " +
                std::to_string(terminalRows) + " rows.",
            "",
            "The course stands still until it is larger.",
            "Make the window larger (drag its corner, or maximise it), or its text smaller (in many "
            "terminals Ctrl+minus).",
            "",
            "F12 then Q quits.",
        },
        width);
    // A very small terminal: blank lines go first, then the lines before the last, which says how
    // to quit.
    for (auto blank = lines.begin(); static_cast<int>(lines.size()) > terminalRows && blank != lines.end();) {
        blank = blank->empty() ? lines.erase(blank) : blank + 1;
    }
    while (static_cast<int>(lines.size()) > std::max(terminalRows, 1) && lines.size() > 1) {
        lines.erase(lines.end() - 2);
    }
    for (std::string& line : lines) {
        std::u32string characters;
        decodeUtf8(line, characters);
        if (static_cast<int>(characters.size()) > terminalColumns) {
            characters.resize(static_cast<size_t>(std::max(terminalColumns, 1)));
            line.clear();
            for (char32_t c : characters) appendUtf8(line, c);
        }
    }
    return centredSequence(lines, terminalRows, terminalColumns);
}

std::string startCardSequence(int terminalRows, int terminalColumns)
{
    const std::vector<std::string> lines = wrapped(
        {
            "ZEB Primer",
            "",
            "The course has the whole terminal: every key is the machine's, Ctrl+C too.",
            "The terminal's own keys are F12 and a letter:",
            "",
            "  F12 then Q    quits",
            "  F12 then M    the course map: every section, and where you are",
            "  F12 then B    gives Ctrl+Break",
            "  F12 then P    gives Shift+PrtSc",
            "  F12 then D    gives Ctrl+Alt+Del",
            "  F12 then C, N or S    Caps Lock, Num Lock or Scroll Lock",
            "",
            "Pressing F12 shows them on the last row. In a terminal of 26 rows or more, a",
            "status line below the screen always says \"F12 Q quits\".",
            "",
            "Press a key to begin.",
        },
        std::min(terminalColumns, 78));
    return centredSequence(lines, terminalRows, terminalColumns);
}

std::string growRequestSequence(int terminalRows, int terminalColumns)
{
    return csi("8;" + std::to_string(std::max(terminalRows, screenRows)) + ";" +
        std::to_string(std::max(terminalColumns, screenColumns)) + "t");
}

} // namespace zeb
