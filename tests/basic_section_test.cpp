// The BASIC section on the headless host: the simulated DOS prompt, the practice's answers as
// the learner types them, the narrated RUN, the running clock and its break, LLIST on the
// printer, the explanation that the first page key takes away, the flowing text and the keyword
// marquee. Each run keeps its screens and trace as golden files; the checks below name what each
// run must show.
#include <gtest/gtest.h>

#include <string>

#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "golden.h"
#include "host_watch.h"
#include "lessons/basic/basic_section.h"
#include "scripted_course.h"

namespace zeb {
namespace {

Options basicPage(int page, DisplayKind display = DisplayKind::colour80)
{
    return test::pageOptions(7, page, display);
}

// Stands between the machine and its host and looks at every poll: which key the course awaits,
// and how often row 10 of the flowing text changes (one step of stream 1 each time).
struct Watch {
    Host host{};
    std::vector<AwaitedKey> awaited; // each change of the awaited key
    std::string lastRow;
    std::vector<double> rowChanges; // machine seconds of each change of row 10, columns 7 to 21

    void look(Machine& m)
    {
        if (awaited.empty() || awaited.back() != m.awaitedKey) awaited.push_back(m.awaitedKey);
        std::string row;
        for (int column = 7; column <= 21; ++column)
            row += static_cast<char>(cellAt(m, 10, column).character);
        if (row != lastRow) rowChanges.push_back(static_cast<double>(machineNanos(m)) / 1e9);
        lastRow = row;
    }
};

void watchMachine(Course& c, Watch& w)
{
    test::watchHost(c.machine, w);
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(BasicSection, TheDosPromptTakesBasicInSmallLetters)
{
    const HeadlessResult run = test::runAndKeep("basic_prompt", basicPage(5), R"(
wait 0.5
expect 18 7 A>
press Enter
wait 0.2
expect 19 7 A>
type dir
press Enter
wait 0.2
expect 20 7 Bad command or file name
expect 21 7 A>
expect 1 4 ┌─ Bad command or file name
press Enter
press Enter
wait 0.2
expect 23 7 A>
type go
press Enter
wait 0.2
screen
expect 22 7 Bad command or file name
expect 23 7 A>
expect 21 7 A>go
type basic
press Enter
wait 0.5
screen
expect 18 7 Ok
expect 25 1 1LIST
)");
    EXPECT_NE(run.trace.find(" page 7 6\n"), std::string::npos);
}

TEST(BasicSection, OnlyTheFirstWordAtThePromptCounts)
{
    // Other words after the name, the program's full name, and a blank typed after the name.
    for (const char* line : {"BASIC now please", "Vardex", "basic "}) {
        const HeadlessResult run = runHeadlessScript(basicPage(5), std::string("wait 0.5\ntype ") + line + R"(
press Enter
wait 0.5
expect 15 7 VARDEX BASIC Version 1.10
)");
        EXPECT_EQ(run.status, 0) << line << run.errors << run.screens;
        EXPECT_NE(run.trace.find(" page 7 6\n"), std::string::npos) << line << run.trace;
    }
}

TEST(BasicSection, BackFromPageSixRedrawsTheDosPromptAndClearsTheKeys)
{
    const HeadlessResult run = runHeadlessScript(basicPage(6), R"(
wait 0.5
expect 25 1 1LIST
press PgUp
wait 0.5
expect 18 7 A>
expect 15 7 The ZEB Quillon DOS
expect 1 4 ┌─ Start VARDEX BASIC
type basic
press Enter
wait 0.5
expect 25 1 1LIST
)");
    EXPECT_EQ(run.status, 0) << run.errors << run.screens;
}

// A practice page started directly shows the key labels as the learner arriving from the DOS
// prompt sees them: in reverse video, not in the page's blue.
TEST(BasicSection, APracticePageStartedDirectlyShowsTheKeyLabelsAsReachedForwards)
{
    const std::string script = "wait 0.5\nattrs 25\n";
    const HeadlessResult forwards = runHeadlessScript(basicPage(6), script);
    for (int page : {8, 13}) {
        const HeadlessResult direct = runHeadlessScript(basicPage(page), script);
        EXPECT_EQ(direct.status, 0) << direct.errors;
        EXPECT_EQ(direct.screens, forwards.screens) << "page " << page;
    }
    EXPECT_NE(forwards.screens.find("attrs 25 07 70 70 70 70 07"), std::string::npos) << forwards.screens;
}

TEST(BasicSection, RunAndContBeforeAnythingIsLoaded)
{
    const HeadlessResult run = test::runAndKeep("basic_nothing_loaded", basicPage(6), R"(
wait 0.5
type RUN
press Enter
wait 0.2
type CONT
press Enter
wait 0.2
screen
expect 18 7 RUN
expect 19 7 Ok
expect 20 7 CONT
expect 21 7 Can't continue
expect 22 7 Ok
)");
    EXPECT_EQ(count(run.screens, "VARDEX BASIC is ready"), 1u); // no explanation drawn over it
}

TEST(BasicSection, TheNarratedRunGoesOnAfterANextPageKeyInAWait)
{
    const HeadlessResult run = test::runAndKeep("basic_narrated", basicPage(8), R"(
wait 0.5
press F2
wait 1
screen
press PgDn
wait 0.5
screen
wait 7
screen
wait 7
screen
expect 21 7 Ok
expect 20 20 10:00:1
press PgUp
wait 0.5
screen
press PgDn
wait 0.5
)");
    EXPECT_NE(run.screens.find("RUN: the ZEB carries out CLOCK"), std::string::npos);
    EXPECT_NE(run.screens.find("RUN: line 20"), std::string::npos);
    EXPECT_NE(run.screens.find("RUN: line 40, the end"), std::string::npos);
    // The PgDn in the wait only shortened it; PgUp after the end showed page 8 again, and the
    // last PgDn went on to page 9.
    EXPECT_EQ(count(run.trace, " page 7 8\n"), 1u) << run.trace;
    EXPECT_NE(run.trace.find(" page 7 9\n"), std::string::npos);
}

TEST(BasicSection, PgUpInTheNarrationEndsItAtOnce)
{
    const HeadlessResult run = runHeadlessScript(basicPage(9), R"(
wait 0.5
type run
press Enter
wait 3
press PgUp
wait 0.5
expect 1 4 ┌─ Change a line of the program
)");
    EXPECT_EQ(run.status, 0) << run.errors << run.screens;
    EXPECT_EQ(run.trace.find(" page 7 8\n"), std::string::npos) << run.trace;
}

TEST(BasicSection, TheClockRunsUntilCtrlBreak)
{
    const HeadlessResult run = test::runAndKeep("basic_clock_break", basicPage(9), R"(
wait 0.5
type 40 GOTO 20
press Enter
wait 0.2
press PgDn
wait 0.5
press PgDn
wait 0.5
press F2
wait 2
expect 20 20 10:00:0
wait 4
screen
expect 1 4 ┌─ The clock is running
wait 10
expect 20 20 10:00:1
press Ctrl+Break
wait 0.2
screen
expect 21 7 ^C
expect 22 7 Break in 30
expect 1 4 ┌─ Stopped by Ctrl+Break
type RUN
press Enter
wait 5
expect 20 20 10:00:2
press Ctrl+Break
wait 0.2
screen
)");
    EXPECT_EQ(count(run.screens, "\n     │Break in 30"), 2u);
}

// Ctrl+Break in the clock's first seconds, before the explanation of the running clock shows:
// the page has just asked for it, and the clock stops at once.
TEST(BasicSection, AnEarlyCtrlBreakStopsTheClockAtOnce)
{
    const HeadlessResult run = test::runAndKeep("basic_clock_early_break", basicPage(11), R"(
wait 0.5
press F2
wait 1
press Ctrl+Break
wait 0.2
screen
expect 21 7 ^C
expect 22 7 Break in 30
expect 1 4 ┌─ Stopped by Ctrl+Break
wait 5
type LIST
press Enter
wait 0.2
expect 17 7 LIST
expect 22 7 Ok
)");
    EXPECT_EQ(run.screens.find("The clock is running"), std::string::npos) << run.screens;
}

TEST(BasicSection, TheClockShowsTheTimeTheDosPracticeSet)
{
    Options options = test::headlessOptions();
    options.startSection = 6;
    options.startPage = 18;
    std::string script = "until Enter new time: within 10\ntype 11:30\npress Enter\nwait 1\n";
    for (int page = 19; page <= 24 + 4; ++page) script += "press PgDn\nwait 0.5\n"; // to page 5 of 7
    script += "type BASIC\npress Enter\nwait 0.5\n";
    for (int page = 6; page < 11; ++page) script += "press PgDn\nwait 0.5\n";
    script += "press F2\nwait 5\nexpect 20 20 11:30:\nexpect 1 4 ┌─ The clock is running\n";
    const HeadlessResult run = runHeadlessScript(options, script);
    EXPECT_EQ(run.status, 0) << run.errors << run.screens;
    EXPECT_NE(run.trace.find(" page 7 11\n"), std::string::npos) << run.trace;
}

TEST(BasicSection, TheRunningClockAwaitsCtrlBreak)
{
    Watch watch;
    const HeadlessResult run = test::runScriptedCourse(basicPage(11), R"(
wait 0.5
press F2
wait 6
press Ctrl+Break
wait 0.5
expect 22 7 Break in 30
)",
        [&watch](Course& c) { watchMachine(c, watch); });
    EXPECT_EQ(run.status, 0) << run.errors << run.screens;
    EXPECT_EQ(
        watch.awaited, (std::vector<AwaitedKey>{AwaitedKey::none, AwaitedKey::ctrlBreak, AwaitedKey::none}));
}

TEST(BasicSection, TheTextFlowsAStepATick)
{
    Watch watch;
    const HeadlessResult run = test::runScriptedCourse(basicPage(2), R"(
wait 5
)",
        [&watch](Course& c) { watchMachine(c, watch); });
    EXPECT_EQ(run.status, 0) << run.errors;
    // From the first step on, about 18.2 steps a second (one every tick of 0.055 s).
    ASSERT_GT(watch.rowChanges.size(), 10u);
    const double seconds = watch.rowChanges.back() - watch.rowChanges[1];
    const double stepsPerSecond = static_cast<double>(watch.rowChanges.size() - 2) / seconds;
    EXPECT_NEAR(stepsPerSecond, 18.2, 0.5);
}

TEST(BasicSection, APageKeyStopsTheClockBeforeAndAfterItsExplanation)
{
    // Before the explanation: the page goes on, the next page's line follows the typed RUN.
    const HeadlessResult early = test::runAndKeep("basic_clock_early_key", basicPage(11), R"(
wait 0.5
press F2
wait 2
press PgDn
wait 0.5
screen
type SAVE "CLOCK2"
press Enter
wait 0.2
expect 21 7 SAVE "CLOCK2"
)");
    EXPECT_NE(early.trace.find(" page 7 12\n"), std::string::npos);
    // After it: the practice goes on at row 21, below the time.
    const HeadlessResult late = test::runAndKeep("basic_clock_late_key", basicPage(11), R"(
wait 0.5
press F2
wait 6
press PgDn
wait 0.5
screen
expect 1 4 ┌─ SAVE the changed program
type SAVE "CLOCK2"
press Enter
wait 0.2
expect 21 7 SAVE "CLOCK2"
expect 22 7 Ok
)");
    EXPECT_NE(late.trace.find(" page 7 12\n"), std::string::npos);
}

TEST(BasicSection, AnErrorAnswerAtTheBottomScrollsTheWindowThreeTimes)
{
    test::runAndKeep("basic_error_scroll", basicPage(6), R"(
wait 0.5
press Enter
press Enter
press Enter
press Enter
wait 0.2
type LOAD CLOCK
press Enter
wait 0.2
screen
expect 20 7 LOAD CLOCK
expect 21 7 Type mismatch
expect 22 7 Ok
expect 1 4 ┌─ Type mismatch
)");
}

// Esc gives up the line being typed: at the DOS prompt with a backslash and the line below, as
// DOS does; in BASIC by rubbing the line out.
TEST(BasicSection, EscGivesUpTheLineBeingTyped)
{
    const HeadlessResult run = test::runAndKeep("basic_escape", basicPage(5), R"(
wait 0.5
type DIR
press Esc
wait 0.2
expect 18 7 A>DIR\
type BASIC
wait 0.2
expect 19 9 BASIC
press Enter
wait 0.5
type LOAD "UFOS"
press Esc
wait 0.2
screen
type LOAD "CLOCK"
press Enter
wait 0.2
expect 19 7 LOAD "CLOCK"
expect 20 7 Ok
expect 1 4 ┌─ Loaded
)");
    EXPECT_EQ(run.screens.find("UFOS"), std::string::npos) << run.screens; // rubbed out at once
    EXPECT_NE(run.trace.find(" page 7 6\n"), std::string::npos);
}

TEST(BasicSection, TheFirstPageKeyAfterAnExplanationShowsThePageAgain)
{
    const HeadlessResult run = test::runAndKeep("basic_explanation_away", basicPage(6), R"(
wait 0.5
type LOAD "UFOS"
press Enter
wait 0.2
expect 1 4 ┌─ File not found
press PgDn
wait 0.5
expect 1 4 ┌─ VARDEX BASIC is ready
expect 15 7 VARDEX BASIC Version 1.10
expect 19 7 LOAD "UFOS"
expect 20 7 File not found
type LOAD "CLOCK"
press Enter
wait 0.2
expect 1 4 ┌─ Loaded
press PgDn
wait 0.5
expect 1 4 ┌─ LIST: look at the program
type GOTO 20
press Enter
wait 0.2
expect 1 4 ┌─ Not a command here
press PgUp
wait 0.5
expect 1 4 ┌─ LIST: look at the program
press PgUp
wait 0.5
screen
)");
    // After "File not found" and "GOTO 20" the first page key showed the page again; after
    // LOAD's "Ok" the page key went on at once.
    EXPECT_EQ(count(run.trace, " page 7 7\n"), 1u) << run.trace;
    EXPECT_EQ(count(run.trace, " page 7 6\n"), 2u) << run.trace;
    EXPECT_EQ(run.trace.find(" page 7 5\n"), std::string::npos) << run.trace;
}

// A right try after a wrong one: the explanation of the wrong one gives way to the page's
// instruction, and the first PgDn goes on. On page 6 a page key that takes an explanation away
// leaves the window and the loaded program as they were.
TEST(BasicSection, TheRightTryAfterAWrongOneTakesTheExplanationAway)
{
    const HeadlessResult run = test::runAndKeep("basic_right_after_wrong", basicPage(9), R"(
wait 0.5
type 40 GOTO 30
press Enter
wait 0.2
expect 1 4 ┌─ Only 40 GOTO 20
type 40 GOTO 20
press Enter
wait 0.2
screen
expect 1 4 ┌─ Change a line of the program
expect 22 7 Ok
press PgDn
wait 0.5
expect 1 4 ┌─ LIST the changed program
)");
    EXPECT_EQ(count(run.trace, " page 7 9\n"), 1u) << run.trace;
    EXPECT_NE(run.trace.find(" page 7 10\n"), std::string::npos) << run.trace;

    const HeadlessResult six = test::runAndKeep("basic_page_six_kept", basicPage(6), R"(
wait 0.5
type LOAD "CLOCK"
press Enter
wait 0.2
type GOTO 20
press Enter
wait 0.2
expect 1 4 ┌─ Not a command here
press PgDn
wait 0.5
expect 1 4 ┌─ VARDEX BASIC is ready
expect 19 7 LOAD "CLOCK"
expect 21 7 GOTO 20
press PgDn
wait 0.5
type LIST
press Enter
wait 0.5
screen
)");
    EXPECT_TRUE(six.screens.find("40 END") != std::string::npos) << six.screens; // still loaded
}

TEST(BasicSection, LlistPrintsTheProgramOrAnswersWithThePrintersError)
{
    const std::string path = test::privateTempPath("basic-llist.txt");
    Options options = basicPage(13);
    options.printer = "file:" + path;
    const HeadlessResult printed = test::runAndKeep("basic_llist", options, R"(
wait 0.5
type LLIST
press Enter
wait 0.5
expect 20 7 LLIST
expect 21 7 Ok
)");
    EXPECT_EQ(test::readFile(path), "10 CLS\r\n20 LOCATE 6,14\r\n30 PRINT TIME$\r\n40 GOTO 20\r\n");
    std::remove(path.c_str());

    // No printer: the interpreter's message for it, then Ok, and the learner types on.
    const HeadlessResult off = test::runAndKeep("basic_llist_printer_off", basicPage(13), R"(
wait 0.5
type LLIST
press Enter
wait 0.5
expect 21 7 Device Unavailable
expect 22 7 Ok
type LIST
press Enter
wait 0.5
screen
expect 15 7 Device Unavailable
expect 16 7 Ok
expect 17 7 LIST
expect 18 7 10 CLS
expect 22 7 Ok
)");
    EXPECT_EQ(off.trace.find(" print "), std::string::npos);

    struct Fault {
        const char* printer;
        const char* message;
    };
    for (const Fault& fault : {Fault{"fault:timeout", "Device Timeout"}, Fault{"fault:paper", "Out of paper"},
             Fault{"fault:fault", "Device Fault"}, Fault{"fault:unavailable", "Device Unavailable"}}) {
        Options faulty = basicPage(13);
        faulty.printer = fault.printer;
        const HeadlessResult run = runHeadlessScript(faulty,
            std::string("wait 0.5\ntype LLIST\npress Enter\nwait 0.5\nexpect 21 7 ") + fault.message +
                "\nexpect 22 7 Ok\n");
        EXPECT_EQ(run.status, 0) << fault.printer << run.errors << run.screens;
    }
}

TEST(BasicSection, TheFlowingTextOnPagesTwoAndThree)
{
    const HeadlessResult run = test::runAndKeep("basic_flowing_text", basicPage(2), R"(
wait 0.01
screen
attrs 10
wait 1.3
screen
wait 1
screen
press PgDn
wait 3
screen
press PgUp
wait 1
screen
)");
    // About 18 steps a second, one a tick: the first screen shows step 1, N entering at (6, 7).
    EXPECT_NE(run.screens.find("\n     │N│"), std::string::npos);
}

TEST(BasicSection, MonochromePagesUseOnlyMonochromeColours)
{
    test::runAndKeep("basic_mono", basicPage(2, DisplayKind::monochrome80), R"(
wait 2
screen
attrs 2
attrs 10
attrs 12
press PgDn
press PgDn
press PgDn
wait 0.5
type basic
press Enter
wait 0.5
screen
attrs 1
attrs 15
attrs 25
type LOAD CLOCK
press Enter
wait 0.2
attrs 1
)");
}

TEST(BasicSection, TheMarqueeStopsAndBlanksItsRow)
{
    std::string rowAfter;
    NavCommand command = NavCommand::none;
    const HeadlessResult run = test::runScriptedCourse(basicPage(14), R"(
until LIST LOAD within 15
press PgDn
wait 1
)",
        [&rowAfter, &command](Course& c) {
            c.sectionHandlers[7] = [&rowAfter, &command](Course& course) {
                selectSectionTexts(course);
                loadSectionTables(course);
                drawPage(course);
                keywordMarquee(course);
                command = course.engine.navCommand;
                for (int column = 1; column <= 80; ++column)
                    rowAfter += static_cast<char>(cellAt(course.machine, 2, column).character);
                course.engine.navCommand = NavCommand::none;
                for (;;) waitForCommand(course);
            };
        });
    EXPECT_EQ(run.status, 0) << run.errors << run.screens;
    EXPECT_EQ(command, NavCommand::nextPage);
    EXPECT_EQ(rowAfter, std::string(80, ' '));
}

TEST(BasicSection, PageThirteenFromFourteenStartsOnAnEmptyWindow)
{
    const HeadlessResult run = runHeadlessScript(basicPage(14), R"(
wait 1
press PgUp
wait 0.5
expect 1 4 ┌─ LLIST and CONT
expect 13 1 "                                                                                "
expect 25 1 1LIST
type LIST
press Enter
wait 0.2
expect 15 7 LIST
expect 16 7 10 CLS
)");
    EXPECT_EQ(run.status, 0) << run.errors << run.screens;
}

} // namespace
} // namespace zeb
