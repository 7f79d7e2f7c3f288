// The BASIC section's pages. Each handler draws its page the way the page before left the screen
// (the practice pages redraw only the instruction area, so the window keeps its lines), then
// waits for a navigation command or runs the practice until one comes. The section loop applies
// the command after the handler returns.
#include "basic_section.h"

#include <utility>

#include "engine/input_line.h"
#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "flowing_text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "practice_window.h"

namespace zeb {

namespace {

constexpr int dosPromptPage = 5;
constexpr int firstPracticePage = 6;
constexpr int lastPracticePage = 13;
constexpr int keywordPage = 14;
constexpr int badDosCommandUnit = 35;
constexpr int whatToTypeUnit = 10; // page 5's instruction
constexpr int backFromPageThreeUnit = 5;
constexpr int forwardToPageThreeUnit = 6;
constexpr int thirteenFromTwelveUnit = 19;
constexpr int marqueeRow = 2;
constexpr float marqueeStepSeconds = 0.12f;
constexpr int promptLastColumn = 75;

// Text rectangle of pages 2 and 3 below the flowing-text picture.
constexpr int pictureTextRow = 17;
constexpr int pictureTextColumn = 9;
constexpr int pictureTextRows = 9;
constexpr int pictureTextColumns = 59;

void normalColours(Course& c)
{
    setColor(c.machine, 7, c.engine.isMonochrome ? 0 : 1);
}

void normalColoursWithBorder(Course& c)
{
    setPageColours(c);
}

void hideCursorAtTop(Course& c)
{
    locate(c.machine, 1, 1, 0);
}

void interpreterKeysOn(Course& c)
{
    setInterpreterKeys(c);
    setColor(c.machine, 7, 0);
    showKeyLabels(c.machine, 1);
    normalColours(c);
}

void interpreterKeysOff(Course& c)
{
    normalColours(c);
    showKeyLabels(c.machine, 0);
    clearFunctionKeys(c);
}

// Draws another page of the section's set (the one a learner would have come from).
void drawPageOf(Course& c, int page)
{
    EngineState& e = c.engine;
    const int shown = e.page;
    e.page = page;
    drawPage(c);
    e.page = shown;
}

void pageOne(Course& c, BasicState& b)
{
    setScreenMode(c.machine, 0, 1, 0, 0);
    normalColoursWithBorder(c);
    clearScreen(c.machine);
    drawPage(c);
    pageWait(c, b);
}

void pageTwo(Course& c, BasicState& b)
{
    if (b.previousPageNumber == 1) {
        clearScreen(c.machine);
        drawPage(c);
    } else {
        showUnit(c, backFromPageThreeUnit);
    }
    pageWait(c, b);
}

void pageThree(Course& c, BasicState& b)
{
    if (b.previousPageNumber == 4) {
        clearScreen(c.machine);
        drawPage(c);
    } else {
        drawRequest(
            c, pictureTextRow, pictureTextColumn, pictureTextRows, pictureTextColumns, blankUnit, 7, 1);
        showUnit(c, forwardToPageThreeUnit);
    }
    pageWait(c, b);
}

void pageFour(Course& c, BasicState& b)
{
    normalColours(c);
    clearScreen(c.machine);
    if (b.previousPageNumber == dosPromptPage) hideCursorAtTop(c);
    clearInstructionArea(c);
    drawPage(c);
    pageWait(c, b);
}

// The simulated DOS prompt: BASIC or VARDEX starts the interpreter; Enter alone gives a new
// prompt; any other word is a bad command.
void dosPrompt(Course& c, BasicState& b)
{
    EngineState& e = c.engine;
    PracticeState& s = b.practice;
    locate(c.machine, s.practiceRow, s.practiceColumn, 1);
    setColor(c.machine, 7, 0);
    setKeyboardMode(c, KeyboardMode::typingWithBreak);
    InputLineState& in = b.prompt;
    in.inputRow = s.practiceRow;
    in.inputStartColumn = s.practiceColumn;
    in.inputMaxColumn = promptLastColumn;
    in.dosLineKeys = true; // DOS's own line keys, as in the DOS practice
    readInputLine(c, in);
    while (in.inputCancelled && e.navCommand == NavCommand::none) {
        // Given up with Esc: typed again on the line below, from the same column.
        advanceLine(c, s);
        s.practiceColumn = in.inputStartColumn;
        in.inputRow = s.practiceRow;
        readInputLine(c, in);
    }
    setKeyboardMode(c, KeyboardMode::navigation);
    flushKeys(c.machine);
    if (e.navCommand != NavCommand::none) return;
    s.typedLine = in.inputLine;
    s.continueScan = false;
    std::string word = nextWord(s);
    // A blank typed after the name ends the line's last word: it is no part of the name.
    word.erase(word.find_last_not_of(' ') + 1);
    if (word == "BASIC" || word == "VARDEX") {
        e.page += 1; // page 6, after page 6: the function keys are set and the practice starts
        notePage(c);
        return;
    }
    if (word.empty()) {
        showMessage(c, s, dosPromptMessage);
        return;
    }
    clearInstructionArea(c);
    showUnit(c, badDosCommandUnit);
    showMessage(c, s, badCommandMessage);
}

void pageFive(Course& c, BasicState& b)
{
    PracticeState& s = b.practice;
    hideCursorAtTop(c);
    normalColours(c);
    if (b.previousPageNumber != dosPromptPage) {
        s.practiceRow = 18;
        s.practiceColumn = 9;
        if (b.previousPageNumber == firstPracticePage) {
            clearScreen(c.machine);
            clearInstructionArea(c);
            drawPage(c);
        } else {
            clearInstructionArea(c);
            showUnit(c, whatToTypeUnit);
        }
    }
    dosPrompt(c, b);
}

void continuePractice(Course& c, BasicState& b)
{
    PracticeState& s = b.practice;
    advanceLine(c, s);
    showPracticeCursor(c, s);
    // From page 11 on a page without a loaded program behaves as if the loop were loaded.
    if (c.engine.page == 11 && b.previousPageNumber == 10) s.loadedProgram = noProgram;
    runCommandLoop(c, b);
}

void pageSix(Course& c, BasicState& b, bool explanationTakenAway)
{
    PracticeState& s = b.practice;
    if (explanationTakenAway) {
        // Only the explanation goes: the window keeps the learner's lines, the program its place.
        showPageInstruction(c);
        continuePractice(c, b);
        return;
    }
    s.loadedProgram = noProgram;
    clearInstructionArea(c);
    clearPracticeWindow(c);
    clearInstructionArea(c);
    drawPage(c);
    s.practiceRow = 19;
    s.practiceColumn = windowLeftColumn;
    showPracticeCursor(c, s);
    runCommandLoop(c, b);
}

void practicePage(Course& c, BasicState& b)
{
    clearInstructionArea(c);
    drawPage(c);
    continuePractice(c, b);
}

void pageThirteen(Course& c, BasicState& b)
{
    if (b.previousPageNumber == keywordPage) {
        b.practice.practiceRow = windowFirstRow - 1; // the practice starts on the window's first line
        clearInstructionArea(c);
        drawPage(c);
    } else {
        clearInstructionArea(c);
        showUnit(c, thirteenFromTwelveUnit);
    }
    continuePractice(c, b);
}

void pageFourteen(Course& c)
{
    hideCursorAtTop(c);
    normalColours(c);
    clearScreen(c.machine);
    clearInstructionArea(c);
    drawPage(c);
    keywordMarquee(c);
}

// A learner who starts on a later page (--start) sees it as if arriving from the page before:
// the screen that page would have left is drawn first.
void arriveFromPageBefore(Course& c, BasicState& b)
{
    const int page = c.engine.page;
    if (page <= 1 || page >= keywordPage) return;
    if (page == 3) {
        normalColoursWithBorder(c);
        clearScreen(c.machine);
        drawPageOf(c, 2);
    } else if (page == dosPromptPage || page == firstPracticePage) {
        normalColours(c);
        clearScreen(c.machine);
        clearInstructionArea(c);
        drawPageOf(c, 4);
    } else if (page > firstPracticePage) {
        // The screen is cleared before the labels come on: with the labels on, clearing it
        // would draw them again in the page's colours instead of reverse video.
        normalColours(c);
        clearScreen(c.machine);
        interpreterKeysOn(c);
        clearInstructionArea(c);
        clearPracticeWindow(c);
        drawPageOf(c, firstPracticePage);
        b.practice.practiceRow = 19;
        b.practice.practiceColumn = windowLeftColumn;
    } else if (page == 2) {
        normalColoursWithBorder(c);
    }
    b.previousPageNumber = page - 1;
}

void setFunctionKeysForPage(Course& c, const BasicState& b)
{
    const int page = c.engine.page;
    const int previous = b.previousPageNumber;
    if ((page == firstPracticePage && (previous == dosPromptPage || previous == firstPracticePage)) ||
        (page == lastPracticePage && previous == keywordPage)) {
        interpreterKeysOn(c);
    } else if (page == 1 || page == dosPromptPage || page == keywordPage) {
        interpreterKeysOff(c);
    }
}

} // namespace

void basicPracticeSection(Course& c, BasicState& b)
{
    EngineState& e = c.engine;
    b = BasicState{};
    if (!e.tablesKept) {
        selectSectionTexts(c);
        loadSectionTables(c);
    }
    e.sectionDone = false;
    arriveFromPageBefore(c, b);
    while (!e.sectionDone) {
        setFunctionKeysForPage(c, b);
        runBasicPage(c, b);
        b.previousPageNumber = e.page;
        const NavCommand command = e.navCommand;
        applyNavCommand(c);
        if (command == NavCommand::nextSection || command == NavCommand::previousSection) hideCursorAtTop(c);
        e.navCommand = NavCommand::none;
    }
    interpreterKeysOff(c);
    insertModeOff(c, b.practice); // the DOS practice before this section has no block cursor
    e.tablesKept = false;
}

void runBasicPage(Course& c, BasicState& b)
{
    const bool explanationTakenAway = std::exchange(b.practice.explanationTakenAway, false);
    switch (c.engine.page) {
    case 1: pageOne(c, b); return;
    case 2: pageTwo(c, b); return;
    case 3: pageThree(c, b); return;
    case 4: pageFour(c, b); return;
    case dosPromptPage: pageFive(c, b); return;
    case firstPracticePage: pageSix(c, b, explanationTakenAway); return;
    case lastPracticePage: pageThirteen(c, b); return;
    case keywordPage: pageFourteen(c); return;
    default:
        if (c.engine.page > firstPracticePage && c.engine.page < lastPracticePage) practicePage(c, b);
        return;
    }
}

void pageWait(Course& c, BasicState& b)
{
    EngineState& e = c.engine;
    FlowState& f = b.flow;
    while (e.navCommand == NavCommand::none) {
        if (e.page == 2 || e.page == 3) {
            // One step a tick: paced on the machine's clock, the host sleeps between steps.
            const float now = clockSeconds(c.machine);
            if (!f.stepped || now != f.lastStepSeconds) {
                f.stepped = true;
                f.lastStepSeconds = now;
                flowStep(c, f);
                normalColoursWithBorder(c);
            }
        }
        pollCommand(c);
    }
}

void keywordMarquee(Course& c)
{
    EngineState& e = c.engine;
    Machine& m = c.machine;
    const auto scroll = [&c, &e, &m](std::string_view first, std::string_view second) {
        const std::string text = std::string(first) + std::string(second);
        for (int position = 1; position <= 80 && e.navCommand == NavCommand::none; ++position) {
            pollCommand(c);
            pauseFor(c, marqueeStepSeconds);
            locate(m, marqueeRow, 1, 0);
            printText(m, std::string_view(text).substr(static_cast<size_t>(position - 1), 80));
        }
        if (e.navCommand == NavCommand::none) return false;
        locate(m, marqueeRow, 1, 0);
        printText(m, keywordReference[0]);
        return true;
    };
    if (scroll(keywordReference[0], keywordReference[1])) return;
    for (;;) {
        for (size_t j = 1; j <= 8; ++j) {
            if (scroll(keywordReference[j], keywordReference[j + 1])) return;
        }
    }
}

} // namespace zeb
