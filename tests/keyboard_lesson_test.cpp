// The typing lesson on the headless host: the computer's demonstrations, the learner's keys and
// the indicators, entering the section backwards, typing by the computer (F8), the music (F6)
// and the animation (F7). Each run keeps its screens and trace as golden files; the checks below
// name what each run must show. The animation's and the music's rules are also checked alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fake_host.h"
#include "golden.h"
#include "lessons/keyboard/keyboard_lesson.h"
#include "lessons/keyboard/lesson_animation.h"
#include "lessons/keyboard/lesson_music.h"
#include "platform/clock.h"
#include "platform/music.h"
#include "platform/speaker.h"
#include "printer_faults.h"
#include "scripted_course.h"

namespace zeb {
namespace {

Options lessonPage(int page, DisplayKind display = DisplayKind::colour80)
{
    return test::pageOptions(5, page, display);
}

// The screens of a run, each as its 25 rows.
std::vector<std::vector<std::string>> screensOf(const std::string& screens)
{
    std::vector<std::vector<std::string>> all;
    std::istringstream lines(screens);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("--- screen")) continue;
        std::vector<std::string> rows;
        for (int row = 0; row < 25 && std::getline(lines, line); ++row) rows.push_back(line);
        all.push_back(rows);
    }
    return all;
}

// The text of the typing area's row (4 to 15), trailing blanks dropped.
std::string areaRow(const std::vector<std::string>& screen, int row)
{
    std::string text = screen.at(row - 1);
    // Rows are UTF-8: the frame's bars are three bytes each.
    const size_t start = text.find("║");
    if (start == std::string::npos) return "?";
    text = text.substr(start + std::string("║").size());
    text = text.substr(0, text.find("║"));
    text = text.substr(1); // column 7, the area's blank margin
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool shows(const std::vector<std::string>& screen, const std::string& text)
{
    for (const std::string& row : screen) {
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
}

std::vector<test::TraceEvent> after(const std::vector<test::TraceEvent>& events, double at)
{
    std::vector<test::TraceEvent> later;
    for (const test::TraceEvent& e : events) {
        if (e.at >= at) later.push_back(e);
    }
    return later;
}

TEST(KeyboardLesson, ScriptNumbersOfThePages)
{
    const std::vector<std::pair<int, int>> cases = {
        {2, 6}, {3, 7}, {4, 8}, {5, 12}, {16, 23}, {17, 26}, {32, 41}};
    for (const auto& [page, script] : cases) EXPECT_EQ(pageScript(page), script) << "page " << page;
}

TEST(KeyboardLesson, FromPageOneTheComputerTypesScriptSixUnderTheAnimation)
{
    const HeadlessResult run = test::runAndKeep("keyboard_page_two", lessonPage(1), R"(
wait 0.5
screen
press PgDn
wait 0.3
screen
until what you type before then is not kept. within 30
wait 0.5
screen
)");
    const auto screens = screensOf(run.screens);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(shows(screens[0], "Typing on the keyboard"));
    // A moment after PgDn: the practice screen, its area freshly blanked and the first letters.
    EXPECT_TRUE(shows(screens[1], "╔══ The typing area"));
    EXPECT_TRUE(areaRow(screens[1], 4).starts_with("Hel")) << areaRow(screens[1], 4);
    for (int row = 5; row <= 15; ++row) EXPECT_EQ(areaRow(screens[1], row), "") << "row " << row;
    EXPECT_EQ(areaRow(screens[2], 4), "Hello! I am the ZEB, and I am typing this for you.");
    EXPECT_EQ(areaRow(screens[2], 11), "Press PgDn, and I will show you a little more. Your turn to type");
    EXPECT_EQ(areaRow(screens[2], 12), "comes soon: what you type before then is not kept.");
    EXPECT_TRUE(shows(screens[2], "Press PgDn to go on.  PgUp takes you back."));
    // The typist moved while the ZEB typed: some frame other than the resting one.
    EXPECT_NE(screens[1].at(16).substr(60), screens[2].at(16).substr(60));
    const auto events = test::traceEvents(run.trace);
    EXPECT_FALSE(test::eventsOf(events, "page", "5 2").empty());
    EXPECT_TRUE(test::eventsOf(events, "mode", "8").empty()) << "page 2 reads no keys";
    // On a colour display the section turns character blinking on through the attribute
    // controller.
    const auto ports = test::eventsOf(events, "port");
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].arguments, "0x3C0 0x30");
    EXPECT_EQ(ports[1].arguments, "0x3C1 0x08");
}

TEST(KeyboardLesson, KeysWaitForTheDemonstrationAndThePracticeStartsEmpty)
{
    // Typed on page 2 they are never read there, and the practice of page 4 does not take them
    // (the pages before say so); what is typed while page 4's demonstration plays is read after
    // it.
    const HeadlessResult run = test::runAndKeep("keyboard_keys_wait", lessonPage(2), R"(
wait 0.5
type abc
until what you type before then is not kept. within 30
wait 1
screen
press PgDn
wait 0.5
press PgDn
wait 1
type xyz
until Nothing you type here can go wrong. within 30
wait 1
screen
)");
    const auto screens = screensOf(run.screens);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_FALSE(shows(screens[0], "abc"));
    EXPECT_EQ(areaRow(screens[1], 11), "xyz");
    EXPECT_FALSE(shows(screens[1], "abc"));
    EXPECT_TRUE(shows(screens[1], "small letters"));
}

// Scroll Lock left on from page 16: the next page starts with Scroll Lock off, the keyboard's
// light with it, so the computer's text shows as it types it; Scroll Lock then works again.
TEST(KeyboardLesson, ScrollLockLeftOnStartsOffOnTheNextPage)
{
    const HeadlessResult run = test::runAndKeep("keyboard_scroll_lock_left_on", lessonPage(16), R"(
until try Down and Up, then press it again. within 30
wait 0.5
press ScrollLock
wait 0.5
expect 20 57 SCROLL LOCK
press PgDn
wait 0.5
until look at the list below. within 60
wait 1
screen
press ScrollLock
wait 0.5
expect 20 57 SCROLL LOCK
)");
    const auto screens = screensOf(run.screens);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(shows(screens[0], "Scroll Lock off"));
    EXPECT_TRUE(areaRow(screens[0], 4).starts_with("The function keys F1 to F10")) << areaRow(screens[0], 4);
    const auto lights = test::eventsOf(test::traceEvents(run.trace), "lights");
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(lights[0].arguments, "1"); // Scroll Lock's light on page 16
    EXPECT_EQ(lights[1].arguments, "0"); // off with page 17
    EXPECT_EQ(lights[2].arguments, "1");
}

// F5 with no printer or a printer fault: a line above the typing area says that the printer
// did not answer and what to check; the next F5 takes it away first, the next page too.
TEST(KeyboardLesson, APrintoutThatDoesNotHappenIsSaid)
{
    for (const test::PrinterFault& fault : test::printerFaults) {
        Options options = lessonPage(22);
        options.printer = fault.printer;
        const std::string script = R"(
until try again when it is. within 30
wait 1
type Dear friend
press F5
wait 0.5
screen
press PgDn
until F6 plays music within 30
wait 0.5
screen
)";
        const HeadlessResult run = fault.printer == std::string("none")
            ? test::runAndKeep("keyboard_print_without_printer", options, script)
            : runHeadlessScript(options, script);
        ASSERT_EQ(run.status, 0) << fault.printer << run.errors;
        const auto screens = screensOf(run.screens);
        ASSERT_EQ(screens.size(), 2u) << fault.printer;
        EXPECT_NE(
            screens[0].at(1).find(std::string("The printer did not answer ") + fault.said), std::string::npos)
            << fault.printer << screens[0].at(1);
        EXPECT_EQ(screens[1].at(1).find_first_not_of(' '), std::string::npos) << screens[1].at(1);
        EXPECT_TRUE(shows(screens[0], "║ Dear friend ")) << fault.printer;
    }
}

TEST(KeyboardLesson, FunctionKeysDoNothingBeforePageSeventeen)
{
    const HeadlessResult run = test::runAndKeep("keyboard_function_keys_early", lessonPage(16), R"(
until try Down and Up, then press it again. within 30
wait 0.5
screen
press F1 F2 F3 F4 F5 F6 F7 F8 F9 F10
wait 3
screen
)");
    const auto screens = screensOf(run.screens);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0], screens[1]);
    const auto events = test::traceEvents(run.trace);
    EXPECT_TRUE(test::eventsOf(events, "music").empty());
    EXPECT_TRUE(test::eventsOf(events, "print").empty());
    EXPECT_EQ(test::eventsOf(events, "mode", "1").size(), 2u) << "start-up and the demonstration only";
}

TEST(KeyboardLesson, EnteringBackwardsShowsTheWholeScreenOnPageThirtyTwo)
{
    Options options = test::headlessOptions();
    options.startSection = 6;
    options.startPage = 1;
    const HeadlessResult back = runHeadlessScript(options, R"(
wait 1
press PgUp
until the next section shows you DOS within 40
wait 1
screen
)");
    ASSERT_EQ(back.status, 0) << back.errors;
    test::expectGoldenRun("keyboard_backwards", back);
    const auto screens = screensOf(back.screens);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(shows(screens[0], "Typing on the keyboard"));
    EXPECT_TRUE(shows(screens[0], "Split the line at the cursor"));
    EXPECT_TRUE(shows(screens[0], "small letters"));
    EXPECT_TRUE(shows(screens[0], "Scroll Lock off"));
    EXPECT_EQ(areaRow(screens[0], 4), "That is the whole keyboard for writing: letters, Shift and Caps");
    EXPECT_FALSE(test::eventsOf(test::traceEvents(back.trace), "page", "5 32").empty());
}

TEST(KeyboardLesson, ShiftWithCapsLockTurnsTheCaseIndicatorOffUntilReleased)
{
    const HeadlessResult run =
        test::runAndKeep("keyboard_shift_caps", lessonPage(6, DisplayKind::monochrome80), R"(
until then press it again. within 30
wait 0.5
press CapsLock
type ab
wait 0.3
expect 20 10 CAPITAL LETTERS
hold LShift
wait 0.3
expect 20 11 small letters
press c
wait 0.2
attrs 20
release LShift
wait 0.3
expect 20 10 CAPITAL LETTERS
attrs 20
screen
)");
    const auto screens = screensOf(run.screens);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(areaRow(screens[0], 13), "ABc");
    EXPECT_TRUE(test::eventsOf(test::traceEvents(run.trace), "port").empty()) << "no port on monochrome";
}

TEST(KeyboardLesson, TypingByTheComputerStartsAgainAtTheTopAfterLineFiftyFive)
{
    const HeadlessResult run = test::runAndKeep("keyboard_auto_typing", lessonPage(25), R"(
until Press F8 now, and watch within 30
wait 0.5
press F8
wait 44
screen
wait 5
screen
wait 7
screen
press F8
wait 1
screen
wait 2
screen
)");
    const auto screens = screensOf(run.screens);
    ASSERT_EQ(screens.size(), 5u);
    // Before the wrap the window shows lines 44 to 55 of a full text; after it the area was
    // blanked, line 1 stays blank on row 4 and the text goes on from line 2, below it only what
    // the ZEB typed since; once the text is longer than the window, it moves up again.
    EXPECT_NE(areaRow(screens[0], 4), "");
    EXPECT_NE(areaRow(screens[0], 15), "");
    EXPECT_EQ(areaRow(screens[1], 4), "");
    EXPECT_EQ(areaRow(screens[1], 5), "or how many times you change your mind.");
    EXPECT_EQ(areaRow(screens[1], 7), "Every letter of the alphabet is in the first two lines. Type them");
    for (int row = 9; row <= 15; ++row) EXPECT_EQ(areaRow(screens[1], row), "") << "row " << row;
    EXPECT_EQ(areaRow(screens[2], 4), "Every letter of the alphabet is in the first two lines. Type them");
    // F8 again stops it where it is.
    EXPECT_EQ(screens[3], screens[4]);
}

// The tones that a header and a phrase give, as the trace writes them.
std::vector<std::string> phraseTones(
    std::string_view header, std::string_view phrase, MusicDefaults& defaults)
{
    std::vector<std::string> tones;
    for (std::string_view music : {header, phrase}) {
        for (const MusicStep& step : parseMusic(music, defaults)) {
            if (step.kind != MusicStep::note) continue;
            tones.push_back(std::to_string(step.tone.frequencyHz) + " " + ticksText(step.tone.thirtySeconds));
        }
    }
    return tones;
}

TEST(KeyboardLesson, TheFirstF6PlaysTuneAPhraseOneAtOnceAndPhraseTwoAfterItsWait)
{
    const HeadlessResult run = test::runAndKeep("keyboard_music_first", lessonPage(17), R"(
until look at the list below. within 30
wait 0.5
press F6
wait 9
)");
    const auto events = test::traceEvents(run.trace);
    const auto music = test::eventsOf(events, "music");
    ASSERT_GE(music.size(), 6u);
    EXPECT_EQ(music[0].arguments, "MB T120 O2");
    EXPECT_EQ(music[1].arguments, tuneA().phrases[0].text);
    EXPECT_EQ(music[3].arguments, tuneA().phrases[1].text);
    EXPECT_EQ(music[5].arguments, tuneA().phrases[2].text);
    // Phrase 2 comes on the first tick after its 3.87 seconds.
    const double wait = music[3].at - music[1].at;
    EXPECT_GE(wait, 3.87);
    EXPECT_LT(wait, 3.87 + 0.056);
    // Every tone after the F6 is the music's, in the phrases' order, the first at once.
    MusicDefaults defaults{4, 4, 120};
    std::vector<std::string> expected = phraseTones("MB T120 O2", tuneA().phrases[0].text, defaults);
    const std::vector<std::string> second = phraseTones("MB T120 O2", tuneA().phrases[1].text, defaults);
    expected.insert(expected.end(), second.begin(), second.end());
    std::vector<std::string> heard;
    for (const test::TraceEvent& e : test::eventsOf(after(events, music[0].at), "tone")) {
        if (heard.size() < expected.size()) heard.push_back(e.arguments);
    }
    EXPECT_EQ(heard, expected);
    EXPECT_DOUBLE_EQ(test::eventsOf(after(events, music[0].at), "tone")[0].at, music[0].at);
}

TEST(KeyboardLesson, F6TwiceStopsTheMusicAndAThirdStartsTheNextTune)
{
    const HeadlessResult run = test::runAndKeep("keyboard_music_twice", lessonPage(17), R"(
until look at the list below. within 30
wait 0.5
press F6
wait 1
press F6
wait 6
press F6
wait 1
)");
    const auto events = test::traceEvents(run.trace);
    const auto music = test::eventsOf(events, "music");
    ASSERT_EQ(music.size(), 4u) << run.trace;
    const auto stops = test::eventsOf(after(events, music[1].at), "stop");
    ASSERT_FALSE(stops.empty());
    EXPECT_NEAR(stops[0].at - music[1].at, 1.1, 0.06); // the press after the next
    EXPECT_EQ(music[2].arguments, "MB O1 T180 ");
    EXPECT_EQ(music[3].arguments, tuneB().phrases[0].text);
    // Between the stop and the third F6: not a tone.
    for (const test::TraceEvent& e : test::eventsOf(after(events, stops[0].at), "tone"))
        EXPECT_GE(e.at, music[2].at);
}

TEST(KeyboardLesson, WithTheSoundOffTheMusicWaitsAndF6TurnsTheSoundOnAgain)
{
    const HeadlessResult run = test::runAndKeep("keyboard_music_sound_off", lessonPage(23), R"(
until type along with the music. within 30
wait 0.5
press F6
wait 1
press Esc
wait 10
press F6
wait 0.5
press F6
wait 1
)");
    const auto events = test::traceEvents(run.trace);
    const auto music = test::eventsOf(events, "music");
    ASSERT_EQ(music.size(), 4u) << run.trace;
    // Esc silences at once; no phrase comes for the ten seconds of silence.
    EXPECT_GT(music[2].at - music[1].at, 10.0);
    const auto stops = test::eventsOf(after(events, music[1].at), "stop");
    ASSERT_FALSE(stops.empty());
    EXPECT_NEAR(stops[0].at - music[1].at, 1.1, 0.06); // the press after the next
    // F6 off, then on: the next tune, and the sound is on again (its tones are heard).
    EXPECT_EQ(music[2].arguments, "MB O1 T180 ");
    EXPECT_FALSE(test::eventsOf(after(events, music[3].at), "tone").empty());
}

TEST(KeyboardLesson, TypingDuringTheMusicPutsNoRestsBehindIt)
{
    // The rest after each typed character paces typing only in the foreground: with a tune in
    // the background it would queue behind the tune and hold its next phrase back.
    const HeadlessResult run = runHeadlessScript(lessonPage(23), R"(
until type along with the music. within 30
wait 0.5
press F6
wait 0.5
type The quick brown fox jumps over the lazy dog.
wait 2
)");
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto events = test::traceEvents(run.trace);
    const auto music = test::eventsOf(events, "music");
    ASSERT_GE(music.size(), 2u);
    EXPECT_TRUE(test::eventsOf(after(events, music[0].at), "tone", "32767 1").empty());
    const auto second = std::find_if(music.begin() + 2, music.end(),
        [](const test::TraceEvent& e) { return e.arguments == tuneA().phrases[1].text; });
    ASSERT_NE(second, music.end());
    EXPECT_LT(second->at - music[1].at, 3.87 + 0.056) << "the second phrase on time";
}

TEST(KeyboardLesson, TheAnimationsPhasesAndTheirCycles)
{
    AnimationState a;
    std::vector<int> frames;
    // Phase 4 hands over to phase 1 with a step that draws nothing: count the steps too.
    int emptySteps = 0;
    while (frames.size() < 2 * (22 * 6 + 12 + 23 * 7 + 9) + 6 * 6) {
        const int frame = advanceAnimation(a);
        if (frame == 0) {
            ++emptySteps;
        } else {
            frames.push_back(frame);
        }
    }
    std::vector<int> expected;
    const auto phaseOne = [&](int cycles) {
        for (int n = 0; n < cycles; ++n)
            for (int f = 1; f <= 6; ++f) expected.push_back(f);
    };
    const auto rest = [&] {
        for (int f = 7; f <= 18; ++f) expected.push_back(f);
        for (int n = 0; n < 23; ++n)
            for (int f = 19; f <= 25; ++f) expected.push_back(f);
        for (int f = 25; f <= 33; ++f) expected.push_back(f);
    };
    phaseOne(22); // the very first phase 1 of the run
    rest();
    phaseOne(23);
    rest();
    phaseOne(6);
    expected.resize(frames.size());
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(emptySteps, 2);
    EXPECT_EQ(a.animationInterval, 0.01f);
}

TEST(KeyboardLesson, TheAnimationsIntervalsAndItsPagesByPhase)
{
    AnimationState a;
    std::vector<float> intervals(5, -1);
    for (int step = 0; step < 600; ++step) {
        if (advanceAnimation(a) != 0) intervals[static_cast<int>(a.animationPhase)] = a.animationInterval;
    }
    EXPECT_EQ(intervals[1], 0.01f);
    EXPECT_EQ(intervals[2], 0.2f);
    EXPECT_EQ(intervals[3], 0.07f);
    EXPECT_EQ(intervals[4], 0.2f);
    const std::vector<int> pages(AnimationFrames::pages.begin(), AnimationFrames::pages.end());
    EXPECT_EQ(std::vector<int>(pages.begin(), pages.begin() + 6), (std::vector<int>{35, 34, 2, 2, 34, 35}));
}

TEST(KeyboardLesson, TheAnimationOnTheClock)
{
    // The animation step as the practice loop calls it, on the tick clock: each page of the
    // table names a unit of its own number, so the unit drawn last tells the frame's page.
    Machine m;
    test::FakeHost host;
    attachFakeHost(m, host);
    Course c(m);
    for (int page : {2, 34, 35, 36, 37, 38}) {
        c.tables.pageTable[10 * (page - 1)] = static_cast<int16_t>(page);
        c.tables.unitTable[unitRecordWords * (page - 1)] = 1; // a rectangle on row 1
    }
    c.engine.page = 24;
    AnimationState a;
    resetAnimation(c, a);
    toggleAnimation(c, a);
    struct Drawn {
        double at;
        int page;
        int phase;
    };
    std::vector<Drawn> drawn;
    float lastMark = -1;
    while (drawn.size() < 2 * (22 * 6 + 12 + 23 * 7 + 9) + 30) {
        animationStep(c, a);
        if (a.animationMark != lastMark) {
            lastMark = a.animationMark;
            drawn.push_back({static_cast<double>(host.nowNanos) / 1e9, c.tables.params.unit,
                static_cast<int>(a.animationPhase)});
        }
        EXPECT_EQ(c.engine.page, 24) << "the page is put back";
        pollHost(m);
    }
    // Phase 1: a frame a tick, 22 cycles the first time; phase 2 follows at once, a frame every
    // 0.2 s (four ticks); phase 3 every 0.07 s (two ticks), 23 cycles; phase 4 as phase 2; then
    // phase 1 again, 23 cycles this time.
    const double tick = 65536.0 / 1193180;
    const auto gap = [&](size_t i) { return (drawn[i].at - drawn[i - 1].at) / tick; };
    size_t i = 0;
    for (i = 2; i < 132; ++i) ASSERT_NEAR(gap(i), 1, 0.05) << i;
    EXPECT_EQ(drawn[131].phase, 1);
    EXPECT_EQ(drawn[132].phase, 2);
    EXPECT_EQ(drawn[132].page, 36);
    EXPECT_NEAR(gap(132), 1, 0.05);
    for (i = 133; i < 144; ++i) ASSERT_NEAR(gap(i), 4, 0.05) << i;
    EXPECT_EQ(drawn[144].phase, 3);
    EXPECT_EQ(drawn[144].page, 38);
    for (i = 145; i < 144 + 161; ++i) ASSERT_NEAR(gap(i), 2, 0.05) << i;
    EXPECT_EQ(drawn[305].phase, 4);
    EXPECT_EQ(drawn[305].page, 36); // frame 25 again
    const size_t secondPhaseOne = 305 + 9;
    EXPECT_EQ(drawn[secondPhaseOne].phase, 1);
    EXPECT_EQ(drawn[secondPhaseOne + 23 * 6 - 1].phase, 1);
    EXPECT_EQ(drawn[secondPhaseOne + 23 * 6].phase, 2);
    std::vector<int> pages;
    for (size_t k = 0; k < 6; ++k) pages.push_back(drawn[k].page);
    EXPECT_EQ(pages, (std::vector<int>{35, 34, 2, 2, 34, 35}));
}

TEST(KeyboardLesson, F7OffAndOnInPhaseThreeGoesOnWithTheNextFrame)
{
    // F7 on from the run's very first frame: phase 1 (22 cycles, a tick a frame) takes 7.3 s and
    // phase 2 2.6 s; at 11 s the typist sways in phase 3.
    const HeadlessResult run = test::runAndKeep("keyboard_animation_pause", lessonPage(24), R"(
until stops where it is. within 30
wait 0.5
press F7
wait 11
press F7
wait 0.2
screen
wait 2
screen
press F7
wait 0.05
screen
wait 3
screen
)");
    const auto screens = screensOf(run.screens);
    ASSERT_EQ(screens.size(), 4u);
    const auto figure = [](const std::vector<std::string>& screen) {
        return screen.at(16).substr(50) + screen.at(17).substr(50) + screen.at(18).substr(50);
    };
    EXPECT_EQ(figure(screens[0]), figure(screens[1])) << "off: the last frame stays";
    EXPECT_NE(figure(screens[1]), figure(screens[2])) << "on: the next frame at once";
}

TEST(KeyboardLesson, ThePhrasesOfBothTunesAndTheirWaits)
{
    ASSERT_EQ(tuneA().phrases.size(), 8u);
    ASSERT_EQ(tuneB().phrases.size(), 12u);
    EXPECT_EQ(tuneA().header, "MB T120 O2");
    EXPECT_EQ(tuneB().header, "MB O1 T180 ");
    float total = 0;
    for (const TunePhrase& phrase : tuneA().phrases) total += phrase.waitSeconds;
    EXPECT_NEAR(total, 32.64f, 0.001f);
    EXPECT_EQ(tuneA().phrases[7].waitSeconds, 3.98f);
    EXPECT_EQ(tuneB().phrases[11].waitSeconds, 3.07f);
    // A phrase may last a little longer than its wait: the next is queued behind it, and the
    // tune runs late by the difference. Over tune A and then tune B the lag stays below four
    // seconds, but half a second of it is left at the end: played as the waits say, the music
    // would drift from the clock, half a second more every two tunes (see the next test).
    MusicDefaults defaults;
    double lag = 0;
    double mostLag = 0;
    for (const Tune* tune : {&tuneA(), &tuneB()}) {
        for (size_t i = 0; i < tune->phrases.size(); ++i) {
            int64_t thirtySeconds = 0;
            size_t entries = 0;
            for (std::string_view music : {tune->header, tune->phrases[i].text}) {
                for (const MusicStep& step : parseMusic(music, defaults)) {
                    thirtySeconds += step.tone.thirtySeconds;
                    ++entries;
                }
            }
            EXPECT_LT(entries, static_cast<size_t>(backgroundQueueRoom / 4)) << tune->phrases[i].text;
            const double wait =
                tune->phrases[i].waitSeconds + (i + 1 == tune->phrases.size() ? tuneEndWait : 0);
            lag = std::max(0.0, lag + static_cast<double>(thirtySecondsToNanos(thirtySeconds)) / 1e9 - wait);
            mostLag = std::max(mostLag, lag);
        }
    }
    EXPECT_LT(mostLag, 3.6);
    EXPECT_NEAR(lag, 0.51, 0.01);
}

TEST(KeyboardLesson, TheMusicKeepsToTheClockForHours)
{
    // Two hours of music on the clock-driven speaker: a phrase that is due waits while more than
    // four seconds are still queued, so the music never falls further behind than that and
    // every tune comes at its time.
    Machine m;
    test::FakeHost host;
    host.stepNanos = 5'000'000;
    host.pollLimit = 200'000'000;
    attachFakeHost(m, host);
    Course c(m);
    MusicState music;
    music.tuneCounter = 7;
    music.musicMark = clockSeconds(m);
    toggleMusic(c, music);
    int64_t mostQueued = 0;
    int phrases = 0;
    std::vector<double> starts = {static_cast<double>(host.nowNanos) / 1e9};
    while (m.host.nowNanos(m.host.self) < 7200'000'000'000) {
        const int before = music.phraseOfTuneA + 100 * music.phraseOfTuneB + 10000 * music.tuneCounter;
        musicStep(c, music);
        if (before != music.phraseOfTuneA + 100 * music.phraseOfTuneB + 10000 * music.tuneCounter) {
            ++phrases;
            starts.push_back(static_cast<double>(host.nowNanos) / 1e9);
        }
        mostQueued = std::max(mostQueued, queuedNanos(m));
        pollHost(m);
    }
    EXPECT_LE(mostQueued, 4'000'000'000 + 7'500'000'000) << "at most the longest phrase beyond the limit";
    // A and B take 67.97 s of waits: 105.9 pairs of tunes in two hours, 20 phrases each, less
    // what the ticks and the limit hold back.
    EXPECT_GT(phrases, 100 * 20);
    EXPECT_LE(phrases, 2118);
    // Each phrase on the first tick after its wait: tune A's second phrase 3.87 s after its
    // first, tune B's first 3.98 + 2.01 s after tune A's last (seen within the host's 5 ms step).
    const double tick = 65536.0 / 1193180 + 0.005;
    EXPECT_GE(starts[1] - starts[0], 3.87);
    EXPECT_LT(starts[1] - starts[0], 3.87 + tick);
    EXPECT_GE(starts[8] - starts[7], 3.98 + 2.01);
    EXPECT_LT(starts[8] - starts[7], 3.98 + 2.01 + tick);
}

} // namespace
} // namespace zeb
