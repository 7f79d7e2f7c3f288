// The DOS section on the headless host: DIR, COPY, DISKCOPY, FORMAT, DATE and TIME as the learner
// types them on the practice pages, the restart keys, the error explanation that the first page
// key takes away, and the return onto the last page. Each run keeps its screens and trace as
// golden files; the checks below name what each run must show.
#include <gtest/gtest.h>

#include <string>

#include "engine/pages.h"
#include "golden.h"
#include "lessons/dos/dos_section.h"
#include "lessons/dos/dos_state.h"
#include "scripted_course.h"

namespace zeb {
namespace {

Options dosPage(int page, DisplayKind display = DisplayKind::colour80)
{
    return test::pageOptions(6, page, display);
}

bool shows(const HeadlessResult& run, const std::string& text)
{
    return run.screens.find(text) != std::string::npos;
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The screen line below the first one that shows `text`.
std::string lineAfter(const std::string& screens, const std::string& text)
{
    const size_t at = screens.find(text);
    if (at == std::string::npos) return "";
    const size_t start = screens.find('\n', at) + 1;
    return screens.substr(start, screens.find('\n', start) - start);
}

// The restart dialogue with the date and time kept, up to the first prompt.
const char* const throughRestart = R"(
until Enter new date:
press Enter
until Enter new time:
press Enter
until A>
)";

TEST(DosSection, DirListsTheDrivesAndThePatterns)
{
    const HeadlessResult run = test::runAndKeep("dos_dir", dosPage(17), std::string(throughRestart) + R"(
type dir
press Enter
wait 0.5
screen
type DIR B:
press Enter
wait 0.5
screen
type DIR C:
press Enter
wait 0.5
screen
type dir ufos
press Enter
wait 0.5
screen
type DIR UFOS.*
press Enter
wait 0.5
screen
type DIR ????????.???
press Enter
wait 0.5
screen
)");
    EXPECT_TRUE(shows(run, "Volume in drive A is ZEB"));
    EXPECT_TRUE(shows(run, "Directory of A:\\"));
    EXPECT_TRUE(shows(run, "       3  File(s)  4412  bytes free"));
    EXPECT_TRUE(shows(run, "Volume in drive B has no label"));
    EXPECT_TRUE(shows(run, "▐ Invalid drive specification"));
    EXPECT_TRUE(shows(run, "       2  File(s)  4412  bytes free"));
    EXPECT_EQ(count(run.screens, "▐ File not found"), 3u + 2u); // B: and UFOS, on later screens too
    EXPECT_TRUE(shows(run, "The list of files"));
    EXPECT_TRUE(shows(run, "─ Invalid drive specification ─"));
}

TEST(DosSection, CopyFriendsToDriveB)
{
    const HeadlessResult run = test::runAndKeep("dos_copy_friends", dosPage(21), R"(
wait 0.5
screen
type COPY FRIENDS B:
press Enter
wait 2
screen
wait 3
screen
expect 2 23 1 File(s) copied
expect 15 54 FRIENDS     ☻☺☻☺☻☺
expect 14 32 Copying is done.
expect 18 33 COPY *.* B:
expect 20 33 COPY UFOS.1 B:MOON
type DIR B:
press Enter
wait 0.5
screen
)");
    // The arrow, during the copy; then, in its place, the steps the page's instruction gave.
    EXPECT_TRUE(shows(run, "from A:"));
    EXPECT_TRUE(shows(run, "       1  File(s)  8360  bytes free"));
    // DIR B: is one of the page's steps: the steps stay under its list.
    EXPECT_FALSE(shows(run, "The list of files"));
    EXPECT_EQ(count(run.screens, "Copying files: COPY"), 2u); // before the copy and after DIR B:
    EXPECT_EQ(count(run.trace, " tone 37 1\n"), 12u); // one pass of twelve steps
}

TEST(DosSection, CopyIntoItsOwnDriveStopsAfterThree)
{
    const HeadlessResult run = test::runAndKeep("dos_copy_onto_itself", dosPage(21), R"(
wait 0.5
type COPY *.* A:*.X
press Enter
until File cannot be copied onto itself within 40
wait 0.5
screen
type DIR A:
press Enter
wait 0.5
screen
)");
    EXPECT_TRUE(shows(run, "          3 File(s) copied"));
    EXPECT_TRUE(shows(run, "FRIENDS  X  1880 12-31-79 12:06p"));
    EXPECT_TRUE(shows(run, "UFOS     X  1974 12-25-79 12:00a"));
    EXPECT_TRUE(shows(run, "       5  File(s)  558  bytes free"));
    EXPECT_EQ(count(run.trace, " tone 37 1\n"), 3u * 24u); // out and back for each file
}

TEST(DosSection, CopiesUntilTheDisketteIsFull)
{
    const HeadlessResult run = test::runAndKeep("dos_copy_full", dosPage(21), R"(
wait 0.5
type COPY *.* B:
press Enter
until 3 File(s) copied within 30
wait 0.5
type COPY FRIENDS B:F1
press Enter
until 1 File(s) copied within 30
wait 0.5
type COPY *.* B:*.C
press Enter
until Insufficient disk space within 30
wait 0.5
screen
)");
    // FRIENDS.C still fitted; the count line follows the message.
    EXPECT_NE(lineAfter(run.screens, "▐ Insufficient disk space").find("           1 File(s) copied"),
        std::string::npos);
    EXPECT_TRUE(shows(run, "─ Insufficient disk space ─"));
}

TEST(DosSection, FormatDriveBTwiceThenNo)
{
    const HeadlessResult run = test::runAndKeep("dos_format", dosPage(23), R"(
wait 0.5
type FORMAT B:
press Enter
until strike any key within 5
screen
press Space
wait 4
screen
until Format another within 10
screen
press y
wait 1
press Space
wait 9
screen
press n
wait 0.5
screen
type DIR B:
press Enter
wait 0.5
screen
)");
    EXPECT_TRUE(shows(run, "(no files on it)"));
    EXPECT_TRUE(shows(run, "▐ Formatting ... Formatting complete")); // in the column of the other lines
    EXPECT_TRUE(shows(run, " 10240 bytes available on diskette"));
    EXPECT_TRUE(shows(run, "Format another (Y/N)? y"));
    EXPECT_TRUE(shows(run, "Format another (Y/N)? n"));
    EXPECT_TRUE(shows(run, "The diskette is formatted"));
    EXPECT_EQ(count(run.trace, " tone 37 1\n"), 2u * 3u * 23u); // two passes of three sweeps
    // DIR B: then answers "File not found", as the page said: no mistake, and its steps stay.
    EXPECT_FALSE(shows(run, "─ File not found ─"));
    EXPECT_TRUE(shows(run, "Preparing a new diskette: FORMAT"));
}

TEST(DosSection, FormatRefusesOtherDrivesAndTakesAPageKeyForTheKey)
{
    const HeadlessResult run = runHeadlessScript(dosPage(23), R"(
wait 0.5
type FORMAT
press Enter
wait 0.5
screen
press PgDn
wait 0.5
type format b
press Enter
wait 0.5
screen
press PgDn
wait 0.5
type format b:
press Enter
wait 0.5
press PgDn
wait 10
screen
)");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(shows(run, "Drive A is not formatted here"));
    EXPECT_TRUE(shows(run, "▐ Invalid drive specification"));
    // The page key at "strike any key" lets the formatting run to its end; the question then
    // returns at once and the page key takes the learner on, without the closing explanation.
    EXPECT_EQ(count(run.trace, " tone 37 1\n"), 3u * 23u);
    EXPECT_NE(run.trace.find(" page 6 24\n"), std::string::npos);
    EXPECT_FALSE(shows(run, "The diskette is formatted"));
    EXPECT_TRUE(shows(run, "Format another (Y/N)?"));
}

TEST(DosSection, DiskcopyReplacesWhatDriveBHeld)
{
    const HeadlessResult run = test::runAndKeep("dos_diskcopy", dosPage(22), R"(
wait 0.5
type COPY FRIENDS B:X
press Enter
until 1 File(s) copied within 10
wait 0.5
type DISKCOPY A: B:
press Enter
until Strike any key within 5
screen
press Space
wait 3
screen
until Copy another within 30
screen
press n
wait 0.5
screen
type DIR B:
press Enter
wait 0.5
screen
)");
    EXPECT_TRUE(shows(run, "Copying 9 sectors per track, 1 side(s)"));
    EXPECT_TRUE(shows(run, "Copy complete"));
    EXPECT_TRUE(shows(run, "DISKCOPY has finished"));
    EXPECT_TRUE(shows(run, "       3  File(s)  4412  bytes free"));
    // DIR B: is one of the page's steps: they stay under the list.
    EXPECT_FALSE(shows(run, "The list of files"));
    EXPECT_TRUE(shows(run, "Copying a whole diskette: DISKCOPY"));
}

TEST(DosSection, DateRefusedThenAcceptedSetsTheMachinesCalendar)
{
    const HeadlessResult run = test::runAndKeep("dos_date", dosPage(17), R"(
until Enter new date:
type 13-45-85
press Enter
wait 0.5
screen
type 2-29-1984
press Enter
until Enter new time:
press Enter
until A>
type DATE
press Enter
wait 0.5
screen
press Enter
wait 0.5
screen
)");
    EXPECT_TRUE(shows(run, "Invalid date"));
    EXPECT_TRUE(shows(run, "─ Invalid date ─"));
    EXPECT_TRUE(shows(run, "Current date is 02-29-1984")); // the machine's calendar moved
    EXPECT_NE(run.trace.find(" date 02-29-1984\n"), std::string::npos);
    EXPECT_NE(run.trace.find(" page 6 20\n"), std::string::npos); // DATE moved on by itself
}

TEST(DosSection, TimeOnAPracticePagePutsTheDiskettesBack)
{
    const HeadlessResult run = test::runAndKeep("dos_time", dosPage(21), R"(
wait 0.5
type COPY FRIENDS B:
press Enter
until 1 File(s) copied within 10
wait 0.5
type time
press Enter
wait 0.5
type 25:00
press Enter
wait 0.5
screen
type 14:05
press Enter
wait 0.5
screen
type DIR B:
press Enter
wait 0.5
screen
)");
    EXPECT_TRUE(shows(run, "Invalid time"));
    EXPECT_TRUE(shows(run, "─ Invalid time ─"));
    EXPECT_NE(run.trace.find(" time 14:05:00\n"), std::string::npos);
    EXPECT_NE(run.trace.find(" page 6 22\n"), std::string::npos);
    EXPECT_TRUE(shows(run, "DISKCOPY A: B:")); // page 22's instruction
    EXPECT_TRUE(shows(run, "─ File not found ─")); // B is empty again
}

TEST(DosSection, CtrlAltDelRestartsDelAloneDoesNot)
{
    const HeadlessResult run = test::runAndKeep("dos_restart", dosPage(16), R"(
wait 0.5
screen
press Del
press Ctrl+Del
press Alt+Del
wait 0.5
press Ctrl+Alt+Del
wait 0.5
screen
)");
    EXPECT_NE(run.trace.find(" page 6 17\n"), std::string::npos);
    EXPECT_EQ(run.trace.find(" tone 75 1\n"), std::string::npos); // no next-page click
    EXPECT_TRUE(shows(run, "Enter new date:"));
}

TEST(DosSection, TheFirstPageKeyTakesAnErrorAway)
{
    const HeadlessResult run = test::runAndKeep("dos_error_away", dosPage(20), R"(
wait 0.5
type XYZ
press Enter
wait 0.5
screen
press PgDn
wait 0.5
screen
press PgDn
wait 0.5
screen
)");
    EXPECT_TRUE(shows(run, "▐ Bad command or file name"));
    EXPECT_TRUE(shows(run, "─ Bad command or file name ─"));
    EXPECT_EQ(count(run.trace, " page 6 21\n"), 1u);
    // The first PgDn leaves the learner on page 20 with its instruction shown again.
    const size_t firstKey = run.trace.find(" cmd 1\n");
    const size_t secondKey = run.trace.find(" cmd 1\n", firstKey + 1);
    ASSERT_NE(secondKey, std::string::npos);
    EXPECT_GT(run.trace.find(" page 6 21\n"), secondKey);
    EXPECT_EQ(count(run.screens, "DIR for another drive"), 1u); // on the second screen
}

// What section 3 teaches of DOS's line keys: Esc gives a line up with a backslash and the line
// below takes the typing, under the same prompt; F1 and F3 bring the last command back; the
// date's answer is typed with the same keys.
TEST(DosSection, TheLineKeysOfDos)
{
    const HeadlessResult run = test::runAndKeep("dos_line_keys", dosPage(17), R"(
until Enter new date:
type 3-1
press Esc
wait 0.2
screen
press Enter
until Enter new time:
press Enter
until A>
type COPY X
press Esc
type DIR B:
press Enter
wait 0.5
screen
press F1 F1 F1
press Enter
wait 0.5
screen
press F3
press Enter
wait 0.5
screen
)");
    // The date given up was not taken: the date is kept, and no explanation of a bad date shows.
    EXPECT_FALSE(shows(run, "Invalid date"));
    EXPECT_EQ(lineAfter(run.screens, "▐ Enter new date: 3-1\\").rfind("          ▐                ", 0), 0u);
    EXPECT_EQ(lineAfter(run.screens, "▐ A>COPY X\\").rfind("          ▐   DIR B:   ", 0), 0u);
    EXPECT_EQ(
        lineAfter(run.screens, "▐   DIR B:   ").rfind("          ▐ Volume in drive B has no label", 0), 0u);
    EXPECT_TRUE(shows(run, "▐ A>DIR     "));
    EXPECT_EQ(count(run.screens, "Volume in drive A is ZEB"), 2u); // F1 and F3 both gave DIR
    EXPECT_EQ(run.screens.find("COPY XDIR"), std::string::npos);
    EXPECT_EQ(run.trace.find("Insufficient"), std::string::npos);
}

// A command that works after a mistake: its outcome takes the explanation's place, and the
// first PgDn goes on; on another page than the COPY page, a copy ends with the way on.
TEST(DosSection, ACommandThatWorksAfterAMistakeLetsPgDnGoOn)
{
    const HeadlessResult run = runHeadlessScript(dosPage(22), R"(
wait 0.5
type XYZ
press Enter
wait 0.5
type COPY UFOS.1 B:
press Enter
wait 6
expect 16 33 Copying is done.
expect 20 33 PgDn to go on.
press PgDn
wait 0.5
)");
    ASSERT_EQ(run.status, 0) << run.errors << run.screens;
    EXPECT_NE(run.trace.find(" page 6 23\n"), std::string::npos) << run.trace;
}

TEST(DosSection, PageEighteenAfterAMistakeGoesOnWithoutARestart)
{
    const HeadlessResult run = runHeadlessScript(dosPage(17), std::string(throughRestart) + R"(
type XYZ
press Enter
wait 0.5
press PgDn
wait 0.5
screen
type DIR
press Enter
wait 0.5
screen
press PgDn
wait 0.5
)");
    ASSERT_EQ(run.status, 0) << run.errors;
    const size_t away = run.screens.find("--- screen");
    ASSERT_NE(away, std::string::npos);
    const std::string afterKey = run.screens.substr(away, run.screens.find("\n---\n", away) - away);
    // The explanation is gone and the instruction is back, but DOS has not started a second
    // time: the banner stays above the mistake, and only prompts follow it.
    const size_t mistake = afterKey.find("Bad command or file name");
    ASSERT_NE(mistake, std::string::npos) << afterKey;
    EXPECT_EQ(count(afterKey, "The ZEB Quillon DOS"), 1u) << afterKey;
    EXPECT_LT(afterKey.find("(C) Copyright ZEB"), mistake) << afterKey;
    EXPECT_EQ(afterKey.find("The ZEB Quillon DOS", mistake), std::string::npos) << afterKey;
    EXPECT_EQ(lineAfter(afterKey, "Bad command or file name").rfind("          ▐ A>", 0), 0u);
    EXPECT_NE(afterKey.find("Your first command: DIR"), std::string::npos);
    EXPECT_TRUE(shows(run, "Directory of A:\\"));
    EXPECT_EQ(count(run.trace, " page 6 19\n"), 1u);
    EXPECT_EQ(count(run.trace, " page 6 20\n"), 1u); // the second PgDn goes on
}

TEST(DosSection, StartingOnTheTimeOrBannerPageDrawsTheDosScreen)
{
    struct Case {
        int page;
        const char* firstLine; // what the window's first line shows
    };
    for (const Case& c : {Case{18, "Current time is "}, Case{19, "The ZEB Quillon DOS"}}) {
        const std::string script = std::string("wait 0.5\nexpect 1 13 ") + c.firstLine +
            "\nexpect 3 58 screen as DOS uses\nexpect 9 31 ZEB\nattrs 1\n";
        const HeadlessResult run = runHeadlessScript(dosPage(c.page), script);
        EXPECT_EQ(run.status, 0) << c.page << run.errors << run.screens;
        // The window is black (7 on 0) between the display's blue sides.
        EXPECT_NE(run.screens.find("attrs 1 17 17 17 17 17 17 17 17 17 17 1F 07 07"), std::string::npos)
            << c.page << run.screens;
    }
}

TEST(DosSection, ComingBackOntoTheLastPageStartsTheWindowAfresh)
{
    const HeadlessResult run = test::runAndKeep("dos_return", dosPage(24), R"(
wait 0.5
type DIR
press Enter
wait 0.5
press PgDn
wait 1
screen
press PgUp
wait 1
screen
expect 1 13 A>
)");
    EXPECT_NE(run.trace.find(" page 7 1\n"), std::string::npos);
    EXPECT_NE(run.trace.find(" page 6 24\n", run.trace.find(" page 7 1\n")), std::string::npos);
    EXPECT_TRUE(shows(run, "The date and the time"));
}

TEST(DosSection, MonochromeCopyUsesOnlyMonochromeColours)
{
    const HeadlessResult run = test::runAndKeep("dos_copy_mono", dosPage(21, DisplayKind::monochrome80), R"(
wait 0.5
type COPY UFOS.1 B:
press Enter
wait 2
attrs 15
attrs 18
wait 3
screen
attrs 15
attrs 18
)");
    EXPECT_TRUE(shows(run, "          1 File(s) copied"));
}

TEST(DosSection, TheSlideOfPageEightClicksTwiceAStepAndGivesWayToAPageKey)
{
    const HeadlessResult slide = runHeadlessScript(dosPage(8), "wait 12\nscreen\n");
    ASSERT_EQ(slide.status, 0) << slide.errors;
    // 19 steps (0.1 and 0.3 seconds, each ending on a tick) before the drive's front (unit 60)
    // shows for a second; then a 20th step.
    std::string early;
    for (size_t at = 0; at < slide.trace.size();) {
        const size_t end = slide.trace.find('\n', at);
        if (std::stod(slide.trace.substr(at)) >= 9.5) break;
        early += slide.trace.substr(at, end + 1 - at);
        at = end + 1;
    }
    EXPECT_EQ(count(early, " tone 60 1\n"), 19u) << slide.trace;
    EXPECT_EQ(count(slide.trace, " tone 60 1\n"), 20u);
    EXPECT_EQ(count(slide.trace, " tone 70 1\n"), 20u);
    EXPECT_TRUE(shows(slide, "Now close the door"));

    const HeadlessResult cut = runHeadlessScript(dosPage(8), "wait 2\npress PgDn\nwait 1\n");
    ASSERT_EQ(cut.status, 0) << cut.errors;
    const size_t key = cut.trace.find(" cmd 1\n");
    const size_t nextPage = cut.trace.find(" page 6 9\n");
    ASSERT_NE(nextPage, std::string::npos) << cut.trace;
    const double keyAt = std::stod(cut.trace.substr(cut.trace.rfind('\n', key) + 1));
    const double pageAt = std::stod(cut.trace.substr(cut.trace.rfind('\n', nextPage) + 1));
    EXPECT_LT(pageAt - keyAt, 0.35); // at most the step's own 0.1 s pause later
}

// The section's pages are the ones its switch names: a page number past them (one the table
// might gain) stops the course with the page named, instead of running as a command page.
TEST(DosSection, APageTheSwitchDoesNotNameStopsTheCourseAndNamesIt)
{
    DosState dos;
    const HeadlessResult run = test::runScriptedCourse(dosPage(24), "wait 1\n", [&dos](Course& course) {
        course.sectionHandlers[6] = [&dos](Course& c) {
            selectSectionTexts(c);
            loadSectionTables(c);
            c.engine.page = 25;
            runDosPage(c, dos);
        };
    });
    EXPECT_EQ(run.status, fatalStopStatus) << run.errors;
    EXPECT_NE(run.errors.find("section 6 has no page 25"), std::string::npos) << run.errors;
    EXPECT_NE(run.trace.find(" fatal"), std::string::npos);
}

} // namespace
} // namespace zeb
