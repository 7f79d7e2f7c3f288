// The window host under a virtual X server (Xvfb), driven by xdotool as a learner's keyboard:
// keys reach the resident module's filter as the right set 1 make and break codes, and the
// window's own pixels (read back through the host's window-picture key) show the machine's
// cells in their colours and glyphs, at 1:1 with --sharp and stretched to 4:3 by default.
// Skipped where Xvfb or xdotool is missing (Debian packages xvfb and xdotool).
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/session.h"
#include "host_watch.h"
#include "platform/errors.h"
#include "platform/host/font.h"
#include "platform/host/interactive.h"
#include "platform/host/render.h"
#include "platform/host/window_host.h"
#include "platform/resident.h"
#include "read_file.h"
#include "screen_grab.h"
#include "system_helpers.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace zeb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::EnvironmentValue;
using test::onPath;

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    return test::waitFor(condition, limit);
}

// Runs a program (no shell) and returns its exit status and standard output.
int runProgram(const std::vector<std::string>& arguments, std::string* output = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    close(pipeEnds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// This process's own window, once it is shown: its X window number in `window`.
bool findWindow(std::string& window)
{
    const std::vector<std::string> search = {"xdotool", "search", "--all", "--onlyvisible", "--pid",
        std::to_string(getpid()), "--name", "ZEB Primer"};
    if (runProgram(search, &window) != 0) return false;
    window = window.substr(0, window.find('\n'));
    return !window.empty();
}

void xdotool(std::vector<std::string> arguments)
{
    // xdotool's --sync waits for ever when the window never comes: bound it.
    arguments.insert(arguments.begin(), {"timeout", "10", "xdotool"});
    ASSERT_EQ(runProgram(arguments), 0);
    std::this_thread::sleep_for(50ms); // let the window take the events in order
}

// One virtual X server of Width x Height for the whole suite, on a display it picks itself.
template <int Width, int Height> class XvfbWindowTest : public ::testing::Test {
public: // the shared checks below drive the fixture
    static inline test::VirtualDisplay server;
    static inline bool serverStarted = false;

    static void SetUpTestSuite()
    {
        if (!onPath("Xvfb") || !onPath("xdotool")) return;
        serverStarted = server.start(std::to_string(Width) + "x" + std::to_string(Height) + "x24");
    }

    static void TearDownTestSuite() { server.stop(); }

    fs::path folder;
    std::optional<EnvironmentValue> displayValue, homeValue, configValue, audioValue, keysValue, busValue;

    void SetUp() override
    {
        if (!onPath("Xvfb") || !onPath("xdotool"))
            GTEST_SKIP() << "needs Xvfb and xdotool (Debian packages xvfb, xdotool)";
        ASSERT_TRUE(serverStarted) << "Xvfb did not start";
        folder = fs::temp_directory_path() / ("zeb_window_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        displayValue.emplace("DISPLAY", server.display());
        homeValue.emplace("HOME", folder.string());
        configValue.emplace("XDG_CONFIG_HOME", (folder / "config").string());
        audioValue.emplace("SDL_AUDIODRIVER", "dummy");
        keysValue.emplace("ZEB_TRACE_KEYS", "1");
        // No session bus here: named as none, so that the host has no need to change the
        // environment itself while the test's thread starts xdotool (session_bus.h).
        busValue.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
    }

    void TearDown() override
    {
        if (!folder.empty()) fs::remove_all(folder);
    }

    Options windowOptions()
    {
        Options options;
        options.host = HostKind::window;
        options.dataDirectory = ZEB_BUILD_DATA_DIR;
        options.printer = "none";
        options.trace = (folder / "trace.txt").string();
        return options;
    }

    // Runs the window host with a session that draws the test screen and then only waits (as a
    // page does), until the host ends the run; `drive` plays the learner meanwhile.
    template <typename Drive>
    int runWindow(
        const Options& options, Machine& m, Drive drive, const std::function<void(Machine&)>& prepare = {})
    {
        const SessionFunction session = [&](Machine& machine, std::string&) {
            configureMachine(machine, options);
            if (prepare) prepare(machine);
            drawTestScreen(machine);
            try {
                for (;;) pollHost(machine);
            } catch (const RunEnded& ended) {
                return ended.exitStatus;
            }
        };
        return runWindowSession(options, m, session, drive);
    }

    // Runs the window host with the session given until the host ends the run; `drive` plays
    // the learner meanwhile.
    template <typename Drive>
    int runWindowSession(const Options& options, Machine& m, const SessionFunction& session, Drive drive)
    {
        int status = -1;
        bool available = false;
        std::string hostError;
        std::atomic<bool> hostEnded = false;
        std::thread host([&] {
#if defined(__SANITIZE_ADDRESS__)
            // What SDL's video and the X libraries keep for the process (D-Bus, the GL driver)
            // is theirs: the leak check covers the rest of the tests.
            __lsan_disable();
#endif
            status = runWindowHost(options, m, session, available);
            if (!available) hostError = SDL_GetError();
            hostEnded = true;
#if defined(__SANITIZE_ADDRESS__)
            __lsan_enable();
#endif
        });
        std::string window;
        bool shown = false;
        waitFor([&] { return (shown = findWindow(window)) || hostEnded; });
        if (shown) {
            xdotool({"windowfocus", "--sync", window});
            drive();
        }
        // F12 Q ends the run. On a loaded machine a window manager may have taken the focus
        // away, or the keys may be lost on the way: give the window the focus again and ask
        // again (a lone F12 that did arrive makes the next F12 a picture, the one after a quit).
        for (int attempt = 0; attempt < 6 && !hostEnded; ++attempt) {
            if (attempt > 0 && shown) xdotool({"windowfocus", "--sync", window});
            xdotool({"key", "F12", "q"});
            waitFor([&] { return hostEnded.load(); }, 5s);
        }
        if (!hostEnded) {
            ADD_FAILURE() << "the window did not take F12 Q";
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        host.join();
        EXPECT_TRUE(shown);
        if (!available) {
            std::string answer;
            runProgram({"timeout", "10", "xdotool", "getdisplaygeometry"}, &answer);
            ADD_FAILURE() << "no window on " << server.display() << " (" << hostError
                          << "); the display answers: " << answer;
        }
        return status;
    }

    static void drawTestScreen(Machine& m)
    {
        for (Cell& cell : m.video.cells) cell = Cell{' ', 0x07};
        const std::string text = "AZ";
        for (size_t i = 0; i < text.size(); ++i)
            cellAt(m, 1, 1 + static_cast<int>(i)) = Cell{static_cast<uint8_t>(text[i]), 0x1E};
        for (int row = 12; row <= 13; ++row) {
            for (int column = 30; column <= 50; ++column) cellAt(m, row, column) = Cell{0xDB, 0x0C};
        }
        cellAt(m, 25, 80) = Cell{'Q', 0x4F};
        m.video.cursorVisible = false;
        markChanged(m);
    }

    // Whether the run's trace so far has `what` in it.
    bool traceShows(const std::string& what)
    {
        return test::readFile((folder / "trace.txt").string()).find(what) != std::string::npos;
    }

    std::vector<std::string> keyLines()
    {
        std::ifstream in(folder / "trace.txt");
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find(" key ");
            if (at != std::string::npos) lines.push_back(line.substr(at + 5));
        }
        return lines;
    }

    std::optional<fs::path> onlyPicture()
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder / "Pictures", error)) return entry.path();
        return std::nullopt;
    }
};

// The characters of a row of the screen, from one column to another.
std::string rowText(const Machine& machine, int row, int from, int to)
{
    std::string text;
    for (int column = from; column <= to; ++column)
        text += static_cast<char>(cellAt(machine, row, column).character);
    return text;
}

// Stands between the machine and the window host and keeps each new sight of the places of the
// screen that `sightOf` reads, so that a test waits for a page to show what it must before the
// next key. The host runs the course in a thread of its own: the test reads under the lock.
struct ScreenWatch {
    Host host{};
    std::function<std::string(const Machine&)> sightOf;
    std::mutex lock;
    std::vector<std::string> sights;

    void look(Machine& m)
    {
        const std::string sight = sightOf(m);
        const std::lock_guard<std::mutex> held(lock);
        if (sights.empty() || sights.back() != sight) sights.push_back(sight);
    }

    bool seen(const std::string& sight)
    {
        const std::lock_guard<std::mutex> held(lock);
        return std::find(sights.begin(), sights.end(), sight) != sights.end();
    }

    bool lastIs(const std::string& sight)
    {
        const std::lock_guard<std::mutex> held(lock);
        return !sights.empty() && sights.back() == sight;
    }

    // A session of the course with this watch between the machine and its host.
    SessionFunction session(const Options& options)
    {
        return [this, &options](Machine& machine, std::string& message) {
            return runSession(
                options, machine, message, [this](Course& c) { test::watchHost(c.machine, *this); });
        };
    }
};

using WindowHostTest = XvfbWindowTest<1280, 1024>;
// The desktop size on which the window used to open at 752x610.
using LargeScreenWindowTest = XvfbWindowTest<1920, 1080>;

TEST_F(WindowHostTest, KeysReachTheFilterAsMakeAndBreakCodes)
{
    Machine m;
    const std::vector<std::string> expected = {
        "30 make char 97", "30 break", // a
        "42 make", "30 make char 65", "30 break", "42 break", // Shift held for A, let go
        "58 make", "58 break", // Caps Lock
        "81 make extended", "81 break extended", // PgDn
        "56 make", "81 make extended", "81 break extended", "56 break", // Alt+PgDn
        "29 make", "70 make extended", "70 break extended", "29 break", // F12 B: Ctrl+Break
    };
    // SDL takes stock of the keys held when it sees the window gain the keyboard, at the time
    // it reads that event: F10 first, and the keys only once F10 has come through, so that
    // none of them is down while it looks.
    auto keysAfterF10 = [&] {
        std::vector<std::string> lines = keyLines();
        const auto marker = std::find(lines.begin(), lines.end(), "68 break");
        return marker == lines.end() ? std::vector<std::string>{}
                                     : std::vector<std::string>(marker + 1, lines.end());
    };
    const int status = runWindow(windowOptions(), m, [&] {
        xdotool({"key", "F10"});
        waitFor([&] { return !keyLines().empty() && keyLines().back() == "68 break"; }, 5s);
        xdotool({"key", "a"});
        xdotool({"keydown", "Shift_L"});
        xdotool({"key", "a"});
        xdotool({"keyup", "Shift_L"});
        xdotool({"key", "Caps_Lock"});
        xdotool({"key", "Next"});
        xdotool({"keydown", "Alt_L"}); // xdotool's "alt+Next" lets Alt go first
        xdotool({"key", "Next"});
        xdotool({"keyup", "Alt_L"});
        xdotool({"key", "F12", "b"});
        waitFor([&] { return keysAfterF10().size() >= expected.size(); }, 5s);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(keysAfterF10(), expected);
    // What the filter made of them: F10 and the letters in the key buffer, Caps Lock on,
    // Alt+PgDn's command posted last, the break flag set.
    const KeyBuffer& keys = m.bios.keyBuffer;
    EXPECT_EQ((keys.tail - keys.head + 16) % 16, 3);
    EXPECT_EQ(keys.words[keys.head], 0x4400);
    EXPECT_EQ(keys.words[(keys.head + 1) % 16], 0x1E61);
    EXPECT_EQ(keys.words[(keys.head + 2) % 16], 0x1E41);
    EXPECT_EQ(peekByte(m, residentSegment, residentKeyboardEntry - breakFlagByte), 1);
    EXPECT_NE(m.bios.shiftFlags & capsLockBit, 0);
    EXPECT_EQ(m.ports.lockLights, capsLight);
    EXPECT_EQ(peekByte(m, residentSegment, residentKeyboardEntry - commandByte), 2);
}

// The special-keys lesson's exploration (keyboard mode 2): the keys a desktop's keyboard gives
// only as modifiers or locks come as code 0 and their scan code, like any other key.
TEST_F(WindowHostTest, ModifiersLockKeysAndTheKeypadArriveAsScanCodesInModeTwo)
{
    Machine m;
    const int status = runWindow(
        windowOptions(), m,
        [&] {
            xdotool({"key", "F10"});
            waitFor([&] { return !keyLines().empty() && keyLines().back() == "68 break"; }, 5s);
            for (const char* key : {"Shift_L", "Control_L", "Alt_L", "Caps_Lock", "KP_Up", "KP_Begin",
                     "KP_Multiply", "Num_Lock", "KP_Up"})
                xdotool({"key", key});
            xdotool({"key", "F12", "c"});
            xdotool({"keydown", "Alt_L"});
            xdotool({"key", "Print"}); // Alt+PrtSc: SysReq
            xdotool({"keyup", "Alt_L"});
            // The run's own trace tells when the last key has come (Alt let go a second time).
            waitFor(
                [&] {
                    const std::vector<std::string> lines = keyLines();
                    return std::count(lines.begin(), lines.end(), "56 break") >= 2;
                },
                5s);
        },
        [](Machine& machine) { writeSharedByte(machine, modeByte, 2); });
    EXPECT_EQ(status, 0);
    std::vector<int> scans;
    const KeyBuffer& keys = m.bios.keyBuffer;
    for (int at = keys.head; at != keys.tail; at = (at + 1) % 16) scans.push_back(keys.words[at]);
    const std::vector<int> expected = {68 << 8, 42 << 8, 29 << 8, 56 << 8, 58 << 8, 72 << 8, 76 << 8, 55 << 8,
        69 << 8, 72 << 8, 58 << 8, 56 << 8, 84 << 8};
    EXPECT_EQ(scans, expected);
    EXPECT_EQ(m.bios.shiftFlags & (capsLockBit | numLockBit | scrollLockBit), 0) << "no lock state changed";
    EXPECT_EQ(peekByte(m, residentSegment, residentKeyboardEntry - commandByte), 0);
}

// The same keys on the lesson's own exploration pages: each shows its page, and Caps Lock its
// light, in the trace the window host keeps.
TEST_F(WindowHostTest, TheExplorationShowsEachKeyTheWindowGives)
{
    Machine m;
    Options options = windowOptions();
    options.startSection = 3;
    options.startPage = 9;
    // Each key's page names it on row 15: the next key waits for it.
    ScreenWatch watch;
    watch.sightOf = [](const Machine& machine) { return rowText(machine, 15, 4, 26); };
    const int status = runWindowSession(options, m, watch.session(options), [&] {
        waitFor([&] { return traceShows("mode 2"); }, 5s);
        const std::pair<const char*, std::string> keys[] = {{"Shift_L", "The left Shift key"},
            {"Control_L", "Ctrl"}, {"Alt_L", "Alt"}, {"Caps_Lock", "Caps Lock"},
            {"KP_Up", "Keypad 8, the up arrow"}};
        for (const auto& [key, heading] : keys) {
            xdotool({"key", key});
            EXPECT_TRUE(waitFor([&] {
                return watch.lastIs(heading + std::string(23 - heading.size(), ' '));
            })) << key;
        }
    });
    EXPECT_EQ(status, 0);
    // The last key's page is on the screen, the lights went on for Caps Lock and no lock state
    // of the machine changed.
    const std::string heading = rowText(m, 15, 4, 26);
    EXPECT_EQ(heading, "Keypad 8, the up arrow ");
    EXPECT_TRUE(traceShows("lights 4"));
    for (const char* make : {"42 make", "29 make", "56 make", "58 make", "72 make"})
        EXPECT_TRUE(traceShows(make)) << make;
    EXPECT_EQ(m.bios.shiftFlags & (capsLockBit | numLockBit | scrollLockBit), 0);
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

Picture readPicture(const fs::path& path)
{
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

TEST_F(WindowHostTest, SharpWindowShowsTheRenderedScreenPixelForPixel)
{
    Options options = windowOptions();
    options.sharpScaling = true; // 1280x1024 leaves room for 1:1 only
    Machine m;
    const int status = runWindow(options, m, [&] {
        xdotool({"key", "F12", "w"});
        waitFor([&] { return onlyPicture().has_value(); }, 5s);
    });
    EXPECT_EQ(status, 0);
    const std::optional<fs::path> path = onlyPicture();
    ASSERT_TRUE(path);
    const Picture shown = readPicture(*path);

    Font font;
    std::string error;
    ASSERT_TRUE(loadFont(std::string(ZEB_BUILD_DATA_DIR) + "/" + fontFileName, font, error)) << error;
    Image expected;
    renderMachine(m, font, RenderOptions{}, 0, expected);
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    int differing = 0, stripDiffering = 0;
    const int stripY = stripTop(RenderOptions{});
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const bool differs =
                shown.at(x, y) != expected.pixels[static_cast<size_t>(y) * expected.width + x];
            (y < stripY ? differing : stripDiffering) += differs;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(stripDiffering, 0) << "the strip says that --sharp shows square pixels here";
    // A few cells by hand: the border, 'A' yellow on blue (its crossbar on glyph row 8 of the
    // VGA-style font), the red block, 'Q' white on red in the corner.
    const int border = RenderOptions{}.borderPixels;
    auto cell = [&](int row, int column, int x, int y) {
        return shown.at(
            border + (column - 1) * cellWidthPixels + x, border + (row - 1) * cellHeightPixels + y);
    };
    EXPECT_EQ(shown.at(2, 2), 0x000000u);
    EXPECT_EQ(cell(1, 1, 0, 0), 0x0000AAu);
    EXPECT_EQ(cell(1, 1, 1, 8), 0xFFFF55u);
    EXPECT_EQ(cell(12, 40, 4, 8), 0xFF5555u);
    EXPECT_EQ(cell(25, 80, 8, 15), 0xAA0000u);
}

// The window opens at 85% of the desktop's height, its picture stretched to 4:3 (720x400 text
// shown 4:3, the border and the strip with it).
template <typename Fixture> void expectLargeFourByThreeWindow(Fixture& test, int screenHeight)
{
    Machine m;
    const int status = test.runWindow(test.windowOptions(), m, [&] {
        xdotool({"key", "F12", "w"});
        waitFor([&] { return test.onlyPicture().has_value(); }, 5s);
    });
    EXPECT_EQ(status, 0);
    const std::optional<fs::path> path = test.onlyPicture();
    ASSERT_TRUE(path);
    const Picture shown = readPicture(*path);
    const int imageWidth = renderedWidth(RenderOptions{}), imageHeight = renderedHeight(RenderOptions{});
    EXPECT_NEAR(shown.height, screenHeight * 0.85, 2);
    EXPECT_NEAR(static_cast<double>(shown.width) / shown.height, imageWidth / (imageHeight * 1.35), 0.005);
    // The red block of rows 12 and 13 spans picture rows 16 + 11 x 16 .. 16 + 13 x 16, scaled.
    const double scaleX = static_cast<double>(shown.width) / imageWidth;
    const double scaleY = static_cast<double>(shown.height) / imageHeight;
    const int x = static_cast<int>((16 + 39 * cellWidthPixels + 4) * scaleX);
    int top = -1, bottom = -1;
    for (int y = 0; y < shown.height; ++y) {
        if (shown.at(x, y) == 0xFF5555u) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    EXPECT_NEAR(top, (16 + 11 * 16) * scaleY, 1.5);
    EXPECT_NEAR(bottom + 1, (16 + 13 * 16) * scaleY, 1.5);
    EXPECT_EQ(shown.at(x, (top + bottom) / 2), 0xFF5555u);
}

TEST_F(WindowHostTest, TypingLessonSeesShiftHeldAndReleased)
{
    // Page 6 of the typing lesson, Caps Lock on: the letter-case light goes out while Shift is
    // held, and the letter typed then is small; once Shift is let go the light is on again and
    // the next letter is a capital. Each key waits for the page to show the one before.
    const std::string capitals = "  CAPITAL LETTERS  ", small = "   small letters   ";
    Machine m;
    Options options = windowOptions();
    options.startSection = 5;
    options.startPage = 6;
    ScreenWatch watch;
    watch.sightOf = [](const Machine& machine) {
        return rowText(machine, 20, 8, 26) + "|" + rowText(machine, 13, 8, 9);
    };
    const int status = runWindowSession(options, m, watch.session(options), [&] {
        ASSERT_TRUE(waitFor([&] { return traceShows(" mode 8"); }, 60s)); // the lesson typed
        xdotool({"key", "Caps_Lock"});
        EXPECT_TRUE(waitFor([&] { return watch.lastIs(capitals + "|  "); }));
        xdotool({"keydown", "Shift_L"});
        EXPECT_TRUE(waitFor([&] { return watch.lastIs(small + "|  "); }));
        xdotool({"key", "a"});
        EXPECT_TRUE(waitFor([&] { return watch.lastIs(small + "|a "); }));
        xdotool({"keyup", "Shift_L"});
        EXPECT_TRUE(waitFor([&] { return watch.lastIs(capitals + "|a "); }));
        xdotool({"key", "b"});
        EXPECT_TRUE(waitFor([&] { return watch.lastIs(capitals + "|aB"); }));
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(watch.seen(small + "|a ")) << "the letter typed with Shift held is small";
    EXPECT_EQ(rowText(m, 20, 8, 26), capitals);
    EXPECT_EQ(rowText(m, 13, 8, 9), "aB");
}

// The printer lesson's last page in real time: it prints its lines, then Shift+PrtSc, as the
// window takes it from the keyboard, sends them to the printer file.
TEST_F(WindowHostTest, PrinterLessonCopiesPageNineOnShiftPrtSc)
{
    Machine m;
    Options options = windowOptions();
    options.startSection = 4;
    options.startPage = 9;
    const fs::path printed = folder / "copy.txt";
    options.printer = "file:" + printed.string();
    const auto printedLines = [&] {
        std::ifstream in(printed);
        return static_cast<int>(
            std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    };
    const int status = runWindowSession(
        options, m,
        [&](Machine& machine, std::string& message) { return runSession(options, machine, message); },
        [&] {
            // Waiting for the copy: the page has printed its seven lines.
            ASSERT_TRUE(waitFor([&] { return traceShows(" mode 5"); }, 60s));
            xdotool({"keydown", "Shift_L"});
            xdotool({"key", "Print"});
            xdotool({"keyup", "Shift_L"});
            EXPECT_TRUE(waitFor([&] { return printedLines() >= 16; }, 10s));
        });
    EXPECT_EQ(status, 0);
    std::ifstream in(printed);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 16u); // seven lines and the row below them, each with a blank line
    EXPECT_EQ(lines[0], "COPYING THE SCREEN" + std::string(32, ' ') + "\r");
    EXPECT_EQ(lines[1], " \r");
    EXPECT_EQ(lines[14], std::string(50, ' ') + "\r");
    EXPECT_TRUE(traceShows(" mode 1"));
}

// F12 D holds Ctrl and Alt while the page takes the Del key: the restart page goes on.
TEST_F(WindowHostTest, FTwelveDRestartsOnTheRestartPage)
{
    Machine m;
    Options options = windowOptions();
    options.startSection = 6;
    options.startPage = 16;
    const int status = runWindowSession(
        options, m,
        [&](Machine& machine, std::string& message) { return runSession(options, machine, message); },
        [&] {
            ASSERT_TRUE(waitFor([&] { return traceShows(" mode 7"); }, 60s));
            xdotool({"key", "F12", "d"});
            EXPECT_TRUE(waitFor([&] { return traceShows(" page 6 17"); }, 10s));
        });
    EXPECT_EQ(status, 0);
}

// F12 M puts the course map over the screen (the learner's section picked out); a digit goes to
// each section's first page in turn, Esc takes the map away and the page keys are the course's
// again. Each section chosen is marked as visited.
TEST_F(WindowHostTest, TheCourseMapGoesToEachSectionAndEscGoesBack)
{
    Machine m;
    Options options = windowOptions();
    options.sharpScaling = true; // 1:1, to read the map's cells from the picture
    options.startSection = 2;
    options.startPage = 3;
    const auto traceShows = [&](const std::string& what) {
        std::ifstream in(folder / "trace.txt");
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all.find(what) != std::string::npos;
    };
    std::optional<Picture> mapShown;
    const int status = runWindowSession(
        options, m,
        [&](Machine& machine, std::string& message) { return runSession(options, machine, message); },
        [&] {
            ASSERT_TRUE(waitFor([&] { return traceShows(" page 2 3"); }, 30s));
            xdotool({"key", "F12", "m"});
            xdotool({"key", "F12", "w"});
            ASSERT_TRUE(waitFor([&] { return onlyPicture().has_value(); }, 5s));
            mapShown = readPicture(*onlyPicture());
            xdotool({"key", "Escape"});
            xdotool({"key", "Next"}); // PgDn: the course's again
            ASSERT_TRUE(waitFor([&] { return traceShows(" page 2 4"); }, 10s));
            EXPECT_FALSE(traceShows(" cmd 2")) << "Esc goes back with nothing posted";
            // The way to a section passes through the ones before it: the last page the
            // trace names is where it ended.
            const auto lastPage = [&] {
                std::ifstream in(folder / "trace.txt");
                std::string last;
                for (std::string line; std::getline(in, line);) {
                    if (const size_t at = line.find(" page "); at != std::string::npos)
                        last = line.substr(at + 6);
                }
                return last;
            };
            for (int section : {8, 1, 7, 3, 5, 4, 6, 2}) {
                xdotool({"key", "F12", "m"});
                xdotool({"key", std::to_string(section)});
                EXPECT_TRUE(waitFor([&] { return lastPage() == std::to_string(section) + " 1"; }, 15s))
                    << section << ": " << lastPage();
            }
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m.visitedSections, 0xFF);
    ASSERT_TRUE(mapShown);
    // The map's box is light grey; the row of section 2, where the learner is, is black.
    const int border = RenderOptions{}.borderPixels;
    auto paper = [&](int row, int column) {
        return mapShown->at(border + (column - 1) * cellWidthPixels, border + (row - 1) * cellHeightPixels);
    };
    EXPECT_EQ(paper(5, 40), 0xAAAAAAu);
    EXPECT_EQ(paper(6, 40), 0xAAAAAAu) << "section 1";
    EXPECT_EQ(paper(7, 40), 0x000000u) << "section 2";
    EXPECT_EQ(paper(8, 40), 0xAAAAAAu) << "section 3";
}

TEST_F(WindowHostTest, DefaultWindowIsStretchedToFourByThree)
{
    expectLargeFourByThreeWindow(*this, 1024);
}

TEST_F(LargeScreenWindowTest, DefaultWindowFillsMostOfAFullHdScreen)
{
    expectLargeFourByThreeWindow(*this, 1080);
}

// The window draws on the processor, into the window's own pixels: no OpenGL library (nor the
// software GL's LLVM) is loaded into the process for it.
TEST_F(WindowHostTest, NoOpenGlLibraryIsLoaded)
{
    Machine m;
    std::string maps;
    const int status = runWindow(windowOptions(), m, [&] {
        xdotool({"key", "F12", "w"}); // a frame drawn and read back
        waitFor([&] { return onlyPicture().has_value(); }, 5s);
        maps = test::readFile("/proc/self/maps");
    });
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(maps.empty());
    for (const char* library : {"libGL", "libEGL", "libGLX", "_dri.so", "libLLVM", "libgallium"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

// F12 F12's picture is the screen as the window shows it: 4:3 by default (752x432 stretched
// to 752x583), square pixels with --aspect square.
TEST_F(WindowHostTest, FTwelveFTwelveSavesTheScreenInTheWindowsShape)
{
    for (const Aspect aspect : {Aspect::fourByThree, Aspect::square}) {
        SCOPED_TRACE(aspect == Aspect::square ? "square" : "4:3");
        fs::remove_all(folder / "Pictures");
        Options options = windowOptions();
        options.aspect = aspect;
        Machine m;
        const int status = runWindow(options, m, [&] {
            xdotool({"key", "F12", "F12"});
            waitFor([&] { return onlyPicture().has_value(); }, 5s);
        });
        EXPECT_EQ(status, 0);
        const std::optional<fs::path> path = onlyPicture();
        ASSERT_TRUE(path);
        const Picture picture = readPicture(*path);
        EXPECT_EQ(picture.width, 752);
        EXPECT_EQ(picture.height, aspect == Aspect::square ? 432 : 583);
    }
}

// F11 in the window as a learner sees it on the display: the whole picture over the whole
// screen (the corner cell at the bottom right, in its red, where 4:3 puts it), and F11 again
// gives back the window as it was, pixel for pixel.
template <typename Fixture> void expectWholeFullScreenAndBack(Fixture& test)
{
    Machine m;
    const std::string display = Fixture::server.display();
    test::ScreenPicture before, full, after;
    const int imageWidth = renderedWidth(RenderOptions{}), imageHeight = renderedHeight(RenderOptions{});
    const auto cornerShows = [&](const test::ScreenPicture& screen) {
        if (screen.width == 0) return false;
        const SDL_Rect placed =
            pictureRect(screen.width, screen.height, imageWidth, imageHeight, Aspect::fourByThree, false);
        // The middle of the top of cell (25, 80): red paper.
        const double sx = static_cast<double>(placed.w) / imageWidth,
                     sy = static_cast<double>(placed.h) / imageHeight;
        const int x = placed.x + static_cast<int>((16 + 79 * cellWidthPixels + 4) * sx);
        const int y = placed.y + static_cast<int>((16 + 24 * cellHeightPixels + 1) * sy);
        return screen.at(x, y) == 0xAA0000u && screen.at(screen.width / 2, 2) == 0;
    };
    const int status = test.runWindow(test.windowOptions(), m, [&] {
        // The window's first picture, settled: two looks alike, the corner's red in them.
        test::ScreenPicture last;
        EXPECT_TRUE(waitFor(
            [&] {
                last = std::exchange(before, test::grabScreen(display));
                return before.pixels == last.pixels &&
                    std::count(before.pixels.begin(), before.pixels.end(), 0xAA0000u) > 0;
            },
            5s));
        xdotool({"key", "F11"});
        EXPECT_TRUE(waitFor([&] { return cornerShows(full = test::grabScreen(display)); }, 5s));
        xdotool({"key", "F11"});
        EXPECT_TRUE(waitFor(
            [&] {
                after = test::grabScreen(display);
                return after.pixels == before.pixels;
            },
            5s));
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(cornerShows(full)) << "the full screen shows the whole picture";
    EXPECT_EQ(after.pixels, before.pixels) << "the window comes back as it was";
}

TEST_F(WindowHostTest, FullScreenWithoutAWindowManagerShowsTheWholePicture)
{
    ASSERT_FALSE(test::windowManagerRunsOn(server.display()));
    expectWholeFullScreenAndBack(*this);
}

// The same screen with a small window manager (Debian's openbox) looking after the windows.
class WindowManagerTest : public WindowHostTest {
public:
    static inline pid_t manager = -1;

    static void SetUpTestSuite()
    {
        WindowHostTest::SetUpTestSuite();
        if (!serverStarted || !onPath("openbox")) return;
        const std::string displayVariable = "DISPLAY=" + server.display();
        std::vector<char*> environment;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("DISPLAY=", 0) != 0) environment.push_back(*e);
        environment.push_back(const_cast<char*>(displayVariable.c_str()));
        environment.push_back(nullptr);
        char name[] = "openbox";
        char* argv[] = {name, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&manager, "openbox", &actions, nullptr, argv, environment.data()) != 0) manager = -1;
        posix_spawn_file_actions_destroy(&actions);
        test::waitFor([] { return test::windowManagerRunsOn(server.display()); }, 10s, 20ms);
    }

    static void TearDownTestSuite()
    {
        if (manager > 0) {
            kill(manager, SIGTERM);
            waitpid(manager, nullptr, 0);
        }
        manager = -1;
        WindowHostTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        if (!onPath("openbox")) GTEST_SKIP() << "needs openbox (Debian package openbox)";
        WindowHostTest::SetUp();
    }
};

TEST_F(WindowManagerTest, FullScreenWithAWindowManagerShowsTheWholePicture)
{
    ASSERT_TRUE(test::windowManagerRunsOn(server.display()));
    expectWholeFullScreenAndBack(*this);
}

// The first window on desktops of several sizes (their usable areas), and where --sharp keeps
// 4:3 with whole multiples and where it cannot (the strip then says so).
TEST(WindowPlacement, OpensLargeWithItsShapeAndSharpSaysWhenItDropsFourByThree)
{
    const int imageWidth = renderedWidth(RenderOptions{}), imageHeight = renderedHeight(RenderOptions{});
    ASSERT_EQ(imageWidth, 752);
    ASSERT_EQ(imageHeight, 452);
    struct Case {
        int usableWidth, usableHeight;
        Aspect aspect;
        bool sharp;
        int width, height;
        bool aspectKept;
    };
    const Case cases[] = {
        {1920, 1080, Aspect::fourByThree, false, 1131, 918, true}, // was 752x610
        {1280, 1024, Aspect::fourByThree, false, 1072, 870, true},
        {1920, 1080, Aspect::square, false, 1527, 918, true},
        {1024, 600, Aspect::fourByThree, false, 629, 510, true}, // a small screen: scaled down
        {1920, 1080, Aspect::fourByThree, true, 1504, 904, false}, // 2x2: square pixels
        {2560, 1600, Aspect::fourByThree, true, 1504, 1356, true}, // 2x3: near 4:3
        {1920, 1080, Aspect::square, true, 1504, 904, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.usableWidth) + "x" + std::to_string(c.usableHeight) +
            (c.sharp ? " sharp" : "") + (c.aspect == Aspect::square ? " square" : ""));
        Options options;
        options.aspect = c.aspect;
        options.sharpScaling = c.sharp;
        int width = 0, height = 0;
        initialWindowSize(options, c.usableWidth, c.usableHeight, imageWidth, imageHeight, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        bool kept = false;
        const SDL_Rect placed = pictureRect(width, height, imageWidth, imageHeight, c.aspect, c.sharp, &kept);
        EXPECT_EQ(kept, c.aspectKept);
        EXPECT_EQ(placed.w, width) << "the picture fills the window it opened";
        EXPECT_EQ(placed.h, height);
    }
}

} // namespace
} // namespace zeb
