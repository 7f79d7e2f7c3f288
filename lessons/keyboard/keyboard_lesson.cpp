// The typing lesson's section handler, its pages and the practice loop. Each pass of the loop
// does at most one thing of each kind: one script character, one key, one tune phrase, one
// animation frame; so the computer's typing, the learner's keys and the background activities
// share the loop without holding each other up. Nothing here spins: every wait is on the clock,
// and a pass with nothing to do lets the host sleep.
#include "keyboard_lesson.h"

#include <algorithm>

#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "lesson_animation.h"
#include "lesson_music.h"
#include "line_functions.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ports.h"
#include "platform/resident.h"
#include "platform/speaker.h"
#include "typing_area.h"

namespace zeb {

namespace {

constexpr int openingUnit = 1;
constexpr int practiceBaseUnit = 2;
constexpr int caseOffUnit = 10;
constexpr int keypadOffUnit = 11;
constexpr int scrollOffUnit = 12;
constexpr int caseOnUnit = 44;
constexpr int keypadOnUnit = 45;
constexpr int scrollOnUnit = 46;
constexpr int printerTroubleRow = 2; // over the typing area's frame, columns 6 to 74
constexpr int printerTroubleColumn = 6;
constexpr int printerTroubleWidth = 69;
constexpr int indicatorRow = 20;
constexpr int legendRow = 21; // rows 21 to 25: the function keys, from page 17 on
constexpr int lastPage = 32;
constexpr uint8_t scriptNewLineCode = 1;
constexpr uint8_t scriptEndCode = 2;
constexpr int shiftHeldBit = 0x80; // of the resident module's key-state byte

void silence(Course& c)
{
    tone(c.machine, 37, 0);
}

int pageBackground(const Course& c)
{
    return c.engine.isMonochrome ? 0 : 1;
}

void lookUpScript(Course& c, KeyboardLessonState& k, int script)
{
    TextModuleWords& words = c.modules.words;
    words.command = 255;
    words.argument = script;
    callTextModule(c.machine, c.modules);
    k.scriptOffset = static_cast<uint16_t>(words.command);
    k.scriptSegment = static_cast<uint16_t>(words.argument);
    words.command = 0;
}

void openingPage(Course& c)
{
    clearScreen(c.machine);
    showUnit(c, openingUnit);
    locate(c.machine, 1, 1, 0);
    setKeyboardMode(c, KeyboardMode::navigation);
    waitForCommand(c);
}

// The practice screen as a learner arriving at this page forwards would find it (a run started
// on a page of the section). Leaves lastShownPage as that learner's, so the page's handler adds
// its own layer.
void arriveForwards(Course& c, KeyboardLessonState& k)
{
    const int page = c.engine.page;
    k.lastShownPage = page - 1;
    if (page == 2) return; // the page's handler draws it all, as from page 1
    clearScreen(c.machine);
    showUnit(c, practiceBaseUnit);
    drawPage(c, 2);
    if (page > 4) drawPage(c, 4);
    if (page > 17) {
        drawPage(c, 17);
        k.music.tuneCounter = 7;
        k.music.phraseOfTuneA = 1;
        k.music.phraseOfTuneB = 1;
    }
}

void demonstrationPage(Course& c, KeyboardLessonState& k)
{
    const int page = c.engine.page;
    drawRequest(c, indicatorRow, 1, 1, 80, blankUnit, 7, pageBackground(c));
    if (k.lastShownPage == 1) {
        clearScreen(c.machine);
        showUnit(c, practiceBaseUnit);
        drawPage(c, 2);
        k.animation.animationOn = true;
        k.music.musicOn = false;
    } else {
        k.animation.animationOn = false;
    }
    k.pageGroup = 1;
    lookUpScript(c, k, pageScript(page));
    practiceLoop(c, k);
}

void keyPage(Course& c, KeyboardLessonState& k)
{
    const int page = c.engine.page;
    if (k.lastShownPage == 17) {
        drawRequest(c, legendRow, 1, 5, 80, blankUnit, 7, pageBackground(c));
        silence(c);
        k.music.musicOn = false;
        k.animation.animationOn = false;
        k.animation.animationInterval = 0;
    }
    if (k.lastShownPage == 3) drawPage(c, 4);
    // The practice begins: keys pressed on the pages before, which do not read them (their
    // texts say so), are not kept for it.
    if (page == 4 && k.lastShownPage <= 3) flushKeys(c.machine);
    k.pageGroup = 2;
    lookUpScript(c, k, pageScript(page));
    practiceLoop(c, k);
}

void functionKeyPage(Course& c, KeyboardLessonState& k)
{
    EngineState& e = c.engine;
    MusicState& music = k.music;
    if (k.lastShownPage == 16) {
        music.tuneCounter = 7;
        music.phraseOfTuneA = 1;
        music.phraseOfTuneB = 1;
        drawPage(c, 17);
    } else if (music.musicOn) {
        // A page change starts the next tune.
        music.tuneCounter += 1;
        music.phraseOfTuneA = 1;
        music.phraseOfTuneB = 1;
    }
    if (k.lastShownPage == 0) {
        // Entered backwards, from the next section: the whole practice screen, on the last page.
        clearScreen(c.machine);
        showUnit(c, practiceBaseUnit);
        drawPage(c, 2);
        drawPage(c, 4);
        drawPage(c, 17);
        e.page = lastPage;
    }
    if (e.page == lastPage && k.lastShownPage == lastPage - 1) {
        k.music.musicOn = false;
        k.animation.animationOn = false;
    }
    k.pageGroup = 3;
    lookUpScript(c, k, pageScript(e.page));
    practiceLoop(c, k);
}

namespace {

// Row 2, between the heading and the typing area: a line of its own that the printer did not
// answer, in reverse video; "" takes it away.
void showPrinterTrouble(Course& c, KeyboardLessonState& k, std::string_view text)
{
    if (text.empty() && !k.printerTroubleShown) return;
    k.printerTroubleShown = !text.empty();
    std::string line(static_cast<size_t>(printerTroubleWidth - static_cast<int>(text.size())) / 2, ' ');
    line += text;
    line.resize(printerTroubleWidth, ' ');
    if (text.empty()) {
        writeLineAside(c, printerTroubleRow, printerTroubleColumn, line, 7, c.engine.isMonochrome ? 0 : 1);
    } else {
        writeLineAside(c, printerTroubleRow, printerTroubleColumn, line, 0, 7);
    }
}

// F5: the text to the printer; a printer that does not answer is said on the screen, at once or,
// for the print queue, when it tells.
void printTypedText(Course& c, KeyboardLessonState& k)
{
    showPrinterTrouble(c, k, "");
    int error = printTypingText(c, k.typing);
    if (error == 0) error = watchLatestPrintout(c.machine, k.printout);
    if (error != 0) showPrinterTrouble(c, k, printerTroubleText(error));
}

} // namespace

void functionKey(Course& c, KeyboardLessonState& k, int key)
{
    TypingState& t = k.typing;
    switch (key) {
    case 1: splitLine(c, t); break;
    case 2: joinNextLine(c, t); break;
    case 3: cutLine(c, t); break;
    case 4: pasteLine(c, t); break;
    case 5: printTypedText(c, k); break;
    case 6: toggleMusic(c, k.music); break;
    case 7: toggleAnimation(c, k.animation); break;
    case 8: k.autoTypeOn = !k.autoTypeOn; break;
    default: break; // F9 and F10
    }
}

} // namespace

int pageScript(int page)
{
    if (page <= 3) return page + 4;
    if (page == 4) return 8;
    if (page <= 16) return page + 7;
    return page + 9;
}

void keyboardLesson(Course& c, KeyboardLessonState& k)
{
    Machine& m = c.machine;
    EngineState& e = c.engine;
    selectSectionTexts(c);
    loadSectionTables(c);
    flushKeys(m);
    if (!e.isMonochrome) {
        // Blinking on: reset the attribute controller's flip-flop, then its mode register.
        clearScreen(m);
        (void)inPort(m, 0x3DA);
        outPort(m, 0x3C0, 0x30);
        outPort(m, 0x3C1, 0x08);
    }
    setScreenMode(m, 0, 1, 0, 0);
    setColor(m, 7, pageBackground(c));
    k.lastShownPage = 0;
    resetAnimation(c, k.animation);
    resetMusic(c, k.music);
    k.autoTypeOn = false;
    for (int key = 1; key <= 10; ++key) setFunctionKey(m, key, "");
    k.paceMark = clockSeconds(m);
    if (e.lastDirection > 0 && e.page > 1) arriveForwards(c, k);
    e.sectionDone = false;
    while (!e.sectionDone) {
        k.typing.editLine = 1;
        runKeyboardPage(c, k);
        k.lastShownPage = e.page;
        if (e.isMonochrome) {
            setColor(m, 7, 0);
            locate(m, 1, 1, 0, 12, 13);
        } else {
            setColor(m, 7, 1);
            locate(m, 1, 1, 0, 6, 7);
        }
        applyNavCommand(c);
        e.navCommand = NavCommand::none;
    }
    setKeyboardMode(c, KeyboardMode::navigation);
    // The music played in the background; the sounds of the other sections wait their turn.
    playMusic(m, "MF");
    flushKeys(m);
}

void runKeyboardPage(Course& c, KeyboardLessonState& k)
{
    const int page = c.engine.page;
    if (page <= 1) {
        openingPage(c);
    } else if (page <= 3) {
        demonstrationPage(c, k);
    } else if (page <= 16) {
        keyPage(c, k);
    } else {
        functionKeyPage(c, k);
    }
}

void practiceLoop(Course& c, KeyboardLessonState& k)
{
    Machine& m = c.machine;
    EngineState& e = c.engine;
    TypingState& t = k.typing;
    // Caps Lock and Num Lock may have been switched on before the lesson (the keyboard's lights
    // show them, and the letters come out in capitals): their indicators start from what they
    // are. Scroll Lock starts off on every page, the keyboard's with it: left on, it would
    // scroll the page's own text out of sight as the computer types it.
    switchLockOff(m, scrollLockBit);
    showPrinterTrouble(c, k, ""); // a printout of the page before is no business of this one
    t.scrollLockMode = false;
    const uint8_t locks = m.bios.shiftFlags;
    t.insertMode = false;
    k.capsOn = (locks & capsLockBit) != 0;
    k.autoTypeOn = false;
    k.numOn = (locks & numLockBit) != 0;
    k.autoScriptLoaded = false;
    k.shiftHeld = false;
    k.shiftSeen = false;
    setColor(m, 7, 0);
    if (e.page > 3) {
        drawCaseAndKeypadIndicators(c, k);
        drawScrollLockIndicator(c, k);
    }
    k.demoActive = true;
    k.pageInitPending = true;
    k.paceHalf = 0;
    setKeyboardMode(c, KeyboardMode::navigation);
    while (e.navCommand == NavCommand::none) {
        if (!k.demoActive && k.autoTypeOn && !k.autoScriptLoaded) {
            lookUpScript(c, k, autoTypeScript);
            k.autoScriptLoaded = true;
        }
        if (k.demoActive || k.autoTypeOn) {
            paceStep(c, k);
            playStep(c, k);
        }
        if (!k.demoActive && k.pageGroup != 1) dispatchKey(c, k, readKey(m));
        if (residentByte(c, keyStateByte) < shiftHeldBit) k.shiftHeld = false;
        if (k.shiftHeld != k.shiftSeen) {
            k.shiftSeen = k.shiftHeld;
            if (k.pageGroup != 1) drawCaseAndKeypadIndicators(c, k);
        }
        if (const int error = watchedPrintoutFailure(m, k.printout); error != 0) {
            showPrinterTrouble(c, k, printerTroubleText(error));
        }
        if (k.music.musicOn && !e.soundOff) musicStep(c, k.music);
        if (k.pageGroup != 2) animationStep(c, k.animation);
        takeCommand(c);
        if (e.navCommand != NavCommand::none) silence(c);
    }
    feedbackOfCommand(c);
}

void paceStep(Course& c, KeyboardLessonState& k)
{
    k.paceHalf = 1 - k.paceHalf;
    if (k.paceHalf == 0) return;
    k.restPhase = 1 - k.restPhase;
    if (k.restPhase == 0 && !c.engine.soundOff && !k.music.musicOn) tone(c.machine, restFrequency, 1);
    for (;;) {
        const float now = clockSeconds(c.machine);
        // At least a thousandth: the next tick. A clock stepped back (midnight) ends the wait.
        if (now - k.paceMark >= 0.001f || now < k.paceMark) break;
    }
    k.paceMark = clockSeconds(c.machine);
}

void playStep(Course& c, KeyboardLessonState& k)
{
    Machine& m = c.machine;
    TypingState& t = k.typing;
    if (k.pageInitPending) {
        k.pageInitPending = false;
        blankTypingArea(c);
        clearTypingText(t);
        t.editLine = 1;
        t.editRow = windowTop;
        t.editColumn = windowLeft;
        t.lastTextLine = 1;
        locate(m, windowTop, windowLeft, 1);
        k.restPhase = 0;
    }
    const uint8_t byte = peekByte(m, k.scriptSegment, k.scriptOffset);
    if (byte == scriptEndCode) {
        k.autoScriptLoaded = false;
        if (k.demoActive && c.engine.page > 3) setKeyboardMode(c, KeyboardMode::typingWithShifts);
        k.demoActive = false;
        // The page's script ends on its last line; the computer's own text (F8) may end above
        // lines the learner typed further down, and those stay part of the text.
        t.lastTextLine = std::max(t.lastTextLine, t.editLine);
        return;
    }
    if (byte == scriptNewLineCode) {
        scriptNewLine(c, k);
    } else {
        textChar(t, t.editLine, t.editColumn - 7) = static_cast<char>(byte);
        moveCursor(c, t);
        printText(m, std::string(1, static_cast<char>(byte)));
        t.editColumn = cursorColumn(m);
        if (t.editColumn == windowRight + 1) scriptWrap(c, k, static_cast<char>(byte));
    }
    k.scriptOffset = static_cast<uint16_t>(k.scriptOffset + 1);
    if (t.lastTextLine < t.editLine) t.lastTextLine = t.editLine;
    if (byte == scriptNewLineCode && !c.engine.soundOff && !k.music.musicOn) tone(m, 100, 0.4);
}

void scriptNewLine(Course& c, KeyboardLessonState& k)
{
    TypingState& t = k.typing;
    readSoundOff(c);
    t.editColumn = windowLeft;
    if (k.autoTypeOn && t.editLine == textLineCount) {
        // The computer's text starts again from the top, on a blank area.
        clearTypingText(t);
        blankTypingArea(c);
        t.editLine = 1;
        t.editRow = windowTop;
        t.lastTextLine = 1;
        moveCursor(c, t);
    }
    lineDown(c, t);
}

void scriptWrap(Course& c, KeyboardLessonState& k, char typed)
{
    if (typed == ' ') {
        scriptNewLine(c, k);
        return;
    }
    wrapWord(c, k.typing, [&] { scriptNewLine(c, k); });
    showCursor(c, k.typing);
}

void dispatchKey(Course& c, KeyboardLessonState& k, const std::string& key)
{
    if (key.empty()) return;
    if (key.size() == 2 && key[0] == '\0') {
        const int code = static_cast<uint8_t>(key[1]);
        switch (code) {
        case escScan: soundNotice(c, k.music); return;
        case leftShiftScan:
        case rightShiftScan: k.shiftHeld = true; return;
        case capsLockScan:
            k.capsOn = !k.capsOn;
            drawCaseAndKeypadIndicators(c, k);
            return;
        case numLockScan:
            k.numOn = !k.numOn;
            drawCaseAndKeypadIndicators(c, k);
            return;
        case scrollLockScan:
            k.typing.scrollLockMode = !k.typing.scrollLockMode;
            drawScrollLockIndicator(c, k);
            return;
        default: break;
        }
        if (code >= f1Scan && code <= f10Scan) {
            if (k.pageGroup != 3) return;
            setKeyboardMode(c, KeyboardMode::navigation);
            functionKey(c, k, code - f1Scan + 1);
            setKeyboardMode(c, KeyboardMode::typingWithShifts);
            return;
        }
    }
    typingAreaKey(c, k.typing, key);
}

void drawCaseAndKeypadIndicators(Course& c, const KeyboardLessonState& k)
{
    showUnit(c, k.capsOn != k.shiftHeld ? caseOnUnit : caseOffUnit);
    showUnit(c, k.numOn != k.shiftHeld ? keypadOnUnit : keypadOffUnit);
}

void drawScrollLockIndicator(Course& c, const KeyboardLessonState& k)
{
    showUnit(c, k.typing.scrollLockMode ? scrollOnUnit : scrollOffUnit);
}

} // namespace zeb
