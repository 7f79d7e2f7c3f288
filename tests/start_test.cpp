// Where a run begins and how the next one comes back: --start refuses pages outside their
// section (status 2, before any host starts), headless runs repeat without --clock, the kept
// place is written whole and never through a planted link, and --continue starts there. Also
// the script's expect with a quoted text, leading blanks included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "app/place.h"
#include "app/session.h"
#include "golden.h"
#include "platform/console.h"
#include "platform/host/script.h"
#include "system_helpers.h"

extern char** environ;

namespace zeb {
namespace {

namespace fs = std::filesystem;
using test::EnvironmentValue;
using test::readFile;

// Runs the program with `arguments`, its standard input and output on /dev/null and its
// standard error into `errors`; its exit status.
int runProgram(const std::vector<std::string>& arguments, std::string& errors, const fs::path& errorFile)
{
    std::vector<std::string> all = {(fs::path(ZEB_BUILD_DATA_DIR).parent_path() / "zebprimer").string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) return -1;
    errors = readFile(errorFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StartTest : public ::testing::Test {
protected:
    fs::path folder;
    std::optional<EnvironmentValue> stateHome;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zeb-start-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        stateHome.emplace("XDG_STATE_HOME", (folder / "state").string());
    }
    void TearDown() override
    {
        stateHome.reset();
        if (!folder.empty()) fs::remove_all(folder);
    }
    fs::path placeFile() const { return folder / "state" / "zebprimer" / "place"; }
};

TEST_F(StartTest, PagesOutsideTheirSectionAreRefusedWithStatusTwo)
{
    struct Case {
        const char* start;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        {"1.3", "--start 1.3: section 1 has pages 1 to 2"},
        {"6.25", "--start 6.25: section 6 has pages 1 to 24"},
        {"8.2", "--start 8.2: section 8 has page 1 only"},
        {"5.999", "--start 5.999: section 5 has pages 1 to 32"},
        {"3.0", "--start 3.0: section 3 has pages 1 to 10"},
        {"1.2", ""},
        {"6.24", ""},
        {"8", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Options options = test::headlessOptions();
        std::string error;
        ASSERT_TRUE(parseOptions({"--script", "-", "--start", c.start}, options, error)) << error;
        const HeadlessResult run = runHeadlessScript(options, "wait 1\n");
        EXPECT_EQ(run.status, *c.message ? 2 : 0);
        EXPECT_EQ(run.errors, *c.message ? "zebprimer: " + std::string(c.message) + "\n" : "");
    }
    // The program says so before it looks for a window or a terminal.
    std::string errors;
    EXPECT_EQ(runProgram({"--host", "terminal", "--start", "1.3"}, errors, folder / "errors.txt"), 2);
    EXPECT_EQ(errors, "zebprimer: --start 1.3: section 1 has pages 1 to 2\n");
    EXPECT_EQ(runProgram({"--continue", "--start", "2"}, errors, folder / "errors.txt"), 2);
}

// A terminal that says it cannot draw (TERM=dumb) is named as the reason, with what to use.
TEST_F(StartTest, ADumbTerminalSaysItCannotDrawAndWhatToUse)
{
    const EnvironmentValue dumb("TERM", "dumb"), noDisplay("DISPLAY", ""), noWayland("WAYLAND_DISPLAY", "");
    std::string errors;
    // Asked for, and found with no display.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--host", "terminal"}, {}}) {
        SCOPED_TRACE(arguments.size());
        EXPECT_EQ(runProgram(arguments, errors, folder / "errors.txt"), 2);
        EXPECT_EQ(errors,
            "zebprimer: this terminal (TERM=dumb) cannot draw the course's screen; run it in a terminal "
            "that can (an xterm, tmux, kitty), in a window (--host window), or with a script (--host "
            "headless --script FILE)\n");
    }
}

// A window asked for where none can open: one line of ours says why, and nothing of the video
// libraries'.
TEST_F(StartTest, AWindowThatCannotOpenSaysWhyInOneLine)
{
    const EnvironmentValue noWayland("WAYLAND_DISPLAY", ""), noDriver("SDL_VIDEODRIVER", "");
    const std::string rest = "; --host terminal runs the course in a terminal\n";
    std::string errors;
    {
        const EnvironmentValue noDisplay("DISPLAY", "");
        EXPECT_EQ(runProgram({"--host", "window"}, errors, folder / "errors.txt"), 2);
        EXPECT_EQ(errors,
            "zebprimer: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)" + rest);
    }
    const EnvironmentValue nobodysDisplay("DISPLAY", ":4321");
    // What SDL's video opens on the way (D-Bus) stays with the libraries: a sanitized build's
    // leak check would add its own report.
    const EnvironmentValue noLeakCheck("ASAN_OPTIONS", "detect_leaks=0");
    EXPECT_EQ(runProgram({"--host", "window"}, errors, folder / "errors.txt"), 2);
    EXPECT_EQ(errors, "zebprimer: cannot open a window on this display" + rest);
}

TEST_F(StartTest, HeadlessRunsRepeatWithoutAClockAndClockNowTakesTheHosts)
{
    // The title's tune is paced by the tick, whose phase follows the machine's time of day.
    Options options = test::headlessOptions();
    options.clockGiven = false;
    const std::string script = "wait 6\nscreen\n";
    const HeadlessResult first = runHeadlessScript(options, script);
    sleep(1); // the host's clock moves on; the machine's must not
    const HeadlessResult second = runHeadlessScript(options, script);
    EXPECT_EQ(first.status, 0);
    EXPECT_NE(first.trace.find("tone"), std::string::npos);
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(first.screens, second.screens);

    // The fixed moment is the one --clock names in the help.
    Options given = options;
    std::string error;
    ASSERT_TRUE(parseOptions({"--script", "-", "--clock", headlessClockStart}, given, error));
    EXPECT_EQ(runHeadlessScript(given, script).trace, first.trace);

    ASSERT_TRUE(parseOptions({"--script", "-", "--clock", "now"}, options, error));
    EXPECT_TRUE(options.clockNow);
    Machine m;
    options.host = HostKind::headless;
    configureMachine(m, options);
    EXPECT_NEAR(
        static_cast<double>(m.calendar.startCivilSeconds), static_cast<double>(hostCivilSecondsNow()), 2);
}

TEST_F(StartTest, ThePlaceIsKeptWholeAndNeverThroughAPlantedLink)
{
    EXPECT_FALSE(loadPlace());
    std::string error;
    ASSERT_TRUE(savePlace({6, 15}, error)) << error;
    EXPECT_EQ(readFile(placeFile()), "6.15\n");
    EXPECT_EQ(fs::status(placeFile().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_TRUE(loadPlace());
    EXPECT_EQ(loadPlace()->section, 6);
    EXPECT_EQ(loadPlace()->page, 15);

    // What a run killed while it wrote left behind is taken away; a running writer's file stays.
    const fs::path stale = placeFile().parent_path() / "place.new-999999999";
    const fs::path running = placeFile().parent_path() / ("place.new-" + std::to_string(getppid()));
    std::ofstream(stale) << "6.1\n";
    std::ofstream(running) << "6.2\n";
    ASSERT_TRUE(savePlace({6, 15}, error)) << error;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    fs::remove(running);

    // A link planted where the place goes is replaced, its target left alone.
    const fs::path target = folder / "precious.txt";
    std::ofstream(target) << "mine\n";
    fs::remove(placeFile());
    fs::create_symlink(target, placeFile());
    EXPECT_FALSE(loadPlace()) << "a link is not read either";
    ASSERT_TRUE(savePlace({2, 3}, error)) << error;
    EXPECT_EQ(readFile(target), "mine\n");
    EXPECT_FALSE(fs::is_symlink(placeFile()));
    EXPECT_EQ(readFile(placeFile()), "2.3\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(placeFile().parent_path()), fs::directory_iterator{}), 1)
        << "no temporary file is left behind";

    // A link in place of the folder is not followed at all.
    const fs::path elsewhere = folder / "elsewhere";
    fs::create_directories(elsewhere);
    fs::remove_all(placeFile().parent_path());
    fs::create_directory_symlink(elsewhere, placeFile().parent_path());
    EXPECT_FALSE(savePlace({2, 3}, error));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_FALSE(loadPlace());

    // What is not a page of the course is no place.
    fs::remove(placeFile().parent_path());
    for (const char* text : {"6.25\n", "0.1\n", "6\n", "6.15 and more\n", "", "x.y\n"}) {
        SCOPED_TRACE(text);
        fs::create_directories(placeFile().parent_path());
        std::ofstream(placeFile(), std::ios::trunc) << text;
        EXPECT_FALSE(loadPlace());
    }
}

TEST_F(StartTest, ContinueStartsWhereTheLastRunStopped)
{
    Options options = test::headlessOptions();
    options.continueRun = true;
    HeadlessResult run = runHeadlessScript(options, "wait 1\n");
    EXPECT_NE(run.errors.find("the course starts at the beginning"), std::string::npos);
    EXPECT_EQ(run.trace.find("page"), std::string::npos) << "the title plays";

    std::string error;
    ASSERT_TRUE(savePlace({6, 12}, error)) << error;
    run = runHeadlessScript(options, "wait 1\n");
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.trace.find("page 6 12"), std::string::npos);
    EXPECT_EQ(run.trace.find("page"), run.trace.find("page 6 12")) << "no page before it";
}

// --continue without a place to take says why: none kept, a damaged one, or a link in the way
// (named as the reason, never followed); the course starts at the beginning either way, and a
// state folder that is a link is the reason the place cannot be kept either.
TEST_F(StartTest, ContinueSaysWhyThereIsNoPlaceToTake)
{
    const fs::path stateFolder = placeFile().parent_path();
    const fs::path elsewhere = folder / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string told;
    };
    const Case cases[] = {
        {"none", [] {}, "no place kept from an earlier run: the course starts at the beginning"},
        {"damaged",
            [&] {
                fs::create_directories(stateFolder);
                std::ofstream(placeFile()) << "6.9x\n";
            },
            "the place kept in " + placeFile().string() + " is damaged; starting at the beginning"},
        {"place is a link",
            [&] {
                fs::create_directories(stateFolder);
                std::ofstream(folder / "other") << "6.12\n";
                fs::create_symlink(folder / "other", placeFile());
            },
            "the place kept in " + placeFile().string() +
                " is a link, which is not followed; starting at the beginning"},
        {"folder is a link",
            [&] {
                fs::create_directories(elsewhere);
                std::ofstream(elsewhere / "place") << "6.12\n";
                fs::create_directories(stateFolder.parent_path());
                fs::create_directory_symlink(elsewhere, stateFolder);
            },
            "the state folder " + stateFolder.string() +
                " is a link, which is not followed; starting at the beginning"},
    };
    Options options = test::headlessOptions();
    options.continueRun = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "state");
        fs::remove_all(elsewhere);
        c.make();
        const HeadlessResult run = runHeadlessScript(options, "wait 1\n");
        EXPECT_NE(run.errors.find(c.told), std::string::npos) << run.errors;
        EXPECT_EQ(run.trace.find("page"), std::string::npos) << "the title plays";
    }
    std::string error;
    EXPECT_FALSE(savePlace({2, 3}, error));
    EXPECT_EQ(error, "the state folder " + stateFolder.string() + " is a link, which is not followed");
}

// The sections visited are kept with the place, as a second line that a reader of the first
// line alone passes over; a second line that is not theirs gives none, and keeps the place.
TEST_F(StartTest, TheVisitedSectionsAreKeptWithThePlace)
{
    std::string error;
    ASSERT_TRUE(savePlace({5, 6, 0x93}, error)) << error;
    EXPECT_EQ(readFile(placeFile()), "5.6\nvisited 1 2 5 8\n");
    ASSERT_TRUE(loadPlace());
    EXPECT_EQ(loadPlace()->page, 6);
    EXPECT_EQ(loadPlace()->visited, 0x93);
    for (const char* text : {"5.6\nvisited 9\n", "5.6\nvisited\n", "5.6\nseen 1 2\n", "5.6\nvisited 12\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(placeFile(), std::ios::trunc) << text;
        ASSERT_TRUE(loadPlace());
        EXPECT_EQ(loadPlace()->section, 5);
        EXPECT_EQ(loadPlace()->visited, 0);
    }
}

// Once the learner has come to the end, --continue starts again at the beginning, and the line
// at the end of that run says so; before, it names the program as it was started.
TEST_F(StartTest, ContinueAfterTheEndStartsAtTheBeginning)
{
    std::string error;
    ASSERT_TRUE(savePlace({8, 1, 0xFF}, error)) << error;
    Options options = test::headlessOptions();
    options.continueRun = true;
    const HeadlessResult run = runHeadlessScript(options, "wait 1\n");
    EXPECT_NE(run.errors.find("you came to the end last time: the course starts again at the beginning"),
        std::string::npos)
        << run.errors;
    EXPECT_EQ(run.trace.find("page"), std::string::npos) << "the title plays";

    EXPECT_EQ(wayBackLine({8, 1}, "zebprimer"),
        "you have come to the end; zebprimer --continue starts the course again");
    EXPECT_EQ(wayBackLine({6, 15}, "./build/zebprimer"),
        "to go on where you stopped: ./build/zebprimer --continue");
}

// The default printer is one file for all of a learner's printouts, in the user's data folder:
// a second run adds its printout after the first one's, each headed with when it was printed,
// and the path the notice shows is whole, with ~ for the home folder.
TEST_F(StartTest, PrintoutsOfEveryRunAreGatheredInOneFile)
{
    const EnvironmentValue home("HOME", folder.string());
    const EnvironmentValue dataHome("XDG_DATA_HOME", "");
    unsetenv("XDG_DATA_HOME");
    Options options = test::pageOptions(4, 9);
    options.printer.clear();
    const std::string script = "until then try again. within 40\nwait 4\npress Shift+PrtSc\nwait 1\n";
    std::string first;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const HeadlessResult result = runHeadlessScript(options, script);
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_NE(
            result.errors.find("Printer output: ~/.local/share/zebprimer/printouts.txt\n"), std::string::npos)
            << result.errors;
        if (run == 1) first = readFile(folder / ".local/share/zebprimer/printouts.txt");
    }
    const std::string all = readFile(folder / ".local/share/zebprimer/printouts.txt");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(all.substr(0, first.size()), first) << "the newest last";
    const std::regex header("==== Printed \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ====\r\n\r\n\\S");
    const auto headers =
        std::distance(std::sregex_iterator(all.begin(), all.end(), header), std::sregex_iterator());
    EXPECT_EQ(headers, 2) << all;
    EXPECT_EQ(all.rfind("==== Printed ", 0), 0u);
    EXPECT_EQ(all.substr(first.size() + (all.find("====\r\n", first.size() + 5) - first.size())),
        first.substr(first.find("====\r\n", 5)))
        << "the second printout is the first one again";
    EXPECT_EQ(fs::directory_iterator(folder / ".local/share/zebprimer")->path().filename(), "printouts.txt");
}

TEST(WayBack, TheCommandIsNamedAsItWasStarted)
{
    struct Case {
        const char* program;
        const char* startedAs;
        std::string command;
    };
    const Case cases[] = {
        {"zebprimer", nullptr, "zebprimer"}, // found on PATH
        {"./build/zebprimer", nullptr, "./build/zebprimer"},
        {"/usr/local/bin/zebprimer", "", "/usr/local/bin/zebprimer"},
        {"./build/zebprimer", "./setup start", "./setup start"},
        {"../zeb primer/build/zebprimer", nullptr, "'../zeb primer/build/zebprimer'"},
        {"/tmp/it's/zebprimer", nullptr, "'/tmp/it'\\''s/zebprimer'"},
        {"./zeb\x1b[2Jprimer", nullptr, "'./zeb?[2Jprimer'"}, // nothing that drives the terminal
        {"./build/zebprimer", "./setup\x1b] start", "./setup?] start"},
    };
    for (const Case& c : cases) EXPECT_EQ(commandAsStarted(c.program, c.startedAs), c.command) << c.program;
}

// A malformed line is named as a failed check names its line, and the run ends with status 2.
TEST(Script, AMalformedLineIsNamedAsAScriptLine)
{
    const auto run = runHeadlessScript(test::headlessOptions(), "wait 1\n# a comment\nfrobnicate\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "script line 3: unknown command frobnicate\n");
}

TEST(Script, ExpectInQuotesKeepsItsBlanks)
{
    struct Case {
        const char* line;
        const char* text; // nullptr: malformed
    };
    const Case cases[] = {
        {"expect 3 1 \"       1 File(s) copied\"", "       1 File(s) copied"},
        {"expect 3 1    1 File(s) copied", "1 File(s) copied"},
        {"expect 3 1 \"a  \"  ", "a  "},
        {"expect 3 1 \"\"PRINT\"\"", "\"PRINT\""},
        {"expect 3 1 \"", "\""},
        {"expect 3 1 \"\"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptStep> steps;
        std::string error;
        const bool parsed = parseScript(c.line, steps, error);
        EXPECT_EQ(parsed, c.text != nullptr) << error;
        if (parsed && c.text) {
            EXPECT_EQ(steps.at(0).text, c.text);
        }
    }

    // On a screen: the blanks must be there too.
    Options options = test::headlessOptions();
    options.startSection = 1;
    const CourseHook standIn = [](Course& c) {
        c.sectionHandlers[1] = [](Course& course) {
            locate(course.machine, 3, 1);
            printText(course.machine, "       1 File(s) copied");
            for (;;) pollHost(course.machine);
        };
    };
    EXPECT_EQ(
        runHeadlessScript(options, "wait 1\nexpect 3 1 \"       1 File(s) copied\"\n", standIn).status, 0);
    EXPECT_EQ(
        runHeadlessScript(options, "wait 1\nexpect 3 1 \"      1 File(s) copied\"\n", standIn).status, 1);
}

} // namespace
} // namespace zeb
