// A soak run: the whole course on the headless host, driven for a few minutes of machine time by
// random key presses, typed DOS commands and waits from a fixed seed, in colour and in
// monochrome. Whatever the learner does, the run must neither fail nor stop with a fatal
// message, and the same script must give the same run twice. In the sanitizer build it also
// shows that no key sequence reads or writes out of bounds.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "golden.h"
#include "section_boundaries.h"

namespace zeb {
namespace {

// A small generator of our own, so that the script is the same with every standard library.
struct Random {
    uint64_t state = 0;
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    template <typename T, size_t N> const T& pick(const std::array<T, N>& items) { return items[below(N)]; }
};

constexpr std::array<std::string_view, 4> navigationKeys = {"PgDn", "PgUp", "Alt+PgDn", "Alt+PgUp"};
constexpr std::array<std::string_view, 10> functionKeys = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
constexpr std::array<std::string_view, 4> arrowKeys = {"Up", "Down", "Left", "Right"};
constexpr std::array<std::string_view, 16> otherKeys = {"Home", "End", "Ins", "Del", "Tab", "Shift+Tab",
    "Ctrl+Home", "Space", "CapsLock", "NumLock", "ScrollLock", "Ctrl+Break", "PrtSc", "Shift+PrtSc", "Ctrl+c",
    "KP5"};
constexpr std::array<std::string_view, 16> dosCommands = {"DIR", "DIR B:", "DIR /W",
    "COPY *.* B:", "COPY A:*.COM B:", "COPY B:*.* A:", "FORMAT B:", "DATE", "TIME",
    "DISKCOPY A: B:", "B:", "A:", "DIR *.BAT", "DEL B:*.*", "TYPE X", "CLS"};
constexpr std::array<std::string_view, 8> answers = {
    "3-15-85", "12:30", "Y", "N", "13-45-1999", "25:00", "1/2/1985", "9"};
constexpr std::array<double, 8> pauses = {0.05, 0.1, 0.2, 0.3, 0.5, 1, 2, 4};

// About `seconds` of machine time of a learner who presses whatever comes to hand. A calm one
// seldom leaves the page and types commands instead.
std::string randomLearner(uint64_t seed, double seconds, bool calm)
{
    Random random{seed};
    std::string script;
    double planned = 0;
    while (planned < seconds) {
        int roll = random.below(100);
        if (calm && roll >= 3 && roll < 18) roll = 70 + roll % 15; // a command instead
        if (roll < 14) {
            // Forwards more often than back, so that the walk gets through the course; the calm
            // learner only turns a page now and then, either way.
            const int which = random.below(10);
            const int key = calm ? which % 2 : which < 4 ? 0 : which < 6 ? 1 : which < 9 ? 2 : 3;
            script += "press " + std::string(navigationKeys[key]) + "\n";
        } else if (roll < 18) {
            // A learner leafing through: the next page again and again.
            script += "press";
            for (int count = 3 + random.below(10); count > 0; --count) script += " PgDn";
            script += "\n";
        } else if (roll < 27) {
            const char first = random.below(2) ? 'a' : 'A'; // one draw a statement: a fixed order
            script += "press " + std::string(1, static_cast<char>(first + random.below(26))) + "\n";
        } else if (roll < 31) {
            script += "press " + std::string(1, static_cast<char>('0' + random.below(10))) + "\n";
        } else if (roll < 37) {
            script += "press Enter\n";
        } else if (roll < 40) {
            script += "press Esc\n";
        } else if (roll < 45) {
            script += "press Backspace\n";
        } else if (roll < 51) {
            script += "press " + std::string(random.pick(functionKeys)) + "\n";
        } else if (roll < 53) {
            script += "press Ctrl+Alt+Del\n";
        } else if (roll < 59) {
            script += "press " + std::string(random.pick(arrowKeys)) + "\n";
        } else if (roll < 66) {
            script += "press " + std::string(random.pick(otherKeys)) + "\n";
        } else if (roll < 69) {
            script += "hold LShift\npress " + std::string(1, static_cast<char>('a' + random.below(26)));
            script += "\nrelease LShift\n";
        } else if (roll < 85) {
            const std::string_view command = random.pick(dosCommands);
            script += "type " + std::string(command) + "\npress Enter\n";
            planned += 0.1 * static_cast<double>(command.size());
            if (random.below(2))
                script += "wait 0.5\ntype " + std::string(random.pick(answers)) + "\npress Enter\n";
        } else {
            // Long enough for pages that turn by themselves and for the answers to come.
            const double wait = 5 + random.below(20);
            script += "wait " + std::to_string(wait) + "\n";
            planned += wait;
            continue;
        }
        const double wait = random.pick(pauses);
        script += "wait " + std::to_string(wait) + "\n";
        planned += 0.1 + wait;
    }
    return script + "screen\n";
}

struct SoakCase {
    const char* name;
    DisplayKind display;
    int startSection; // the title's screens are seen elsewhere
    int startPage;
    bool calm;
    uint64_t seed;
    std::vector<const char*> events; // the trace shows each of them: where the walk went
};

// Failure messages name the case, not its bytes.
void PrintTo(const SoakCase& c, std::ostream* out)
{
    *out << c.name;
}

class Soak : public ::testing::TestWithParam<SoakCase> { };

TEST_P(Soak, RandomKeysForMinutesNeitherFailNorStop)
{
    const SoakCase& c = GetParam();
    Options options = test::headlessOptions();
    options.display = c.display;
    options.startSection = c.startSection;
    options.startPage = c.startPage;
    const std::string script = randomLearner(c.seed, 300, c.calm);
    std::vector<test::Boundary> boundaries;
    const HeadlessResult run = runHeadlessScript(
        options, script, [&boundaries](Course& course) { test::recordBoundaries(course, boundaries); });
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.trace.find(" error "), std::string::npos) << run.errors;
    EXPECT_EQ(run.trace.find(" fatal"), std::string::npos) << run.screens;
    for (const char* event : c.events) EXPECT_NE(run.trace.find(event), std::string::npos) << event;
    // Wherever the learner leaves a section, the next one finds nothing of it left behind.
    test::expectCleanBoundaries(boundaries, c.display);
    // Machine time only: the same learner gives the same run.
    const HeadlessResult again = runHeadlessScript(options, script);
    EXPECT_EQ(again.screens, run.screens);
    EXPECT_EQ(again.trace, run.trace);
}

// From the start of the course, through every section forwards and back; in
// the DOS practice, where the typed commands reach the restart, DATE, TIME and the practice
// command line; and in the BASIC practice, whose line editor, function keys (RUN, CONT) and
// explanations get the same keys.
const std::vector<const char*> wholeCourse = {" page 2 ", " page 3 ", " page 4 ", " page 5 ", " page 6 ",
    " page 7 ", " page 8 ", " cmd 2", " cmd 3", " cmd 4"};
const std::vector<const char*> dosPractice = {" page 6 ", " mode 7"};
const std::vector<const char*> basicPractice = {" page 7 6", " mode 4", " cmd 1", " cmd 3"};
// The lessons that take any key: the special keys' exploration, the printer lesson's wait for
// the copy of the screen, and the typing practice with its function keys.
const std::vector<const char*> specialKeys = {" page 3 9", " mode 2"};
const std::vector<const char*> printerLesson = {" page 4 9", " mode 5"};
const std::vector<const char*> typingPractice = {" page 5 ", " mode 8"};

INSTANTIATE_TEST_SUITE_P(Displays, Soak,
    ::testing::Values(
        SoakCase{"colourFromTheStart", DisplayKind::colour80, 1, 1, false, 19850314, wholeCourse},
        SoakCase{"monochromeFromTheStart", DisplayKind::monochrome80, 1, 1, false, 1995, wholeCourse},
        SoakCase{"colourInTheDosPractice", DisplayKind::colour80, 6, 16, true, 6, dosPractice},
        SoakCase{"monochromeInTheDosPractice", DisplayKind::monochrome80, 6, 20, true, 66, dosPractice},
        SoakCase{"colourInTheBasicPractice", DisplayKind::colour80, 7, 6, true, 7, basicPractice},
        SoakCase{"colourInTheSpecialKeys", DisplayKind::colour80, 3, 9, true, 3, specialKeys},
        SoakCase{"monochromeInThePrinterLesson", DisplayKind::monochrome80, 4, 9, true, 4, printerLesson},
        SoakCase{"colourInTheTypingPractice", DisplayKind::colour80, 5, 17, true, 5, typingPractice},
        SoakCase{
            "monochromeInTheTypingPractice", DisplayKind::monochrome80, 5, 30, true, 55, typingPractice}),
    [](const ::testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zeb
