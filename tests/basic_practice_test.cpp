// The BASIC practice's pure parts, on a machine without a host: the word scan and the command
// look-up, the line editor's keys, every outcome of the recognised commands that answers at
// once, and the flowing text's steps. The runs with waits (the narrated RUN, the clock, the
// pages) are in basic_section_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/course.h"
#include "fake_host.h"
#include "fake_queue.h"
#include "lessons/basic/basic_commands.h"
#include "lessons/basic/flowing_text.h"
#include "lessons/basic/practice_window.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "platform/screen_modules.h"
#include "system_helpers.h"

namespace zeb {
namespace {

// One line cut into words. A list may stop before the line is used up; an empty last entry states
// that the scan has then run out and gives an empty word.
struct WordCase {
    const char* line;
    std::vector<std::string> words; // nextWord from the start, then continued
};

TEST(BasicWords, NextWordCutsTheLineAsTheInterpreterDoes)
{
    // A quote ends the word it touches, so LOAD"CLOCK gives LOAD" first, while after a blank the
    // quote is a word by itself. Leading blanks are skipped and letters come back as capitals. The
    // closing quote of "CLOCK" stays with the name because it is the line's last character.
    const std::vector<WordCase> cases = {
        {"LOAD\"CLOCK", {"LOAD\"", "CLOCK", ""}},
        {"LOAD \"CLOCK\"", {"LOAD", "\"", "CLOCK\"", ""}},
        {"RUN\"", {"RUN\""}},
        {" list ", {"LIST "}}, // the line's last character belongs to the word
        {"run \"clock.bas\"", {"RUN", "\"", "CLOCK.BAS\""}},
        {"40 goto 20", {"40", "GOTO", "20", ""}},
        {"RUN     ", {"RUN", " "}}, // trailing blanks, as the Right arrow leaves them
        {"X", {"X", ""}},
    };
    for (const WordCase& wordCase : cases) {
        PracticeState s;
        s.typedLine = wordCase.line;
        std::vector<std::string> words;
        // With continueScan false the scan begins at the start of typedLine; with it true the next
        // call goes on from where the last one stopped. The loop below asks only for as many words
        // as the case lists, so what follows them is not checked.
        s.continueScan = false;
        words.push_back(nextWord(s));
        s.continueScan = true;
        while (words.size() < wordCase.words.size()) words.push_back(nextWord(s));
        EXPECT_EQ(words, wordCase.words) << wordCase.line;
    }
}

TEST(BasicWords, LookupCommandReadsTwelveFiveCharacterFields)
{
    // Words are compared as five characters padded with blanks. LLISTING is cut to LLIST and
    // found, but CONTINUE becomes CONTI, which differs from CONT and its blank, and LIS falls
    // short of LIST. Small letters find nothing, which does no harm to typed lines since nextWord
    // has already made capitals.
    const std::vector<std::pair<std::string, int>> cases = {
        {"LIST", listCommand},
        {"RUN", runCommand},
        {"RUN\"", runQuotedCommand},
        {"LOAD\"", loadQuotedCommand},
        {"SAVE\"", saveQuotedCommand},
        {"CONT", contCommand},
        {"LLIST", llistCommand},
        {"LLISTING", llistCommand},
        {"40", lineFortyCommand},
        {"LOAD", loadCommand},
        {"SAVE", saveCommand},
        {"GOTO", gotoWord},
        {"20", twentyWord},
        {"", notACommand},
        {"LIS", notACommand},
        {"RUNX", notACommand},
        {"list", notACommand},
        {"CONTINUE", notACommand},
        {"400", notACommand},
    };
    for (const auto& [word, index] : cases) EXPECT_EQ(lookupCommand(word), index) << word;
}

// A practice window on a course of its own: no tables are loaded, so a feedback unit shows only
// as the unit number last asked for.
struct PracticeFixture {
    // Members are constructed in the order declared, so the machine has to stand before the
    // course, which is built from it.
    Machine machine;
    test::FakeHost host;
    Course course{machine};
    BasicState basic;

    explicit PracticeFixture(int page, int row = windowFirstRow)
    {
        test::attachFakeHost(machine, host);
        machine.dataDirectory = ZEB_BUILD_DATA_DIR;
        loadScreenModules(machine, course.modules);
        course.engine.page = page;
        basic.practice.practiceRow = row;
        // A single blank stands for the untouched line. The first character typed replaces it, so
        // LIST gives "LIST" and not " LIST", and Esc brings it back.
        basic.practice.lineBuffer = " ";
    }

    // The window's rows below `from`, trailing blanks and empty last rows dropped.
    std::vector<std::string> windowLines(int from) const
    {
        std::vector<std::string> lines;
        for (int row = from; row <= windowLastRow; ++row) {
            std::string text = test::rowText(machine, row).substr(windowLeftColumn - 1, 70);
            // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the row
            // becomes an empty string. Empty rows are then dropped at the end only; one between
            // two texts stays in the list.
            lines.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }

    std::string rowFrom(int row, int column, int count) const
    {
        return test::rowText(machine, row)
            .substr(static_cast<size_t>(column - 1), static_cast<size_t>(count));
    }
};

std::string extended(uint8_t scan)
{
    // Built from a list of characters because the first is a NUL: made from a plain C string, the
    // key would end there and come out empty.
    return std::string{'\0', static_cast<char>(scan)};
}

const std::string enterKey = "\r";
const std::string backspaceKey = "\b";
const std::string leftKey = extended(75);
const std::string rightKey = extended(77);
const std::string insKey = extended(82);
const std::string delKey = extended(83);

// One string per character, as applyEditKey takes a single key at a time.
std::vector<std::string> typed(const std::string& text)
{
    std::vector<std::string> keys;
    for (char ch : text) keys.emplace_back(1, ch);
    return keys;
}

// Joins key lists in reading order, so a case can be written as typed text followed by editing
// keys. The left list is a copy, so neither operand changes.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> times(int n, const std::string& key)
{
    return std::vector<std::string>(static_cast<size_t>(n), key);
}

struct EditCase {
    const char* name;
    std::vector<std::string> keys;
    // May end in blanks that the `shown` field, which drops them, cannot tell.
    std::string buffer;
    int column;
    std::string shown; // columns 7 to 76 of the line, trailing blanks dropped
};

TEST(BasicEditor, KeysChangeTheLineAndTheCursor)
{
    // Seventy different characters, one for each column from 7 to 76, so that a character lost or
    // moved at the line's end is noticed.
    const std::string seventy = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()*";
    // Column 7 is index 0 of the buffer. In the long insert case the cursor rests at column 76
    // after the typing; 66 steps left take it to column 10, index 3. "12" goes in there, the
    // cursor ends at column 12, and the last two characters fall off the end, leaving 3 + 2 + 65 =
    // 70. Moving right past the text adds blanks to the buffer: LIST and five steps make nine
    // characters with the cursor at column 16.
    const std::vector<EditCase> cases = {
        {"a word", typed("LIST"), "LIST", 11, "LIST"},
        {"Del behind the text", typed("LIST") + std::vector{delKey}, "LIST", 11, "LIST"},
        {"Del under a character", typed("LISTT") + std::vector{leftKey, leftKey, delKey}, "LIST", 10, "LIST"},
        {"Backspace at column 7", typed("XLIST") + times(5, leftKey) + std::vector{backspaceKey}, "LIST", 7,
            "LIST"},
        {"Backspace on the untouched line", std::vector{backspaceKey}, "", 7, ""},
        {"Backspace in the line", typed("LIXST") + std::vector{leftKey, leftKey, backspaceKey}, "LIST", 9,
            "LIST"},
        {"Right five times", typed("LIST") + times(5, rightKey), "LIST     ", 16, "LIST"},
        {"Left stops at column 7", typed("AB") + times(4, leftKey) + typed("C"), "CB", 8, "CB"},
        {"typing over", typed("RUM") + std::vector{leftKey} + typed("N"), "RUN", 10, "RUN"},
        {"the last column is typed over", typed(seventy) + typed("+"), seventy.substr(0, 69) + "+", 76,
            seventy.substr(0, 69) + "+"},
        {"Right stops at column 76", typed(seventy) + std::vector{rightKey}, seventy, 76, seventy},
        {"insert", typed("LST") + std::vector{leftKey, leftKey, insKey} + typed("I"), "LIST", 9, "LIST"},
        {"insert with the last character at column 76",
            typed(seventy) + times(66, leftKey) + std::vector{insKey} + typed("12"),
            seventy.substr(0, 3) + "12" + seventy.substr(3, 65), 12,
            seventy.substr(0, 3) + "12" + seventy.substr(3, 65)},
        {"Left ends insert mode", typed("AC") + std::vector{leftKey, insKey, leftKey} + typed("B"), "BC", 8,
            "BC"},
        {"control codes and other extended keys are ignored",
            typed("A") + std::vector<std::string>{"\x03", extended(71), extended(59)}, "A", 8, "A"},
        // Esc rubs out the whole line, wherever the cursor is, and typing starts again.
        {"Esc rubs out the line", typed("LOAD X") + std::vector<std::string>{leftKey, leftKey, "\x1b"}, " ",
            7, ""},
        {"Esc in insert mode, then a new line",
            typed("LST") + std::vector<std::string>{leftKey, insKey, "\x1b"} + typed("RUN"), "RUN", 10,
            "RUN"},
    };
    for (const EditCase& editCase : cases) {
        // Each case gets a fresh machine and course, so insert mode, text or cursor left by one
        // cannot reach the next.
        PracticeFixture f(6);
        PracticeState& s = f.basic.practice;
        for (const std::string& key : editCase.keys) applyEditKey(f.course, s, key);
        EXPECT_EQ(s.lineBuffer, editCase.buffer) << editCase.name;
        EXPECT_EQ(s.practiceColumn, editCase.column) << editCase.name;
        const std::vector<std::string> lines = f.windowLines(windowFirstRow);
        // An empty line leaves windowLines with no rows at all, and front() on an empty list is
        // undefined, hence the test for it.
        EXPECT_EQ(lines.empty() ? "" : lines.front(), editCase.shown) << editCase.name;
        EXPECT_FALSE(s.lineEnded) << editCase.name;
    }
}

TEST(BasicEditor, InsertModeShowsItsCursorAndEnterEndsTheLine)
{
    PracticeFixture f(6);
    PracticeState& s = f.basic.practice;
    applyEditKey(f.course, s, insKey);
    EXPECT_TRUE(s.insertMode);
    EXPECT_EQ(f.machine.video.cursorStartLine, 4); // colour display: scan lines 4 to 7
    // Enter comes while insert mode is still on. This one key has to end the line, leave the mode,
    // bring back the cursor's usual start line and hide the cursor.
    applyEditKey(f.course, s, enterKey);
    EXPECT_TRUE(s.lineEnded);
    EXPECT_FALSE(s.insertMode);
    EXPECT_EQ(f.machine.video.cursorStartLine, 6);
    EXPECT_FALSE(f.machine.video.cursorVisible);
}

struct OutcomeCase {
    int page;
    int loaded;
    const char* line;
    int unit; // 0: none
    // Not the same as a unit being asked for: a good LOAD or SAVE asks for unit 25 or 28 and still
    // leaves this false.
    bool feedbackShown;
    int loadedAfter;
    std::vector<std::string> window; // the rows below the typed line
    int rowAfter;
};

TEST(BasicCommands, EveryAnswerGivenAtOnce)
{
    const std::vector<std::string> clockLines = {
        "10 CLS", "20 LOCATE 6,14", "30 PRINT TIME$", "40 END", "Ok"};
    const std::vector<std::string> loopLines = {
        "10 CLS", "20 LOCATE 6,14", "30 PRINT TIME$", "40 GOTO 20", "Ok"};
    // The typed line is on row 15, the window's first. One "Ok" takes row 16 and leaves the
    // practice on row 17; an error message before it makes that 18, and the four program lines
    // with "Ok" fill rows 16 to 20 and make it 21. LLIST with nothing to list answers "Ok" even
    // without a printer, so the device error appears only when there is a program to print.
    const std::vector<OutcomeCase> cases = {
        {6, 0, "LOAD \"CLOCK\"", 25, false, 1, {"Ok"}, 17},
        {6, 0, "LOAD\"CLOCK\"", 25, false, 1, {"Ok"}, 17},
        {6, 0, "load \"clock", 25, false, 1, {"Ok"}, 17},
        {6, 0, "LOAD \"CLOCK.BAS\"", 25, false, 1, {"Ok"}, 17},
        {6, 0, "LOAD \"CLOCK ", 25, false, 1, {"Ok"}, 17}, // a blank after the name is no part of it
        {6, 0, "LOAD \"CLOCK2\"", 26, true, 0, {"File not found", "Ok"}, 18},
        {6, 0, "LOAD CLOCK", 27, true, 0, {"Type mismatch", "Ok"}, 18},
        {6, 0, "LOAD", 27, true, 0, {"Type mismatch", "Ok"}, 18},
        {12, 2, "SAVE \"CLOCK2\"", 28, false, 2, {"Ok"}, 17},
        {12, 2, "SAVE\"clock2.bas", 28, false, 2, {"Ok"}, 17},
        {12, 2, "SAVE \"CLOCK\"", 29, true, 2, {}, 17},
        {12, 2, "SAVE CLOCK2", 36, true, 2, {"Type mismatch", "Ok"}, 18},
        {6, 0, "40 GOTO 20", 31, true, 0, {}, 17},
        {7, 0, "40 GOTO 20", 31, true, 0, {}, 17},
        {6, 1, "40 GOTO 20", 0, false, 2, {"Ok"}, 17},
        {8, 0, "40 goto 20", 0, false, 2, {"Ok"}, 17},
        {8, 0, "40 GOTO 30", 32, true, 0, {}, 16},
        {8, 0, "40 END", 32, true, 0, {}, 16},
        {6, 0, "RUN \"CLOCK.BAS\"", 33, true, 0, {"File not found", "Ok"}, 18},
        {6, 0, "RUN\"UFOS\"", 33, true, 0, {"File not found", "Ok"}, 18},
        {6, 0, "RUN CLOCK", 34, true, 0, {"Type mismatch", "Ok"}, 18},
        {6, 0, "RUN", 0, false, 0, {"Ok"}, 17},
        {7, 0, "RUN     ", 0, false, 0, {"Ok"}, 17},
        {6, 0, "CONT", 0, false, 0, {"Can't continue", "Ok"}, 18},
        {6, 0, "LIST", 0, false, 0, {"Ok"}, 17},
        {8, 0, " list", 0, false, 0, clockLines, 21},
        {11, 0, "LIST", 0, false, 0, loopLines, 21},
        {6, 2, "LIST", 0, false, 2, loopLines, 21},
        {6, 0, "LLIST", 0, false, 0, {"Ok"}, 17},
        {8, 0, "LLIST", 0, false, 0, {"Device Unavailable", "Ok"}, 18}, // no printer: its error, Ok
        {6, 0, " ", 30, true, 0, {}, 16},
        {6, 0, "GOTO 20", 30, true, 0, {}, 16},
        {6, 0, "20", 30, true, 0, {}, 16},
        {6, 0, "PRINT TIME$", 30, true, 0, {}, 16},
    };
    for (const OutcomeCase& outcome : cases) {
        PracticeFixture f(outcome.page);
        PracticeState& s = f.basic.practice;
        s.loadedProgram = outcome.loaded;
        s.typedLine = outcome.line;
        // Cleared after the fixture is set up, so that a 0 afterwards means the command asked for
        // no unit.
        f.course.tables.unitNumber = 0;
        executeTypedLine(f.course, f.basic);
        const std::string name = std::string(outcome.line) + " on page " + std::to_string(outcome.page);
        EXPECT_EQ(f.course.tables.unitNumber, outcome.unit) << name;
        EXPECT_EQ(s.feedbackShown, outcome.feedbackShown) << name;
        EXPECT_EQ(s.loadedProgram, outcome.loadedAfter) << name;
        EXPECT_EQ(f.windowLines(windowFirstRow + 1), outcome.window) << name;
        EXPECT_EQ(s.practiceRow, outcome.rowAfter) << name;
        EXPECT_EQ(s.practiceColumn, windowLeftColumn) << name;
    }
}

TEST(BasicCommands, ThePrinterGetsTheEffectiveProgram)
{
    PracticeFixture f(11);
    const std::string path = ::testing::TempDir() + "/basic-llist-" + std::to_string(getpid());
    f.machine.printer.kind = PrinterKind::file;
    f.machine.printer.path = path;
    f.machine.printer.announced = true;
    f.basic.practice.typedLine = "LLIST";
    executeTypedLine(f.course, f.basic);
    EXPECT_EQ(f.windowLines(windowFirstRow + 1), std::vector<std::string>{"Ok"});
    // The file holds the program lines alone, each ended by CR and LF; the "Ok" goes to the screen
    // only.
    EXPECT_EQ(test::readFile(path), "10 CLS\r\n20 LOCATE 6,14\r\n30 PRINT TIME$\r\n40 GOTO 20\r\n");
    // The checks before this are EXPECTs, which do not leave the test, so the file is removed even
    // when one fails.
    std::remove(path.c_str());
}

// LLIST ends without a form feed: the print queue gets the listing as one job when it is done.
// The listing is handed over when it is done and the practice goes on at once ("Ok"); a queue
// that refuses it is told when its client ends.
TEST(BasicCommands, ThePrintQueueGetsTheListingAsOneJobWhenItIsDone)
{
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "refuses" : "takes it");
        // The refusing client keeps the job first and only then exits with 1, which is why the
        // same job is expected in both rounds.
        const test::FakeQueue queue(std::string(test::keepEachJob) + (refuses ? "; exit 1" : ""));
        // Held in a named variable for the whole round; a temporary would be destroyed at the end
        // of this statement, before LLIST runs.
        const test::EnvironmentValue path = queue.aloneOnPath();
        PracticeFixture f(11);
        ASSERT_TRUE(parsePrinterSetting("lp", f.machine.printer));
        f.basic.practice.typedLine = "LLIST";
        executeTypedLine(f.course, f.basic);
        // Checked before any waiting, so the answer cannot depend on how the print client ends.
        EXPECT_EQ(f.windowLines(windowFirstRow + 1), std::vector<std::string>{"Ok"});
        EXPECT_EQ(f.basic.practice.practiceRow, 17);
        // The host is polled inside the condition, so the machine keeps running while the test
        // waits for the printout to leave the underway state.
        ASSERT_TRUE(test::waitFor(
            [&] {
                pollHost(f.machine);
                return printoutStatus(f.machine).fate != PrintoutFate::underway;
            },
            std::chrono::seconds(20), std::chrono::milliseconds(2)));
        EXPECT_EQ(queue.jobs(),
            std::vector<std::string>{"10 CLS\r\n20 LOCATE 6,14\r\n30 PRINT TIME$\r\n40 GOTO 20\r\n"});
        EXPECT_EQ(f.host.notices.size(), refuses ? 1u : 0u);
    }
}

TEST(BasicCommands, AnErrorAnswerAtTheBottomScrollsThreeTimes)
{
    PracticeFixture f(6, windowLastRow);
    // Every row gets its own number, so the rows left afterwards tell how far the window moved.
    for (int row = windowFirstRow; row <= windowLastRow; ++row) {
        locate(f.machine, row, windowLeftColumn);
        printText(f.machine, "line " + std::to_string(row));
    }
    f.basic.practice.typedLine = "LOAD CLOCK";
    executeTypedLine(f.course, f.basic);
    const std::vector<std::string> expected = {
        "line 18", "line 19", "line 20", "line 21", "line 22", "line 23", "Type mismatch", "Ok"};
    EXPECT_EQ(f.windowLines(windowFirstRow), expected);
    EXPECT_EQ(f.basic.practice.practiceRow, windowLastRow);
}

TEST(BasicCommands, TheDosPromptAnswersWithItsPrompt)
{
    PracticeFixture f(5, 18);
    showMessage(f.course, f.basic.practice, badCommandMessage);
    EXPECT_EQ(f.windowLines(19), (std::vector<std::string>{"Bad command or file name", "A>"}));
    // The practice stays on the prompt's own row: "A>" takes columns 7 and 8, so typing starts at
    // column 9. The next prompt therefore comes on row 21.
    EXPECT_EQ(f.basic.practice.practiceRow, 20);
    EXPECT_EQ(f.basic.practice.practiceColumn, 9);
    showMessage(f.course, f.basic.practice, dosPromptMessage);
    EXPECT_EQ(f.windowLines(21), std::vector<std::string>{"A>"});
}

// The reverse-video characters of a row, as text.
std::string reverseText(const Machine& m, int row, int column, int count)
{
    std::string text;
    for (int c = column; c < column + count; ++c) {
        const Cell& cell = cellAt(m, row, c);
        // A cell not in reverse video gives '?', so a reversed blank can be told from a place
        // where nothing has been drawn yet.
        text += cell.attribute == 0x70 ? static_cast<char>(cell.character) : '?';
    }
    return text;
}

TEST(FlowingText, TheFirstStepAndTheTwoUnitCycles)
{
    PracticeFixture f(2);
    FlowState flow;
    flowStep(f.course, flow);
    EXPECT_EQ(reverseText(f.machine, 10, 7, 15), std::string(15, ' '));
    EXPECT_EQ(reverseText(f.machine, 6, 7, 1), "N");
    for (int row = 7; row <= 9; ++row) EXPECT_EQ(reverseText(f.machine, row, 7, 1), " ") << row;
    EXPECT_EQ(reverseText(f.machine, 12, 51, 1), "?"); // stream 3 waits for its sixth call
    // Forgets whatever the first step asked for, so the record below starts with step 2.
    f.course.tables.unitNumber = 0;
    // Indexed by unit number, with 0 for a unit not seen yet. The size has to stay above the
    // highest unit the steps ask for.
    std::vector<int> firstShown(60, 0);
    for (int step = 2; step <= 84; ++step) {
        flowStep(f.course, flow);
        const int unit = f.course.tables.unitNumber;
        if (unit > 0 && firstShown[static_cast<size_t>(unit)] == 0)
            firstShown[static_cast<size_t>(unit)] = step;
    }
    // Units 41 and 42 come 28 steps apart, 48 and 49 come 42 apart. Unit 49 arrives on step 84,
    // the loop's last, so a shorter loop would leave its entry at 0.
    EXPECT_EQ(firstShown[41], 24);
    EXPECT_EQ(firstShown[42], 52);
    EXPECT_EQ(firstShown[48], 42);
    EXPECT_EQ(firstShown[49], 84);
}

TEST(FlowingText, StreamOneStartsAgainAfterEightyEightSteps)
{
    PracticeFixture f(2);
    FlowState flow;
    for (int step = 1; step <= 73; ++step) flowStep(f.course, flow);
    // The text lies on the row from right to left: " their country." is stored backwards, with its
    // full stop in column 7.
    EXPECT_EQ(reverseText(f.machine, 10, 7, 15), ".yrtnuoc rieht ");
    // Step 89 is step 1 plus 88, so the screen has to show what the very first step drew: a
    // reversed blank row 10 and the "N" on row 6.
    for (int step = 74; step <= 89; ++step) flowStep(f.course, flow);
    EXPECT_EQ(reverseText(f.machine, 10, 7, 15), std::string(15, ' '));
    EXPECT_EQ(reverseText(f.machine, 6, 7, 1), "N");
}

TEST(FlowingText, StreamTwoAtItsLastFrameLeavesTheTurnAlone)
{
    PracticeFixture f(2);
    FlowState flow;
    flow.selector = 5;
    flow.k2 = 82;
    flow.a2 = 0;
    flow.b2 = 82;
    // The mark is put on the screen before the step and has to survive it. Columns count from 1
    // and the row's string from 0, so column 16 is read back at index 15.
    locate(f.machine, 13, 16);
    printText(f.machine, "#");
    flowStep(f.course, flow);
    EXPECT_EQ(test::rowText(f.machine, 13)[15], '#');
    EXPECT_EQ(flow.k2, 83);
}

} // namespace
} // namespace zeb
