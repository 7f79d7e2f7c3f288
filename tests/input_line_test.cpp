// The practice input line on the headless host, driven by a section handler of the test's own
// in the keyboard mode the practices use: the margin, rub-out, the keys it ignores, and the way
// it gives way to a navigation command or takes a function key's text.
#include <gtest/gtest.h>

#include "engine/input_line.h"
#include "engine/navigation.h"
#include "golden.h"
#include "platform/console.h"
#include "scripted_course.h"

namespace zeb {
namespace {

constexpr int lineRow = 5;
constexpr int startColumn = 14;
constexpr int maxColumn = 52;

struct LineResult {
    std::string line;
    int column = 0; // inputColumn afterwards: one beyond the last character
    int navCommand = 0;
    std::string shown; // the row from the start column, trailing blanks dropped
    bool cancelled = false; // given up with Esc
    bool operator==(const LineResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LineResult& r)
{
    return out << "{\"" << r.line << "\", " << r.column << ", " << r.navCommand << ", \"" << r.shown << "\""
               << (r.cancelled ? ", cancelled" : "") << "}";
}

struct LineCase {
    const char* name;
    KeyboardMode keyboardMode; // typingWithBreak for the BASIC practice, typingWithDel for the DOS one
    bool interpreterKeys;
    bool soundOn;
    std::string script;
    std::vector<LineResult> lines;
    std::vector<std::string> tones;
    bool dosLineKeys = false;
};

std::string shownFrom(Machine& m, int row, int column)
{
    std::string text;
    for (int c = column; c <= screenColumns; ++c) text += static_cast<char>(cellAt(m, row, c).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Reads lines one after another, as a practice would, until the script ends.
void installLineReader(Course& course, const LineCase& lineCase, std::vector<LineResult>& results)
{
    course.sectionHandlers[1] = [&lineCase, &results](Course& c) {
        setKeyboardMode(c, lineCase.keyboardMode);
        if (lineCase.interpreterKeys) setInterpreterKeys(c);
        clearScreen(c.machine);
        InputLineState in;
        in.inputRow = lineRow;
        in.inputStartColumn = startColumn;
        in.inputMaxColumn = maxColumn;
        in.dosLineKeys = lineCase.dosLineKeys;
        for (;;) {
            readInputLine(c, in);
            results.push_back({in.inputLine, in.inputColumn, static_cast<int>(c.engine.navCommand),
                shownFrom(c.machine, lineRow, startColumn), in.inputCancelled});
            c.engine.navCommand = NavCommand::none;
            clearScreen(c.machine);
        }
    };
}

const std::string thirtyNine = "abcdefghijklmnopqrstuvwxyz0123456789ABC";

const std::vector<LineCase> lineCases = {
    {"EnterOnAnEmptyLine", KeyboardMode::typingWithBreak, false, true, "press Enter\n", {{"", 15, 0, ""}},
        {}},
    // The 39th character goes to column 52; the 40th, and Esc there too, only beep, with the
    // feedback sounds switched off.
    {"MarginBeepsEvenWithTheSoundOff", KeyboardMode::typingWithDel, false, false,
        "type " + thirtyNine + "\ntype x\npress Esc\npress Enter\n", {{thirtyNine, 54, 0, thirtyNine}},
        {"1900 1", "1900 1"}},
    {"RuboutStopsAtTheStartColumn", KeyboardMode::typingWithDel, false, true,
        "press Backspace Left\ntype ab\npress Left\ntype c\npress Backspace Backspace Backspace\ntype d\n"
        "press Enter\n",
        {{"d", 16, 0, "d"}}, {}},
    {"OtherExtendedKeysAreIgnored", KeyboardMode::typingWithBreak, false, true,
        "type ab\npress Right Home Del End Up F1\ntype c\npress Enter\n", {{"abc", 18, 0, "abc"}}, {}},
    // Esc types its code here instead of switching the sound off: the click still sounds.
    {"EscapeInTheMiddleOfALineIsIgnored", KeyboardMode::typingWithBreak, false, true,
        "type ab\npress Esc\ntype c\npress PgDn\n", {{"abc", 18, 1, "abc"}}, {"75 1"}},
    {"NavigationKeysEndTheLineWithTheirFeedback", KeyboardMode::typingWithDel, false, true,
        "type ab\npress PgDn\ntype x\npress Alt+PgUp\n", {{"ab", 17, 1, "ab"}, {"x", 16, 4, "x"}},
        {"75 1", "150 1.78125", "32767 0.5", "170 1.5"}},
    {"FunctionKeysTypeTheInterpretersTexts", KeyboardMode::typingWithBreak, true, true,
        "press F2\npress F1\npress Enter\npress F3 Enter\n",
        {{"RUN", 18, 0, "RUN"}, {"LIST", 19, 0, "LIST"}, {"LOAD\"", 20, 0, "LOAD\""}}, {}},
    // DOS's line keys against the template, the last line entered.
    {"EscGivesTheLineUpAndKeepsTheTemplate", KeyboardMode::typingWithDel, false, true,
        "type DIR\npress Enter\ntype COPY X\npress Esc\npress F3 Enter\n",
        {{"DIR", 18, 0, "DIR"}, {"COPY X", 21, 0, "COPY X\\", true}, {"DIR", 18, 0, "DIR"}}, {}, true},
    {"F1AndRightCopyOneCharacterF3TheRest", KeyboardMode::typingWithDel, false, true,
        "type DIR B:\npress Enter\npress F1 Right F1 Enter\npress F1 F3 Enter\n",
        {{"DIR B:", 21, 0, "DIR B:"}, {"DIR", 18, 0, "DIR"}, {"DIR", 18, 0, "DIR"}}, {}, true},
    {"TypedCharactersTakeTheTemplatesPlace", KeyboardMode::typingWithDel, false, true,
        "type DIR B:\npress Enter\ntype DOR\npress F3 Enter\n",
        {{"DIR B:", 21, 0, "DIR B:"}, {"DOR B:", 21, 0, "DOR B:"}}, {}, true},
    {"InsInsertsIntoTheTemplate", KeyboardMode::typingWithDel, false, true,
        "type DIR B:\npress Enter\npress F1 F1 F1 Ins\ntype  A:\npress F3 Enter\n",
        {{"DIR B:", 21, 0, "DIR B:"}, {"DIR A: B:", 24, 0, "DIR A: B:"}}, {}, true},
    {"DelLeavesATemplateCharacterOut", KeyboardMode::typingWithDel, false, true,
        "type DIRR B:\npress Enter\npress F1 F1 F1 Del F3 Enter\n",
        {{"DIRR B:", 22, 0, "DIRR B:"}, {"DIR B:", 21, 0, "DIR B:"}}, {}, true},
    // Rubbing out a copied or typed-over character gives its template character back; an
    // inserted one gives nothing back.
    {"RuboutGivesTheTemplateBack", KeyboardMode::typingWithDel, false, true,
        "type DIR B:\npress Enter\npress F3 Backspace Left F3 Enter\npress Ins\ntype X\n"
        "press Backspace F3 Enter\n",
        {{"DIR B:", 21, 0, "DIR B:"}, {"DIR B:", 21, 0, "DIR B:"}, {"DIR B:", 21, 0, "DIR B:"}}, {}, true},
    {"AnEmptyLineLeavesTheTemplate", KeyboardMode::typingWithDel, false, true,
        "type DIR\npress Enter Enter F3 Enter\n",
        {{"DIR", 18, 0, "DIR"}, {"", 15, 0, ""}, {"DIR", 18, 0, "DIR"}}, {}, true},
    // The copy stops at the margin with the margin's beep.
    {"F3StopsAtTheMargin", KeyboardMode::typingWithDel, false, false,
        "type " + thirtyNine + "\npress Enter Ins\ntype x\npress F3 Enter\n",
        {{thirtyNine, 54, 0, thirtyNine},
            {"x" + thirtyNine.substr(0, 38), 54, 0, "x" + thirtyNine.substr(0, 38)}},
        {"1900 1"}, true},
    {"APageKeyGivesNoTemplate", KeyboardMode::typingWithDel, false, true,
        "type DIR\npress PgDn\npress F3 Enter\n", {{"DIR", 18, 1, "DIR"}, {"", 15, 0, ""}}, {"75 1"}, true},
};

void PrintTo(const LineCase& lineCase, std::ostream* out)
{
    *out << lineCase.name;
}

class InputLine : public ::testing::TestWithParam<LineCase> { };

TEST_P(InputLine, ReadsTheLineAsThePracticesNeed)
{
    const LineCase& lineCase = GetParam();
    Options options = test::headlessOptions();
    options.startSection = 1;
    options.soundOn = lineCase.soundOn;
    std::vector<LineResult> results;
    const HeadlessResult run = test::runScriptedCourse(
        options, lineCase.script + "wait 0.5\n", [&](Course& c) { installLineReader(c, lineCase, results); });
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(results, lineCase.lines);
    std::vector<std::string> tones;
    for (const test::TraceEvent& e : test::eventsOf(test::traceEvents(run.trace), "tone"))
        tones.push_back(e.arguments);
    EXPECT_EQ(tones, lineCase.tones);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputLine, ::testing::ValuesIn(lineCases),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

} // namespace
} // namespace zeb
