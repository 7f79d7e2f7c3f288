// The course compiler's parser and file builder. A source is read line by line; each fault is
// reported with its line and parsing goes on, so that one run shows every fault of a source. A
// unit whose line has a fault is left out, and its text rows and the pages naming it raise no
// further errors, so that one mistake gives one message.
#include "tools/course_compiler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace zeb {

namespace {

constexpr std::string_view unitShape = "expected 'unit N at ROW,COL size ROWSxCOLS colour FG/BG mono FG/BG'";
constexpr std::string_view pageShape = "expected 'page N = UNIT UNIT ...'";
constexpr int maxScriptNumber = maxUnits - 1; // script n is the text of unit n + 1

// The state carried from one line to the next. At most one of unit, script and skippingRows is in
// force at a time: each line that starts a unit or script clears all three through endRows, then
// sets its own. With none set, a text row has no owner and is reported.
struct Parser {
    const std::string& fileName;
    SetSource& source;
    const RowsFileReader& readRows;
    // Kept until the whole source is read, because parseRowsLine rewrites the messages of its rows
    // and parseCourseSource adds later checks and sorts by line.
    std::vector<std::pair<int, std::string>> faults{}; // line and message
    int line = 0;
    bool setReported = false; // the missing set line was reported
    // Points into source.units, as script does into source.scripts. endRows clears both before
    // another entry is added, so neither is used across an insertion.
    UnitSource* unit = nullptr; // the unit whose text rows follow
    ScriptSource* script = nullptr; // or the script whose rows follow
    bool skippingRows = false; // rows of a unit left out for a fault of its line
    // Counts the rows offered to the current unit, faulty ones included, so that it is also the
    // index of the next row.
    int rowsGiven = 0;
    bool tooManyReported = false;
    std::set<int> failedUnits{}; // numbers of units left out for a fault
    std::set<int> faultyScripts{}; // scripts with a row left out for a fault
};

void report(Parser& p, int line, const std::string& message)
{
    p.faults.emplace_back(line, message);
}

void report(Parser& p, const std::string& message)
{
    report(p, p.line, message);
}

// Carriage returns and newlines are not blanks here; the line splitting has removed them before
// any text is trimmed.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The words are views into the text, so they are valid only as long as the text they were cut
// from.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const size_t start = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        // Blanks at the end of the text leave start at the end with nothing after it, and no empty
        // word is added.
        if (at > start) out.push_back(text.substr(start, at - start));
    }
    return out;
}

// The whole text must be one decimal number. "-3" gives -3, which the callers' range checks then
// reject with a proper message; "12x", "+5", an empty text and a value too large for int give
// nullopt.
std::optional<int> number(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// "A<separator>B" with both numbers.
std::optional<std::pair<int, int>> numberPair(std::string_view text, char separator)
{
    // Splits at the first separator, so "5,10" gives 5 and 10, while "5,1,2" fails because "1,2"
    // is not a number.
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    const auto first = number(text.substr(0, at));
    const auto second = number(text.substr(at + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

// Ends the rows of the current unit; the next row line needs a unit line first.
void endRows(Parser& p)
{
    p.unit = nullptr;
    p.script = nullptr;
    p.skippingRows = false;
}

// Reports the missing set at most once per source. The callers go on in either case, so the rest
// of their line is still checked.
bool needSet(Parser& p)
{
    if (p.source.set >= 0 || p.setReported) return true;
    report(p, "missing 'set N' line before the first unit or page");
    p.setReported = true;
    return false;
}

void parseSetLine(Parser& p, const std::vector<std::string_view>& tokens)
{
    endRows(p);
    p.setReported = true; // a faulty set line needs no "missing" message as well
    // The count is tested before tokens[1] is read, since a bare 'set' has one word only.
    const auto set = tokens.size() == 2 ? number(tokens[1]) : std::nullopt;
    if (!set) return report(p, "malformed set line: expected 'set N'");
    // The first valid set line stands. A set line that was malformed or out of range leaves
    // source.set untouched, so a later correct one is still accepted.
    if (p.source.set >= 0)
        return report(
            p, "second set line (the set is given at line " + std::to_string(p.source.setLine) + ")");
    if (*set < 0 || *set >= courseSets)
        return report(p, "set " + std::to_string(*set) + " out of range 0..7");
    p.source.set = *set;
    p.source.setLine = p.line;
}

// Only ever lowers ok, so the calls for both displays can share one flag with the checks before
// them and each fault gets its own message.
void checkColours(Parser& p, int unit, std::string_view display, std::pair<int, int> colours, bool& ok)
{
    const std::string name = "unit " + std::to_string(unit) + ": " + std::string(display) + " ";
    if (colours.first < 0 || colours.first > 31) {
        report(p, name + "foreground " + std::to_string(colours.first) + " out of range 0..31");
        ok = false;
    }
    if (colours.second < 0 || colours.second > 15) {
        report(p, name + "background " + std::to_string(colours.second) + " out of range 0..15");
        ok = false;
    }
}

void parseUnitLine(Parser& p, const std::vector<std::string_view>& tokens)
{
    endRows(p);
    // Every early return below leaves this set, which makes parseRow and parseRowsLine pass
    // silently over the rows that belong to the rejected line.
    p.skippingRows = true; // until the unit is known to be good
    needSet(p);
    // A good line such as 'unit 3 at 5,10 size 2x20 colour 7/0 mono 7/0' has exactly ten words.
    // The count comes first so that the fixed positions can be indexed.
    const bool shaped = tokens.size() == 10 && tokens[2] == "at" && tokens[4] == "size" &&
        tokens[6] == "colour" && tokens[8] == "mono";
    // Read even when the rest of the line is malformed, so that the number can be put in
    // failedUnits and a page naming this unit is not reported as well.
    const auto unitNumber = tokens.size() >= 2 ? number(tokens[1]) : std::nullopt;
    const auto place = shaped ? numberPair(tokens[3], ',') : std::nullopt;
    const auto size = shaped ? numberPair(tokens[5], 'x') : std::nullopt;
    const auto colour = shaped ? numberPair(tokens[7], '/') : std::nullopt;
    const auto mono = shaped ? numberPair(tokens[9], '/') : std::nullopt;
    if (!unitNumber || !place || !size || !colour || !mono) {
        if (unitNumber) p.failedUnits.insert(*unitNumber);
        return report(p, "malformed unit line: " + std::string(unitShape));
    }
    const int n = *unitNumber;
    const std::string name = "unit " + std::to_string(n);
    bool ok = true;
    if (n < 1 || n > maxUnits) {
        report(p, "unit number " + std::to_string(n) + " out of range 1..200");
        ok = false;
    }
    const auto [row, column] = *place;
    const auto [rows, columns] = *size;
    // An empty size is ruled out first; the screen test below counts on at least one row and one
    // column.
    if (rows < 1 || columns < 1) {
        report(p, name + ": size " + std::to_string(rows) + "x" + std::to_string(columns) + " is empty");
        ok = false;
    } else if (row < 1 || column < 1 || row > screenRows - rows + 1 || column > screenColumns - columns + 1) {
        // The limit is found by subtracting the size from the screen, which cannot overflow as row
        // + rows could with huge input. A unit of 3 rows may start no lower than 25 - 3 + 1 = 23,
        // and one of 20 columns no further right than 80 - 20 + 1 = 61.
        report(p,
            name + ": rectangle at " + std::to_string(row) + "," + std::to_string(column) + " size " +
                std::to_string(rows) + "x" + std::to_string(columns) + " is off the 25x80 screen");
        ok = false;
    }
    checkColours(p, n, "colour", *colour, ok);
    checkColours(p, n, "mono", *mono, ok);
    // The earlier definition stays as it is. The number is not added to failedUnits, because pages
    // naming it still find the first unit.
    if (const auto earlier = p.source.units.find(n); earlier != p.source.units.end()) {
        return report(p, name + " is already defined at line " + std::to_string(earlier->second.line));
    }
    if (!ok) {
        p.failedUnits.insert(n);
        return;
    }
    UnitSource& unit = p.source.units[n];
    // The text starts as rows * columns blanks, so rows that are missing or too short need no
    // filling later. The screen check above keeps the product within 25 * 80 = 2000.
    unit = UnitSource{n, p.line, row, column, rows, columns, colour->first, colour->second, mono->first,
        mono->second, std::string(static_cast<size_t>(rows * columns), ' ')};
    p.unit = &unit;
    // From here on the '|' rows go to this unit, and its row count starts afresh.
    p.skippingRows = false;
    p.rowsGiven = 0;
    p.tooManyReported = false;
}

// Gives the code with at least four hexadecimal digits and adds the character itself only if it
// can be seen: U+0041 is followed by 'A', while blanks and control characters such as U+0009 show
// the code alone.
std::string describe(char32_t character)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::string out = code;
    if (character >= 0xA0 || (character >= 0x21 && character < 0x7F)) {
        out += " '";
        appendUtf8(out, character);
        out += "'";
    }
    return out;
}

// The row's characters in code page 437; false (with the faults reported) when one has no code.
bool rowCodes(Parser& p, std::string_view row, std::string& codes)
{
    // Codes are appended to the caller's string, one byte for each character. After a failure the
    // string may lack some of them, so callers must not use it then.
    std::u32string characters;
    if (!decodeUtf8(row, characters)) {
        report(p, "text row is not valid UTF-8 at column " + std::to_string(characters.size() + 1));
        return false;
    }
    // The loop goes on after a character without a code, so that one pass reports each of them
    // with its column.
    bool ok = true;
    for (size_t i = 0; i < characters.size(); ++i) {
        const auto code = unicodeToCp437(characters[i]);
        if (!code) {
            report(p,
                "character " + describe(characters[i]) + " in column " + std::to_string(i + 1) +
                    " is not in code page 437");
            ok = false;
        } else {
            codes += static_cast<char>(*code);
        }
    }
    return ok;
}

// Types the row into lines of scriptLineWidth the way the typing area does: when a character
// fills a line, a blank just starts the next line, any other character carries its word (the
// characters after the line's last blank) down. True when that happens on the row's last
// character, so that the row's end would leave a word alone or an empty line behind.
bool wrapsOnLastCharacter(std::string_view row)
{
    size_t length = 0; // of the line being typed
    for (size_t i = 0; i < row.size(); ++i) {
        // Until the line is full there is nothing to decide; the length has already been raised
        // for this character.
        if (++length < static_cast<size_t>(scriptLineWidth)) continue;
        if (i + 1 == row.size()) return true;
        // The line now full: the last length characters up to and including row[i].
        const std::string_view line = row.substr(i + 1 - length, length);
        const size_t blank = line.find_last_of(' ');
        // What is carried down becomes the start of the next line. With a full line of 10
        // characters whose last blank is at index 5, 10 - 5 - 1 = 4 characters move. A line
        // without a blank has no word to move whole, so the next one starts empty.
        length = row[i] == ' ' || blank == std::string_view::npos ? 0 : length - blank - 1;
    }
    return false;
}

void parseScriptRow(Parser& p, std::string_view row)
{
    ScriptSource& script = *p.script;
    std::string codes;
    if (!rowCodes(p, row, codes)) {
        // Remembered so that a script whose rows were all faulty is not also reported as having no
        // text rows.
        p.faultyScripts.insert(script.number);
        return;
    }
    bool ok = true;
    for (size_t i = 0; i < codes.size(); ++i) {
        // The cast matters where char is signed: a code of 128 or more would be negative there and
        // pass for one below 32.
        const auto code = static_cast<uint8_t>(codes[i]);
        if (code < 32) {
            // The codes below 32 show symbols on the screen, but typed they are controls: the
            // script's own new line and end, or a bell, a tab, a new line to the console.
            std::u32string characters;
            // Decoded again only to name the character in the message. rowCodes succeeded, so
            // there is one code for each character and i is valid for both.
            decodeUtf8(row, characters);
            const std::string meaning = code == scriptNewLine ? "a script's new line"
                : code == scriptEnd                           ? "a script's end"
                                                              : "a control code when typed";
            report(p,
                "character " + describe(characters[i]) + " in column " + std::to_string(i + 1) +
                    " cannot be typed: its code " + std::to_string(code) + " is " + meaning);
            ok = false;
        }
    }
    // Tested on the codes, not on the UTF-8 row, because the width is counted in characters and
    // one character may take several bytes in UTF-8.
    if (wrapsOnLastCharacter(codes)) {
        report(p,
            "script row's last character falls on the typing area's last column, where the typing wraps "
            "the line: make the row shorter or longer");
        ok = false;
    }
    // A row is stored whole or not at all. Every fault of the row has been reported by now.
    if (ok) {
        script.rows.push_back(codes);
    } else {
        p.faultyScripts.insert(script.number);
    }
}

void parseRow(Parser& p, std::string_view row)
{
    // Comes before the other tests: after a rejected unit or script line both pointers are null,
    // and the row would otherwise be reported as outside a unit.
    if (p.skippingRows) return;
    if (p.script) return parseScriptRow(p, row);
    if (!p.unit) return report(p, "text row outside a unit: a '|' row follows its unit line");
    UnitSource& unit = *p.unit;
    const std::string name = "unit " + std::to_string(unit.number);
    if (p.rowsGiven >= unit.rows) {
        // One message for the unit, however many rows are in excess.
        if (!p.tooManyReported) report(p, name + " has more text rows than its " + std::to_string(unit.rows));
        p.tooManyReported = true;
        return;
    }
    // The row's place is taken before its content is checked, so a faulty row leaves a blank line
    // and the rows after it keep their positions.
    const int rowIndex = p.rowsGiven++;
    std::string codes;
    if (!rowCodes(p, row, codes)) return;
    if (static_cast<int>(codes.size()) > unit.columns) {
        return report(p,
            "text row of " + std::to_string(codes.size()) + " characters is wider than " + name + "'s " +
                std::to_string(unit.columns) + " columns");
    }
    // Overwrites as many blanks as the row has codes, so the text keeps its length. In a unit 20
    // columns wide, a second row of 5 characters goes to 1 * 20 = 20 up to 24, and 25 to 39 stay
    // blank.
    unit.text.replace(static_cast<size_t>(rowIndex * unit.columns), codes.size(), codes);
}

void parseScriptLine(Parser& p, const std::vector<std::string_view>& tokens)
{
    endRows(p);
    // Stays set on the early returns below, as in parseUnitLine, so the rows of a rejected script
    // raise no messages.
    p.skippingRows = true; // until the script is known to be good
    needSet(p);
    const auto scriptNumber = tokens.size() == 2 ? number(tokens[1]) : std::nullopt;
    if (!scriptNumber) return report(p, "malformed script line: expected 'script N'");
    const int n = *scriptNumber;
    if (n < 0 || n > maxScriptNumber) {
        return report(
            p, "script number " + std::to_string(n) + " out of range 0.." + std::to_string(maxScriptNumber));
    }
    // The first script of a number is kept and the rows of the second are skipped.
    if (const auto earlier = p.source.scripts.find(n); earlier != p.source.scripts.end()) {
        return report(p,
            "script " + std::to_string(n) + " is already defined at line " +
                std::to_string(earlier->second.line));
    }
    ScriptSource& script = p.source.scripts[n];
    script = ScriptSource{n, p.line, {}};
    p.script = &script;
    p.skippingRows = false;
}

// Splits a text into its lines, without their line endings.
std::vector<std::string_view> textLines(std::string_view text)
{
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // a byte-order mark
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A newline at the very end leaves nothing to read, so it adds no empty line; an empty
        // text gives no lines at all.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

// "rows NAME": the current unit's next text rows are the '|' rows of a file that several sets
// share (one picture drawn in two sections). Its faults are reported at this line, each naming
// the file's own line.
void parseRowsLine(Parser& p, const std::vector<std::string_view>& tokens)
{
    // The unit's line was already reported, so the file is not even read.
    if (p.skippingRows) return;
    if (!p.unit || p.script) return report(p, "rows line outside a unit: 'rows NAME' follows its unit line");
    if (tokens.size() != 2) return report(p, "malformed rows line: expected 'rows NAME'");
    const std::string name(tokens[1]);
    // The name cannot be empty, since words gives no empty words, so front() is valid. Refusing a
    // slash or a leading dot rules out subfolders and "..".
    if (name.find('/') != std::string::npos || name.front() == '.')
        return report(p, "rows file '" + name + "': a plain file name of the course folder is expected");
    // A caller may pass no reader; each rows line then counts as a file that cannot be read.
    const std::optional<std::string> text = p.readRows ? p.readRows(name) : std::nullopt;
    if (!text) return report(p, "rows file '" + name + "' cannot be read");
    int fileLine = 0;
    for (std::string_view line : textLines(*text)) {
        ++fileLine;
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        // Only text rows and comments are accepted, so a rows file cannot name another one and
        // there is no nesting to follow.
        if (content.front() != '|') {
            report(p, name + ":" + std::to_string(fileLine) + ": expected a '|' text row or a '#' comment");
            continue;
        }
        const size_t before = p.faults.size();
        // Cut from the untrimmed line to keep trailing blanks. The rows share the unit's count
        // with those written in the source, so both kinds can follow each other in one unit.
        parseRow(p, line.substr(line.find('|') + 1));
        // parseRow reports at the line of the rows statement; the messages it has just added get
        // the file's name and line in front.
        for (size_t i = before; i < p.faults.size(); ++i)
            p.faults[i].second = name + ":" + std::to_string(fileLine) + ": " + p.faults[i].second;
    }
}

// Takes the text instead of its words, because the equals sign need not have blanks around it:
// 'page 3=1 2' is page 3 with units 1 and 2.
void parsePageLine(Parser& p, std::string_view text)
{
    endRows(p);
    needSet(p);
    const size_t equals = text.find('=');
    const auto head = words(text.substr(0, std::min(equals, text.size())));
    const auto page = head.size() == 2 ? number(head[1]) : std::nullopt;
    if (equals == std::string_view::npos || !page)
        return report(p, "malformed page line: " + std::string(pageShape));
    // Built aside and stored only when every check has passed, so the later check for undefined
    // units never sees a faulty page.
    PageSource result{*page, p.line, {}};
    for (std::string_view token : words(text.substr(equals + 1))) {
        const auto unit = number(token);
        if (!unit) return report(p, "malformed page line: '" + std::string(token) + "' is not a unit number");
        result.units.push_back(*unit);
    }
    const std::string name = "page " + std::to_string(*page);
    bool ok = true;
    if (*page < 1 || *page > maxPages) {
        report(p, "page number " + std::to_string(*page) + " out of range 1..110");
        ok = false;
    }
    if (result.units.size() > static_cast<size_t>(pageWords)) {
        report(p, name + " lists " + std::to_string(result.units.size()) + " units, more than ten");
        ok = false;
    }
    // Only the range is checked here. Whether a unit exists is left to the end of the source,
    // since a page may come before the units it names.
    for (int unit : result.units) {
        if (unit < 1 || unit > maxUnits) {
            report(p, name + ": unit number " + std::to_string(unit) + " out of range 1..200");
            ok = false;
        }
    }
    if (const auto earlier = p.source.pages.find(*page); earlier != p.source.pages.end()) {
        return report(p, name + " is already defined at line " + std::to_string(earlier->second.line));
    }
    if (ok) p.source.pages[*page] = std::move(result);
}

void parseLine(Parser& p, std::string_view line)
{
    // Used to tell the kind of line; a text row is cut from the untrimmed line instead.
    const std::string_view content = trimmed(line);
    if (content.empty() || content.front() == '#') return; // blank lines keep a unit's rows going
    if (content.front() == '|') {
        // The row is everything after the bar, trailing blanks included.
        return parseRow(p, line.substr(line.find('|') + 1));
    }
    // A '#' starts a comment after a statement but is ordinary text in a row, which has been
    // handled above.
    const std::string_view statement = trimmed(content.substr(0, content.find('#')));
    // There is at least one word, because the content is not empty and does not start with '#';
    // tokens[0] can be read.
    const auto tokens = words(statement);
    if (tokens[0] == "set") return parseSetLine(p, tokens);
    if (tokens[0] == "unit") return parseUnitLine(p, tokens);
    if (tokens[0] == "page") return parsePageLine(p, statement);
    if (tokens[0] == "script") return parseScriptLine(p, tokens);
    if (tokens[0] == "rows") return parseRowsLine(p, tokens);
    // An unknown line also closes the current unit or script, so text rows after it are reported
    // as having no unit.
    endRows(p);
    report(p,
        "malformed line: expected 'set', 'unit', 'page', 'script', 'rows', a '|' text row or a '#' "
        "comment");
}

} // namespace

bool parseCourseSource(const std::string& fileName, std::string_view text, SetSource& source,
    std::vector<std::string>& errors, const RowsFileReader& readRows)
{
    // Whatever the caller's source held is discarded, while errors is only added to.
    source = SetSource{};
    source.fileName = fileName;
    Parser p{fileName, source, readRows};
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // a byte-order mark
    // The test on the line count makes an empty text count as one empty line.
    while (!text.empty() || p.line == 0) {
        ++p.line;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        parseLine(p, line);
    }
    if (source.set < 0 && !p.setReported) report(p, 1, "missing 'set N' line");
    for (const auto& [number, page] : source.pages) {
        for (int unit : page.units) {
            // Units left out for a fault are passed over here, since their own line has been
            // reported.
            if (!source.units.contains(unit) && !p.failedUnits.contains(unit)) {
                report(p, page.line,
                    "page " + std::to_string(number) + " names unit " + std::to_string(unit) +
                        ", which is not defined");
            }
        }
    }
    for (const auto& [number, script] : source.scripts) {
        const std::string name = "script " + std::to_string(number);
        if (script.rows.empty() && !p.faultyScripts.contains(number))
            report(p, script.line, name + " has no text rows");
        // Script n and unit n + 1 share one place in the set's texts, so a source may give only
        // one of them.
        if (const auto unit = source.units.find(number + 1); unit != source.units.end()) {
            report(p, script.line,
                name + " is served as the text of unit " + std::to_string(number + 1) +
                    ", which is defined at line " + std::to_string(unit->second.line));
        }
        // Measured on the finished bytes, so the codes between the rows and at the end count
        // towards the limit.
        const size_t size = scriptBytes(script).size();
        if (size > static_cast<size_t>(maxTextBytes)) {
            report(p, script.line,
                name + " takes " + std::to_string(size) + " bytes, more than " +
                    std::to_string(maxTextBytes));
        }
    }
    // The checks of page units and scripts come last; the messages are given in line order all the same.
    std::stable_sort(
        p.faults.begin(), p.faults.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, message] : p.faults)
        errors.push_back(fileName + ":" + std::to_string(line) + ": " + message);
    // Looks at this source's faults alone; messages already in errors from other sources do not
    // make it fail.
    return p.faults.empty();
}

std::vector<int16_t> pageTableWords(const SetSource& source)
{
    const int highest = source.pages.empty() ? 0 : source.pages.rbegin()->first;
    // Sized by the highest page number, not by the number of pages, so pages that are not defined
    // and slots that are not used stay 0. The third unit of page 3 goes to (3 - 1) * 10 + 2 = 22.
    std::vector<int16_t> words(static_cast<size_t>(highest * pageWords), 0);
    for (const auto& [number, page] : source.pages) {
        for (size_t slot = 0; slot < page.units.size() && slot < static_cast<size_t>(pageWords); ++slot)
            words[(number - 1) * pageWords + slot] = static_cast<int16_t>(page.units[slot]);
    }
    return words;
}

std::vector<int16_t> unitTableWords(const SetSource& source, DisplayKind display)
{
    const int highest = source.units.empty() ? 0 : source.units.rbegin()->first;
    std::vector<int16_t> words(static_cast<size_t>(highest * unitWords), 0);
    for (const auto& [number, unit] : source.units) {
        const bool colour = display == DisplayKind::colour;
        // Place and size are the same for both displays; only the two colour fields differ. The
        // order of the values is the order of the words in the file.
        const std::array<int, unitWords> record = {unit.row, unit.column, unit.rows, unit.columns,
            colour ? unit.colourForeground : unit.monoForeground,
            colour ? unit.colourBackground : unit.monoBackground, 0};
        for (int field = 0; field < unitWords; ++field)
            words[(number - 1) * unitWords + field] = static_cast<int16_t>(record[field]);
    }
    return words;
}

std::string scriptBytes(const ScriptSource& script)
{
    std::string bytes;
    // The new line code stands between rows and the end code after the last, so rows "AB" and "C"
    // take 2 + 1 + 1 + 1 = 5 bytes. A script without rows is the end code alone.
    for (size_t i = 0; i < script.rows.size(); ++i) {
        if (i > 0) bytes += static_cast<char>(scriptNewLine);
        bytes += script.rows[i];
    }
    bytes += static_cast<char>(scriptEnd);
    return bytes;
}

TextSet setTexts(const SetSource& source)
{
    int highest = source.units.empty() ? 0 : source.units.rbegin()->first;
    // Script n is the text of unit n + 1, so the highest script may need a longer list than the
    // highest unit does.
    if (!source.scripts.empty()) highest = std::max(highest, source.scripts.rbegin()->first + 1);
    TextSet texts(static_cast<size_t>(highest));
    for (const auto& [number, unit] : source.units) texts[number - 1] = unit.text;
    for (const auto& [number, script] : source.scripts) {
        // The index is the unit number less one: unit 5 and script 4 both mean index 4. A unit's
        // own text takes precedence.
        if (!source.units.contains(number + 1)) texts[number] = scriptBytes(script);
    }
    return texts;
}

std::vector<OutputFile> buildCourseFiles(
    const std::vector<SetSource>& sources, std::vector<std::string>& errors)
{
    // The caller may pass errors gathered earlier; only those added here stop the build.
    const size_t errorsBefore = errors.size();
    // Holds pointers into sources, which stays in place during the call. An entry left null is a
    // set without a source.
    std::array<const SetSource*, courseSets> bySet{};
    for (const SetSource& source : sources) {
        const std::string where = source.fileName + ":" + std::to_string(source.setLine) + ": ";
        if (source.set < 0 || source.set >= courseSets) {
            errors.push_back(source.fileName + ":1: missing 'set N' line");
            continue;
        }
        // The build names each source's outputs after its file name, so the two must agree.
        const std::string base = source.fileName.substr(source.fileName.find_last_of('/') + 1);
        // Only names of the form set3.txt are compared, with any folder removed; other file names
        // may declare any set.
        if (base.size() == 8 && base.starts_with("set") && base.ends_with(".txt") && base[3] >= '0' &&
            base[3] <= '9' && base[3] - '0' != source.set) {
            errors.push_back(where + "the file is named for set " + base.substr(3, 1) + " but declares set " +
                std::to_string(source.set));
        }
        if (const SetSource* other = bySet[source.set]) {
            errors.push_back(where + "set " + std::to_string(source.set) + " is also given by " +
                other->fileName + ":" + std::to_string(other->setLine));
            continue;
        }
        // The first source of a set keeps the place, so each later one is reported against it.
        bySet[source.set] = &source;
    }
    // Nothing is built from a partly valid course: the result is empty after any error found here.
    if (errors.size() != errorsBefore) return {};

    std::vector<OutputFile> files;
    std::array<std::optional<TextSet>, courseSets> library{};
    // Goes by set number, so the order of the files does not depend on the order in which the
    // sources were given.
    for (const SetSource* source : bySet) {
        if (!source) continue;
        const std::string n = std::to_string(source->set);
        const std::vector<int16_t> pages = pageTableWords(*source);
        // The page table has no colours, so both displays get the same words; the unit tables
        // below are made once for each display.
        files.push_back({"C" + n + "PGTBL.COL", encodeTableFile(TableKind::pageTable, pages)});
        files.push_back({"C" + n + "PGTBL.MON", encodeTableFile(TableKind::pageTable, pages)});
        files.push_back({"C" + n + "DUTBL.COL",
            encodeTableFile(TableKind::unitTable, unitTableWords(*source, DisplayKind::colour))});
        files.push_back({"C" + n + "DUTBL.MON",
            encodeTableFile(TableKind::unitTable, unitTableWords(*source, DisplayKind::monochrome))});
        library[source->set] = setTexts(*source);
    }
    // One library for all sets, written after the loop has filled it; sets without a source stay
    // empty in it.
    files.push_back({"SCOREADU.CIM", encodeTextLibrary(library)});
    std::array<uint8_t, 256> identity{};
    // Each code maps to itself. The counter is an int because a uint8_t could never reach 256 and
    // the loop would not end.
    for (int code = 0; code < 256; ++code) identity[code] = static_cast<uint8_t>(code);
    files.push_back({"PRTSCNBT.CIM", encodeDrawingModule(identity)});
    return files;
}

} // namespace zeb
