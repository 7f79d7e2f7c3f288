// The answers of the simulated interpreter. Wrong names and wrong forms are not failures: each
// gets its explanation in the instruction area (a feedback unit) and the interpreter's message.
#include "basic_commands.h"

#include "clock_programs.h"
#include "engine/pages.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "practice_window.h"

namespace zeb {

namespace {

enum FeedbackUnit : int {
    loadedUnit = 25,
    loadNotFoundUnit = 26,
    loadMismatchUnit = 27,
    savedUnit = 28,
    saveWrongNameUnit = 29,
    lineTooEarlyUnit = 31,
    lineNotGotoTwentyUnit = 32,
    runNotFoundUnit = 33,
    runMismatchUnit = 34,
    saveMismatchUnit = 36,
};

enum class Feedback { cleared, set };

// An outcome with its explanation: the instruction area blanked, the unit, then the message
// (none for 0).
void answer(Course& c, PracticeState& s, Feedback feedback, int unit, int message)
{
    s.feedbackShown = feedback == Feedback::set;
    clearInstructionArea(c);
    showUnit(c, unit);
    if (message != 0) showMessage(c, s, message);
}

// The next word of the line after the one taken last.
std::string takeNextWord(PracticeState& s)
{
    s.continueScan = true;
    std::string word = nextWord(s);
    s.continueScan = false;
    return word;
}

bool isBlankOrEmpty(std::string_view word)
{
    return word.find_first_not_of(' ') == std::string_view::npos;
}

bool startsWithQuote(std::string_view word)
{
    return !word.empty() && word.front() == '"';
}

void loadByName(Course& c, PracticeState& s)
{
    if (nameAccepted(NameUse::load, takeNextWord(s))) {
        s.loadedProgram = clockProgram;
        answer(c, s, Feedback::cleared, loadedUnit, okMessage);
    } else {
        answer(c, s, Feedback::set, loadNotFoundUnit, fileNotFoundMessage);
    }
}

void saveByName(Course& c, PracticeState& s)
{
    if (nameAccepted(NameUse::save, takeNextWord(s))) {
        answer(c, s, Feedback::cleared, savedUnit, okMessage);
    } else {
        answer(c, s, Feedback::set, saveWrongNameUnit, emptyLineMessage);
    }
}

void runByName(Course& c, BasicState& b)
{
    PracticeState& s = b.practice;
    if (!nameAccepted(NameUse::run, takeNextWord(s))) {
        answer(c, s, Feedback::set, runNotFoundUnit, fileNotFoundMessage);
        return;
    }
    s.loadedProgram = clockProgram;
    runProgram(c, b, RunKind::run);
}

void runWithBlank(Course& c, BasicState& b)
{
    PracticeState& s = b.practice;
    const std::string word = takeNextWord(s);
    if (isBlankOrEmpty(word)) {
        runProgram(c, b, RunKind::run);
    } else if (!startsWithQuote(word)) {
        answer(c, s, Feedback::set, runMismatchUnit, typeMismatchMessage);
    } else {
        runByName(c, b);
    }
}

void lineForty(Course& c, PracticeState& s)
{
    if (c.engine.page < 8 && s.loadedProgram == noProgram) {
        answer(c, s, Feedback::set, lineTooEarlyUnit, emptyLineMessage);
        return;
    }
    if (lookupCommand(takeNextWord(s)) != gotoWord || lookupCommand(takeNextWord(s)) != twentyWord) {
        answer(c, s, Feedback::set, lineNotGotoTwentyUnit, 0);
        advanceLine(c, s);
        showPracticeCursor(c, s);
        return;
    }
    s.loadedProgram = loopProgram;
    showMessage(c, s, okMessage);
}

const Listing* listingOf(int program)
{
    if (program == clockProgram) return &clockListing;
    if (program == loopProgram) return &loopListing;
    return nullptr;
}

bool isPrinterFailure(int number)
{
    return number == deviceTimeout || number == deviceFault || number == outOfPaper ||
        number == deviceUnavailable;
}

// The interpreter's own words for the printer errors.
std::string_view printerErrorMessage(int number)
{
    switch (number) {
    case deviceTimeout: return "Device Timeout";
    case outOfPaper: return "Out of paper";
    case deviceFault: return "Device Fault";
    default: return "Device Unavailable";
    }
}

} // namespace

int effectiveProgram(const Course& c, const PracticeState& s)
{
    if (s.loadedProgram != noProgram) return s.loadedProgram;
    const int page = c.engine.page;
    if (page >= 8 && page <= 10) return clockProgram;
    if (page >= 11 && page <= 13) return loopProgram;
    return noProgram;
}

bool nameAccepted(NameUse use, std::string_view nameWord)
{
    std::string name(nameWord);
    for (char& ch : name) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    // A blank typed after an unclosed name ends the line's last word: it is no part of the name.
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty() && name.back() == '"') name.pop_back();
    switch (use) {
    case NameUse::run: return name == "CLOCK";
    case NameUse::load: return name == "CLOCK" || name == "CLOCK.BAS";
    case NameUse::save: return name == "CLOCK2" || name == "CLOCK2.BAS";
    }
    return false;
}

void executeCommand(Course& c, BasicState& b, int commandIndex)
{
    PracticeState& s = b.practice;
    switch (commandIndex) {
    case listCommand: listProgram(c, s); return;
    case runCommand: runWithBlank(c, b); return;
    case runQuotedCommand: runByName(c, b); return;
    case loadQuotedCommand: loadByName(c, s); return;
    case saveQuotedCommand: saveByName(c, s); return;
    case contCommand: runProgram(c, b, RunKind::cont); return;
    case llistCommand: printProgram(c, s); return;
    case lineFortyCommand: lineForty(c, s); return;
    case loadCommand:
        if (startsWithQuote(takeNextWord(s))) {
            loadByName(c, s);
        } else {
            answer(c, s, Feedback::set, loadMismatchUnit, typeMismatchMessage);
        }
        return;
    case saveCommand:
        if (startsWithQuote(takeNextWord(s))) {
            saveByName(c, s);
        } else {
            answer(c, s, Feedback::set, saveMismatchUnit, typeMismatchMessage);
        }
        return;
    default: return;
    }
}

void listProgram(Course& c, PracticeState& s)
{
    if (const Listing* listing = listingOf(effectiveProgram(c, s))) {
        for (std::string_view line : *listing) {
            advanceLine(c, s);
            printAt(c, s.practiceRow, windowLeftColumn, line);
        }
    }
    showMessage(c, s, okMessage);
}

void printProgram(Course& c, PracticeState& s)
{
    s.feedbackShown = false;
    int error = 0;
    if (const Listing* listing = listingOf(effectiveProgram(c, s))) {
        try {
            for (std::string_view line : *listing) printerLine(c.machine, line);
            endPrintout(c.machine);
        } catch (const ZebError& failure) {
            if (!isPrinterFailure(failure.number)) throw;
            error = failure.number; // the listing stops where it is
        }
    }
    // The print queue takes the listing and the practice goes on at once: how its client fared
    // is told later, as the queue's notice.
    // A printer that is off, off line or out of paper: the error's message, then Ok.
    if (error != 0) {
        showErrorText(c, s, printerErrorMessage(error));
        return;
    }
    showMessage(c, s, okMessage);
}

} // namespace zeb
