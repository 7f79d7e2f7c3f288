// Sections 1, 2 and 8 on the headless host: the pages that turn by themselves, the blinking
// keys of section 2, and the closing page's commands and its way back into the BASIC practice,
// with a section not built yet stood in for where the test needs one.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/startup.h"
#include "engine/waits.h"
#include "golden.h"
#include "lessons/page_only/page_sections.h"
#include "platform/console.h"
#include "scripted_course.h"

namespace zeb {
namespace {

using test::eventsOf;
using test::TraceEvent;
using test::traceEvents;

Options startingAt(int section, int page = 1)
{
    Options options = test::headlessOptions();
    options.startSection = section;
    options.startPage = page;
    return options;
}

std::vector<double> timesOf(const std::vector<TraceEvent>& events)
{
    std::vector<double> times;
    for (const TraceEvent& e : events) times.push_back(e.at);
    return times;
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double slack)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], slack) << "event " << i;
}

// The times between consecutive events. Each wait ends on a clock tick, and the click before a
// page holds the next page back by its one tick.
std::vector<double> intervals(const std::vector<double>& times)
{
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    return gaps;
}

TEST(IntroductionSection, LeftAlonePagesTurnAfter24And7SecondsThenSectionTwoAfter14)
{
    const HeadlessResult run = runHeadlessScript(startingAt(1), R"(
wait 1
screen
wait 24.5
screen
wait 7
screen
wait 14
screen
)");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<TraceEvent> events = traceEvents(run.trace);
    // Each turn is the next-page click, sounded by the page itself: no command was posted.
    EXPECT_TRUE(eventsOf(events, "cmd").empty()) << run.trace;
    EXPECT_EQ(eventsOf(events, "tone", "75 1").size(), 3u);
    const std::vector<double> pages = timesOf(eventsOf(events, "page"));
    ASSERT_EQ(pages.size(), 4u) << run.trace;
    EXPECT_EQ(pages[0], 0);
    expectNear(intervals(pages), {24, 7, 14}, 0.2);
    expectNear(timesOf(eventsOf(events, "tone")), {pages[1], pages[2], pages[3]}, 0.001);
    test::expectGoldenRun("section1_idle", run);
}

TEST(IntroductionSection, NextPageKeyTurnsAtOnceWithOneClick)
{
    const HeadlessResult run = runHeadlessScript(startingAt(1), R"(
wait 5
press PgDn
wait 3
expect 3 6 Eight sections, about two hours
)");
    ASSERT_EQ(run.status, 0) << run.errors << run.screens;
    const std::vector<TraceEvent> events = traceEvents(run.trace);
    expectNear(timesOf(eventsOf(events, "tone")), {5}, 0.1);
    expectNear(timesOf(eventsOf(events, "page", "1 2")), {5}, 0.1);
}

TEST(IntroductionSection, CommandPostedDuringTheTitleIsAppliedRightAfterPageOne)
{
    const HeadlessResult run = runHeadlessScript(test::headlessOptions(), R"(
wait 2
press PgDn
until Eight sections, about two hours within 45
)");
    ASSERT_EQ(run.status, 0) << run.errors << run.screens;
    const std::vector<TraceEvent> events = traceEvents(run.trace);
    const std::vector<TraceEvent> first = eventsOf(events, "page", "1 1");
    const std::vector<TraceEvent> second = eventsOf(events, "page", "1 2");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_LT(second[0].at - first[0].at, 0.1);
}

// The attribute rows of a script's `attrs` lines, in order.
std::vector<std::vector<int>> attributeRows(const std::string& screens)
{
    std::vector<std::vector<int>> rows;
    std::istringstream lines(screens);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("attrs ", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        int row = 0;
        fields >> row;
        std::vector<int> cells;
        std::string hex;
        while (fields >> hex) cells.push_back(std::stoi(hex, nullptr, 16));
        rows.push_back(cells);
    }
    return rows;
}

bool lit(const std::vector<int>& cells, const BlinkRect& r)
{
    for (int column = r.column; column < r.column + r.columns; ++column) {
        if (cells.at(column - 1) != 0x70) return false;
    }
    return true;
}

TEST(CourseKeysSection, KeyCapsOfThePictureSitInTheBlinkRectangles)
{
    const HeadlessResult run = runHeadlessScript(startingAt(2, 2), R"(
wait 0.2
expect 16 68 │Es│
expect 18 74 │9 │
expect 22 74 │3 │
expect 24 8 │ Alt │
expect 15 67 ┐┌──┬
expect 23 8 ├─────┬
expect 25 8 └─────┘
)");
    EXPECT_EQ(run.status, 0) << run.errors;
}

TEST(CourseKeysSection, PageSixBlinksAltWithPgUpForFifteenSecondsThenPgDnAlone)
{
    // Rows 18, 22 and 24 every tenth of a second for 20 seconds.
    std::string script;
    for (int i = 0; i < 200; ++i) script += "wait 0.1\nattrs 18\nattrs 22\nattrs 24\n";
    const HeadlessResult run = runHeadlessScript(startingAt(2, 6), script);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::vector<int>> rows = attributeRows(run.screens);
    ASSERT_EQ(rows.size(), 600u);
    int pairLit = 0, pairDark = 0, pgDnLit = 0, pgDnDark = 0;
    double lastPairChange = 0, firstPgDn = 0;
    bool pairBefore = false;
    for (int i = 0; i < 200; ++i) {
        const double at = 0.1 * (i + 1);
        const bool pgUp = lit(rows[3 * i], pageUpRect);
        const bool pgDn = lit(rows[3 * i + 1], pageDownRect);
        const bool alt = lit(rows[3 * i + 2], altRect);
        EXPECT_EQ(pgUp, alt) << "the pair blinks together, at " << at;
        if (pgUp != pairBefore) lastPairChange = at;
        pairBefore = pgUp;
        if (pgUp) {
            EXPECT_EQ(rows[3 * i][72], 0x07) << "column 73, keypad 8's arrow, stays outside PgUp";
            EXPECT_EQ(rows[3 * i][77], 0x07) << "column 78 stays outside PgUp";
        }
        if (pgDn && firstPgDn == 0) firstPgDn = at;
        if (at < 14.5) {
            EXPECT_FALSE(pgDn) << at;
            (pgUp ? pairLit : pairDark) += 1;
        }
        if (at > 17.5) {
            // Only PgDn blinks now, and the pair is back to normal: the page says "Press PgDn".
            EXPECT_FALSE(pgUp) << at;
            EXPECT_FALSE(alt) << at;
            (pgDn ? pgDnLit : pgDnDark) += 1;
        }
    }
    EXPECT_GT(pairLit, 40);
    EXPECT_GT(pairDark, 40);
    EXPECT_GT(pgDnLit, 5);
    EXPECT_GT(pgDnDark, 5);
    EXPECT_GT(lastPairChange, 14.4);
    EXPECT_LT(lastPairChange, 16.6);
    EXPECT_GT(firstPgDn, 15.0);
    EXPECT_LT(firstPgDn, 17.5);
}

// A stand-in for the special-keys lesson: one page that waits for a command, in its own colours.
void installStandInSectionThree(Course& course)
{
    course.sectionHandlers[3] = [](Course& c) {
        runSectionPages(c, [](Course& page) {
            setColor(page.machine, 14, 0, 0);
            clearScreen(page.machine);
            printText(page.machine, "section 3");
            waitForCommand(page);
        });
    };
}

TEST(CourseKeysSection, PreviousPageFromSectionThreeLandsOnPageEight)
{
    const HeadlessResult run = test::runScriptedCourse(startingAt(3), R"(
wait 1
expect 1 1 section 3
press PgUp
wait 1
expect 2 6 Esc: the sound off and on
)",
        installStandInSectionThree);
    ASSERT_EQ(run.status, 0) << run.errors << run.screens;
    const std::vector<TraceEvent> events = traceEvents(run.trace);
    EXPECT_EQ(eventsOf(events, "page", "2 8").size(), 1u) << run.trace;
    EXPECT_EQ(eventsOf(events, "tone", "150 1").size(), 1u) << run.trace;
}

TEST(ClosingPage, NextRedrawsAndPreviousGoesBackIntoTheBasicPractice)
{
    const HeadlessResult run = test::runScriptedCourse(startingAt(8), R"(
wait 1
expect 3 6 You have come to the end of ZEB Primer
press PgDn
wait 1
expect 3 6 You have come to the end of ZEB Primer
press Alt+PgDn
wait 1
expect 3 6 You have come to the end of ZEB Primer
press PgUp
wait 1
expect 5 32 BASIC's keywords
press PgDn
wait 1
expect 3 6 You have come to the end of ZEB Primer
press Alt+PgUp
wait 1
expect 2 30 Programs and BASIC
)",
        {});
    ASSERT_EQ(run.status, 0) << run.errors << run.screens;
    const std::vector<TraceEvent> events = traceEvents(run.trace);
    std::vector<std::string> tones;
    for (const TraceEvent& e : eventsOf(events, "tone")) tones.push_back(e.arguments);
    const std::vector<std::string> expected = {
        "75 1", // PgDn: the page again
        "150 1.78125", "32767 0.5", "150 1.5", // Alt+PgDn (in 32nds of a tick): the page again
        "150 1", // PgUp: back to section 7, page 14
        "75 1", // PgDn there: on to the closing page
        "150 1.78125", "32767 0.5", "170 1.5", // Alt+PgUp: back to section 7, page 1
    };
    EXPECT_EQ(tones, expected) << run.trace;
    std::vector<std::string> modes;
    for (const TraceEvent& e : eventsOf(events, "mode")) modes.push_back(e.arguments);
    EXPECT_EQ(modes, (std::vector<std::string>{"1", "6", "1", "6", "1"}));
    EXPECT_EQ(eventsOf(events, "page", "7 14").size(), 1u) << run.trace;
    EXPECT_EQ(eventsOf(events, "page", "7 1").size(), 1u) << run.trace;
}

// Section 7 with a record of each entry, its Page and tablesKept: the closing page hands back
// with the tables kept, and the section loads its set only when they are not.
TEST(ClosingPage, PreviousPageReturnsToSectionSevenWithItsTablesKept)
{
    std::vector<std::pair<int, int>> entries;
    const HeadlessResult run = test::runScriptedCourse(startingAt(7, 14), R"(
wait 1
press PgDn
wait 1
expect 3 6 You have come to the end of ZEB Primer
press PgUp
wait 1
expect 5 32 BASIC's keywords
)",
        [&entries](Course& c) {
            SectionHandler basic = c.sectionHandlers[7];
            c.sectionHandlers[7] = [&entries, basic](Course& course) {
                entries.emplace_back(course.engine.page, course.engine.tablesKept);
                basic(course);
            };
        });
    ASSERT_EQ(run.status, 0) << run.errors << run.screens;
    EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{14, 0}, {14, 1}}));
}

} // namespace
} // namespace zeb
