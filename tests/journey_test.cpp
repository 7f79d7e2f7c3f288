// The journey between the sections: whatever a section changed of the machine while it ran, the
// next section finds the machine as the course's pages expect it (section_boundaries.h), on
// the way through the whole course and back, and when a lesson is left in the middle of what
// it set up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "scripted_course.h"
#include "section_boundaries.h"

namespace zeb {
namespace {

struct Journey {
    HeadlessResult run;
    std::vector<test::Boundary> boundaries;
};

Journey walk(DisplayKind display, int startSection, int startPage, const std::string& script)
{
    Options options = test::headlessOptions();
    options.display = display;
    options.startSection = startSection;
    options.startPage = startPage;
    Journey journey;
    journey.run = test::runScriptedCourse(
        options, script, [&journey](Course& c) { test::recordBoundaries(c, journey.boundaries); });
    return journey;
}

std::string pressEach(const std::string& key, int times, double seconds)
{
    std::string script;
    for (int i = 0; i < times; ++i) script += "press " + key + "\nwait " + std::to_string(seconds) + "\n";
    return script;
}

class WholeCourse : public ::testing::TestWithParam<DisplayKind> { };

// From the title to the closing page page by page, and back to the first page.
TEST_P(WholeCourse, EverySectionLeavesTheMachineAsTheNextOneExpectsIt)
{
    const std::string script =
        "wait 1\n" + pressEach("PgDn", 110, 3) + pressEach("PgUp", 110, 3) + "screen\n";
    const Journey journey = walk(GetParam(), 0, 1, script);
    ASSERT_EQ(journey.run.status, 0) << journey.run.errors;
    // Section 3's page 9 goes on to section 4 and back: 7 boundaries forwards, 7 back.
    ASSERT_EQ(journey.boundaries.size(), 14U) << journey.run.trace;
    EXPECT_EQ(journey.boundaries[6].to, 8);
    EXPECT_EQ(journey.boundaries[13].to, 1);
    test::expectCleanBoundaries(journey.boundaries, GetParam());
}

// From the first page of each section to the first of the next with Alt+PgDn, and back with
// Alt+PgUp: each section left on its first page.
TEST_P(WholeCourse, SectionBySectionWithTheAltKeys)
{
    const std::string script = "wait 30\n" + pressEach("Alt+PgDn", 9, 3) + pressEach("Alt+PgUp", 9, 3);
    const Journey journey = walk(GetParam(), 0, 1, script);
    ASSERT_EQ(journey.run.status, 0) << journey.run.errors;
    ASSERT_EQ(journey.boundaries.size(), 14U) << journey.run.trace;
    EXPECT_EQ(journey.boundaries[6].to, 8);
    EXPECT_EQ(journey.boundaries[13].to, 1);
    test::expectCleanBoundaries(journey.boundaries, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Displays, WholeCourse,
    ::testing::Values(DisplayKind::colour80, DisplayKind::monochrome80),
    [](const ::testing::TestParamInfo<DisplayKind>& info) {
        return std::string(info.param == DisplayKind::colour80 ? "colour" : "monochrome");
    });

struct LeavingCase {
    const char* name;
    int section;
    int page;
    const char* script; // ends with Alt+PgDn in the middle of what the section set up
    int lastSection; // where the walk ends
};

void PrintTo(const LeavingCase& c, std::ostream* out)
{
    *out << c.name;
}

class LeavingMidway : public ::testing::TestWithParam<LeavingCase> { };

TEST_P(LeavingMidway, TheNextSectionFindsNothingLeftBehind)
{
    const LeavingCase& c = GetParam();
    const Journey journey = walk(DisplayKind::colour80, c.section, c.page, c.script);
    ASSERT_EQ(journey.run.status, 0) << journey.run.errors;
    ASSERT_FALSE(journey.boundaries.empty()) << journey.run.trace;
    EXPECT_EQ(journey.boundaries.back().to, c.lastSection);
    test::expectCleanBoundaries(journey.boundaries, DisplayKind::colour80);
}

INSTANTIATE_TEST_SUITE_P(Sections, LeavingMidway,
    ::testing::Values(
        // Caps Lock on, then page 8 lights all three lights: section 4 shows Caps Lock's alone.
        LeavingCase{"specialKeysWithAllLightsOn", 3, 6,
            "wait 1\npress CapsLock\nwait 1\npress PgDn\nwait 3\npress PgDn\nwait 2\npress Alt+PgDn\nwait 2\n"
            "press Alt+PgUp\nwait 2\npress Alt+PgUp\nwait 2\n",
            2},
        // The printer's black paper and no blinking, left while the copy of the screen is awaited.
        LeavingCase{
            "printerWaitingForTheCopy", 4, 9, "wait 20\npress Alt+PgDn\nwait 2\npress Alt+PgDn\nwait 2\n", 6},
        // The typing practice with its music playing in the background.
        LeavingCase{"typingWithMusic", 5, 30, "wait 60\npress F6\nwait 3\npress Alt+PgDn\nwait 3\n", 6},
        // The restart page waits for Ctrl+Alt+Del; the practice line has its own keyboard mode.
        LeavingCase{"dosRestartAwaited", 6, 16, "wait 3\npress Alt+PgDn\nwait 3\n", 7},
        LeavingCase{"dosPractice", 6, 20, "wait 3\ntype DIR\nwait 1\npress Alt+PgDn\nwait 3\n", 7},
        // The clock program runs with the function-key labels on until Ctrl+Break.
        LeavingCase{"basicClockRunning", 7, 9,
            "wait 0.5\ntype 40 GOTO 20\npress Enter\nwait 0.2\npress PgDn\nwait 0.5\npress PgDn\nwait 0.5\n"
            "press F2\nwait 8\npress Alt+PgDn\nwait 3\npress PgUp\nwait 2\npress Alt+PgUp\nwait 2\n"
            "press Alt+PgUp\nwait 2\n",
            6},
        // Ins gives the practice line a block cursor; the DOS practice after it has its own.
        LeavingCase{"basicInsertCursor", 7, 6,
            "wait 1\npress Ins\nwait 0.5\ntype 10 PRINT\nwait 0.5\npress Alt+PgUp\nwait 2\npress "
            "Alt+PgUp\nwait 2\n",
            6}),
    [](const ::testing::TestParamInfo<LeavingCase>& info) { return std::string(info.param.name); });

// Caps Lock switched on in the printer lesson: the typing lesson's indicator says so, as its
// letters and the keyboard's light do, and Caps Lock then turns all three off together.
TEST(LockStatesIntoTheTypingLesson, TheIndicatorsStartFromTheKeyboardsLocks)
{
    const Journey journey = walk(DisplayKind::colour80, 4, 9, R"(wait 1
press CapsLock
wait 0.5
press PgDn
wait 2
press PgDn
wait 2
press PgDn
wait 2
press PgDn
wait 40
type abc
wait 0.5
expect 11 8 ABC
expect 20 10 CAPITAL LETTERS
press CapsLock
wait 0.5
type abc
wait 0.5
expect 11 8 ABCabc
expect 20 11 small letters
)");
    EXPECT_EQ(journey.run.status, 0) << journey.run.errors;
    EXPECT_NE(journey.run.trace.find(" page 5 4"), std::string::npos);
    const auto lights = test::eventsOf(test::traceEvents(journey.run.trace), "lights");
    ASSERT_EQ(lights.size(), 2U);
    EXPECT_EQ(lights[0].arguments, "4");
    EXPECT_EQ(lights[1].arguments, "0");
}

} // namespace
} // namespace zeb
