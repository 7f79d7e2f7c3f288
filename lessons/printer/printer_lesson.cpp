// The printer lesson's pages. Navigation is seen only at the polls of showFrame and of the
// printing head; a printing page that sees a command finishes the group in hand, feeds the paper
// a little further and only then lets the section loop turn the page.
#include "printer_lesson.h"

#include <algorithm>

#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "platform/console.h"
#include "platform/ports.h"
#include "platform/screen_modules.h"
#include "platform/speaker.h"
#include "screen_copy.h"

namespace zeb {

namespace {

constexpr const char* headGlyph = "\xDB\xDB \xDB\xDB"; // two full blocks, a blank, two full blocks
constexpr const char* fiveBlanks = "     ";
constexpr int printRow = 25;
constexpr int lineColumns = 60; // twelve groups of five
constexpr int groupColumns = 5;
constexpr int groupCount = 12;
constexpr int fullPage = 25; // paper steps of a full printing page
constexpr int lastPrintingPage = 9;
// Left to right the text covers the head again within the same step; this keeps it in sight
// until the clock's next tick (so a line of twelve groups takes twelve ticks), whatever the host.
// Right to left the step waits the same, so that the head travels at one pace both ways, with
// the sound off too (the clicks alone would pace it only while each waits for the one before).
constexpr float headShownSeconds = 0.01f;

bool isColour(const Course& c)
{
    return !c.engine.isMonochrome;
}

bool idle(const Course& c)
{
    return c.engine.navCommand == NavCommand::none;
}

bool leftToRight(const PrinterLessonState& s)
{
    return s.headDirection == HeadDirection::leftToRight;
}

void toggleDirection(PrinterLessonState& s)
{
    s.headDirection = leftToRight(s) ? HeadDirection::rightToLeft : HeadDirection::leftToRight;
}

void printAt(Course& c, int column, const std::string& text)
{
    locate(c.machine, printRow, column);
    printText(c.machine, text);
}

void pauseStep(Course& c, const PrinterLessonState& s, float seconds)
{
    if (!s.replaying) pauseFor(c, seconds);
}

void pollStep(Course& c, const PrinterLessonState& s)
{
    if (!s.replaying) pollCommand(c);
}

void feedStep(Course& c, PrinterLessonState& s)
{
    s.lastWasFeed = false;
    const int frame = s.feedPicture == 1 ? holeFeedFrame : plainFeedFrame;
    s.feedPicture = s.feedPicture >= 3 ? 1 : s.feedPicture + 1;
    s.feedCount += 1;
    showFrame(c, s, frame);
}

void headFrame(Course& c, PrinterLessonState& s)
{
    showFrame(c, s, leftToRight(s) ? headLeftFrame : headRightFrame);
}

// The head frame and its pause, each skipped once a command has come.
void headFrameAndPause(Course& c, PrinterLessonState& s)
{
    if (idle(c)) headFrame(c, s);
    if (idle(c)) pauseStep(c, s, 0.2f);
}

void clearFrame(Course& c, PrinterLessonState& s)
{
    showFrame(c, s, leftToRight(s) ? clearLeftFrame : clearRightFrame);
}

// The first 60 characters of a display unit's text, as the text module serves it.
std::string unitLine(Course& c, int unit)
{
    int length = 0;
    if (unit >= 1 && unit <= unitTableRecords) {
        const int16_t* record = &c.tables.unitTable[unitRecordWords * (unit - 1)];
        length = std::max(0, record[2] * record[3]);
    }
    ScreenModules& modules = c.modules;
    modules.words.command = 255;
    modules.words.argument = unit - 1;
    callTextModule(c.machine, modules);
    const auto offset = static_cast<uint32_t>(modules.words.command);
    const auto segment = static_cast<uint32_t>(modules.words.argument);
    modules.words.command = 0;
    std::string line(lineColumns, ' ');
    for (int i = 0; i < lineColumns && i < length; ++i) {
        line[i] = static_cast<char>(peekByte(c.machine, segment, offset + i));
    }
    return line;
}

void emptyHeadPass(Course& c, PrinterLessonState& s)
{
    for (int step = 0; step < 7; ++step) {
        const int x = leftToRight(s) ? 6 + 10 * step : 71 - 10 * step;
        printAt(c, x, headGlyph);
        pauseStep(c, s, 0.13f);
        printAt(c, x, fiveBlanks);
        headClick(c, s);
        pollStep(c, s);
        if (!idle(c)) break;
    }
    toggleDirection(s);
    if (!idle(c)) feedPaper(c, s);
}

void printLeftToRight(Course& c, PrinterLessonState& s, const std::string& line)
{
    s.headColumn = 10;
    for (int group = 0; group < groupCount; ++group) {
        s.lineText += line.substr(group * groupColumns, groupColumns);
        headClick(c, s);
        printAt(c, s.headColumn, headGlyph);
        pauseStep(c, s, headShownSeconds);
        s.headColumn += groupColumns;
        printAt(c, 10, s.lineText);
        pollStep(c, s);
        if (!idle(c)) break;
    }
}

void printRightToLeft(Course& c, PrinterLessonState& s, const std::string& line)
{
    s.headColumn = 65;
    for (int group = groupCount - 1; group >= 0; --group) {
        s.lineText = line.substr(group * groupColumns, groupColumns) + s.lineText;
        headClick(c, s);
        printAt(c, s.headColumn, s.lineText);
        s.headColumn -= groupColumns;
        printAt(c, s.headColumn, headGlyph);
        pauseStep(c, s, headShownSeconds);
        pollStep(c, s);
        if (!idle(c)) {
            // The head stops where it is; the blanks take it off the paper.
            printAt(c, s.headColumn, fiveBlanks);
            break;
        }
    }
    printAt(c, 5, "|    "); // the paper's edge where the head came to rest
}

void printNextLine(Course& c, PrinterLessonState& s)
{
    if (s.lineIndex == 0) {
        emptyHeadPass(c, s);
        s.lineIndex = 1;
        return;
    }
    if (!idle(c) || !s.moreLines) return;
    const int entry =
        s.lineIndex > 10 ? 0 : c.tables.pageTable[10 * (s.lineListPage - 1) + (s.lineIndex - 1)];
    if (entry <= 0) {
        s.moreLines = false;
        s.copyLineCount = s.lineIndex;
        return;
    }
    const std::string line = unitLine(c, entry);
    s.lineIndex += 1;
    s.lineText.clear();
    if (leftToRight(s)) {
        printLeftToRight(c, s, line);
    } else {
        printRightToLeft(c, s, line);
    }
    toggleDirection(s);
    if (!idle(c)) feedPaper(c, s);
}

// A command came while the page printed: the paper goes on two or three lines, so that the
// last line printed clears the head, before the page is left.
void feedOnAfterCommand(Course& c, PrinterLessonState& s)
{
    const NavCommand command = c.engine.navCommand;
    if (command == NavCommand::none || s.feedCount >= fullPage) return;
    if (!s.lastWasFeed) {
        clearFrame(c, s);
        feedPaper(c, s);
        feedStep(c, s);
        feedPaper(c, s);
        feedStep(c, s);
        feedPaper(c, s);
    }
    if (!idle(c) && s.feedCount < fullPage && s.lastWasFeed) {
        feedStep(c, s);
        feedPaper(c, s);
        feedStep(c, s);
        feedPaper(c, s);
    }
    c.engine.navCommand = command;
}

// Printing page `page`, 3 to 9 (earlier ones are replayed quietly for a start on a later one).
void printingPage(Course& c, PrinterLessonState& s, int page)
{
    Machine& m = c.machine;
    s.moreLines = true;
    s.feedCount = 0;
    s.lineIndex = 0;
    s.lineListPage = page + lineListOffset;
    if (!s.paperReady) {
        setColor(m, 7, 0);
        clearScreen(m);
        s.feedPicture = 1;
        if (isColour(c)) setColor(m, 14, 0);
    }
    s.paperReady = true;
    drawPage(c, openingFrame);
    s.feedCount += 1;
    feedPaper(c, s);
    while (idle(c) && s.feedCount < fullPage) {
        feedStep(c, s);
        headFrameAndPause(c, s);
        if (s.feedCount >= fullPage) break;
        if (idle(c)) clearFrame(c, s);
        if (idle(c)) printNextLine(c, s);
        headFrameAndPause(c, s);
        if (idle(c)) clearFrame(c, s);
        if (idle(c)) feedPaper(c, s);
        if (idle(c)) feedStep(c, s);
        if (idle(c) && s.feedCount < fullPage) feedPaper(c, s);
    }
    feedOnAfterCommand(c, s);
    if (idle(c) && s.feedCount == fullPage) headFrameAndPause(c, s);
    if (s.replaying) return;
    // What to do next stands at the head, not on the sheet: the next page's opening frame
    // blanks it before the paper moves, so no instruction climbs into a page it is wrong for.
    if (idle(c) && s.feedCount == fullPage) {
        drawPage(c, page == lastPrintingPage ? copyPageEndFrame : pageEndFrame);
    }
    if (page == lastPrintingPage && idle(c)) copyScreenToPrinter(c, s.copyLineCount);
    waitForCommand(c);
}

void plainPage(Course& c)
{
    Machine& m = c.machine;
    setScreenMode(m, 0);
    setPageColours(c);
    clearScreen(m);
    drawPage(c);
    waitForCommand(c);
}

void printingColours(Course& c)
{
    if (isColour(c)) {
        setColor(c.machine, 14, 0, 0);
    } else {
        setColor(c.machine, 7, 0, 0);
    }
}

// The printer at work: 24 passes of the head with the paper fed between them, then the printed
// sheet comes out.
void printerAtWork(Course& c, PrinterLessonState& s)
{
    Machine& m = c.machine;
    EngineState& e = c.engine;
    setColor(m, 7, 0);
    clearScreen(m);
    setScreenMode(m, 0);
    printingColours(c);
    s.headDirection = HeadDirection::leftToRight;
    drawPage(c, openingFrame);
    s.feedCount += 1;
    feedPaper(c, s);
    for (int frame = firstPassFrame; frame <= plainFeedFrame;) {
        for (int step = 0; step < 8; ++step) {
            const int x = leftToRight(s) ? 1 + 10 * step : 75 - 10 * step;
            drawPage(c, frame);
            printAt(c, x, headGlyph);
            headClick(c, s);
            pauseFor(c, 0.04f);
        }
        drawPage(c, frame);
        frame += 1;
        if (frame <= plainFeedFrame) feedPaper(c, s);
        toggleDirection(s);
    }
    // Each poll of the closing frames takes what the keyboard holds: keep the first command, so
    // that a key pressed while the sheet comes out is not lost by the polls after it.
    NavCommand command = NavCommand::none;
    const auto keepCommand = [&] {
        if (command == NavCommand::none) command = e.navCommand;
    };
    showFrame(c, s, headRightFrame);
    keepCommand();
    for (int step = 1; step <= 12; ++step) {
        drawRequest(c, 1, 16, 11, 28, scrollUnit, 1, 0);
        int frame = leftToRight(s) ? closingFrame : closingFrame + 1;
        if (step == 5 || step == 7 || step == 9) {
            frame = closingFrame + 2 + (step - 5) / 2;
            s.headDirection = HeadDirection::leftToRight;
        }
        showFrame(c, s, frame);
        keepCommand();
        pauseFor(c, 0.2f);
        toggleDirection(s);
    }
    e.navCommand = command;
    s.paperReady = false;
    waitForCommand(c);
}

// A learner who starts at a printing page by --start is shown it as if arriving from the page
// before: the head where page 2 leaves it, and the earlier printing pages replayed quietly.
void prepareStartPage(Course& c, PrinterLessonState& s)
{
    const int page = c.engine.page;
    if (page < 3) return;
    s.headDirection = HeadDirection::leftToRight; // as page 2's closing leaves it
    s.replaying = true;
    for (int earlier = 3; earlier < page; ++earlier) printingPage(c, s, earlier);
    s.replaying = false;
}

} // namespace

void showFrame(Course& c, PrinterLessonState& s, int frame)
{
    if (isColour(c)) disableBlink(c);
    drawPage(c, frame);
    pollStep(c, s);
    headClick(c, s);
}

void headClick(Course& c, PrinterLessonState& s)
{
    if (s.replaying) return;
    readSoundOff(c);
    if (!c.engine.soundOff) tone(c.machine, 37, 0.5);
}

void feedPaper(Course& c, PrinterLessonState& s)
{
    s.lastWasFeed = true;
    // The paper is black: the row fed in is blank on black.
    drawRequest(c, 1, 1, 24, 80, scrollUnit, 1, 0);
}

void disableBlink(Course& c)
{
    if (!isColour(c)) return;
    Machine& m = c.machine;
    outPort(m, 0x3D8, 9); // 80-column text, video on, blinking off
    inPort(m, 0x3DA); // the attribute controller expects an index next
    outPort(m, 0x3C0, 0x30); // mode control register, palette on
    outPort(m, 0x3C1, 0); // blinking off
}

void printerLessonSection(Course& c, PrinterLessonState& s)
{
    Machine& m = c.machine;
    EngineState& e = c.engine;
    selectSectionTexts(c);
    loadSectionTables(c);
    e.sectionDone = false;
    if (e.page == lastPrintingPage) { // back from section 5
        setColor(m, 7, 0);
        clearScreen(m);
    }
    printingColours(c);
    if (c.start.section == 4 && !s.startShown) {
        s.startShown = true;
        prepareStartPage(c, s);
    }
    while (!e.sectionDone) {
        if (e.page == 1) {
            plainPage(c);
        } else if (e.page == 2) {
            printerAtWork(c, s);
        } else {
            printingPage(c, s, e.page);
        }
        applyNavCommand(c);
        e.navCommand = NavCommand::none;
    }
    // The paper's black border is the lesson's own: the next section finds the page colours.
    setPageColours(c);
}

} // namespace zeb
