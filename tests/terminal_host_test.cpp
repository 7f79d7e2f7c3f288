// The terminal host with real terminals: in tmux (legacy input) the screen read back with
// capture-pane matches the machine's screen, colours included, in the three colour modes;
// legacy keys reach the course; a resize shows the notice and redraws; every way out gives the
// terminal back; Caps Lock and Num Lock through F12, a paste, NO_COLOR and Esc's notice. In
// kitty under Xvfb, driven by xdotool, the two Shift keys apart, the lock keys and the letters'
// case arrive as make and break events. The program is started without a shell where it
// can be; where a shell runs it (to read the terminal's mode before and after), the program
// and its arguments are passed as the shell's positional parameters, never pasted into the
// script. Tests whose programs are missing are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_queue.h"
#include "golden.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "system_helpers.h"

extern char** environ;

namespace zeb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::onPath;
using test::readFile;

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return test::waitFor(condition, limit, std::chrono::milliseconds(50));
}

fs::path programPath()
{
    return fs::path(ZEB_BUILD_DATA_DIR).parent_path() / "zebprimer";
}

std::vector<char*> argvOf(std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts a program (found on PATH) with its output to `outputFd` (or nowhere); `extraFd`, when
// given, becomes its descriptor 3.
pid_t startProgram(std::vector<std::string> arguments, int outputFd = -1, int extraFd = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    std::vector<char*> argv = argvOf(arguments);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs a program to its end; its standard output in `output`.
int runProgram(std::vector<std::string> arguments, std::string* output = nullptr)
{
    // Close-on-exec, so that a program that stays behind (the tmux server) does not hold the
    // pipe open: only the copy made its standard output goes to the child.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = startProgram(std::move(arguments), pipeFds[1]);
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process and all its descendants, as /proc lists them now.
std::vector<pid_t> processTree(pid_t root)
{
    std::vector<pid_t> all = {root};
    for (size_t at = 0; at < all.size(); ++at) {
        const std::string pid = std::to_string(all[at]);
        std::istringstream children(readFile("/proc/" + pid + "/task/" + pid + "/children"));
        for (pid_t child = 0; children >> child;) all.push_back(child);
    }
    return all;
}

// Gone, or a zombie that only waits to be reaped.
bool processEnded(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t nameEnd = stat.rfind(')');
    return nameEnd == std::string::npos || stat.compare(nameEnd, 3, ") Z") == 0;
}

// --- The machine's screen, as the host's ZEB_SCREEN_DUMP file gives it ------------------------

struct MachineScreen {
    bool blinkEnabled = true;
    std::vector<Cell> cells; // 25 x 80
};

bool parseDump(const std::string& text, MachineScreen& screen)
{
    std::istringstream in(text);
    std::string word;
    int blink = 1;
    if (!(in >> word >> blink) || word != "blink") return false;
    std::string line;
    std::getline(in, line);
    screen.blinkEnabled = blink != 0;
    screen.cells.clear();
    for (int row = 0; row < screenRows; ++row) {
        if (!std::getline(in, line)) return false;
        std::istringstream cellsText(line);
        std::string hex;
        for (int column = 0; column < screenColumns; ++column) {
            if (!(cellsText >> hex) || hex.size() != 4) return false;
            const auto value = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
            screen.cells.push_back(
                Cell{static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)});
        }
    }
    return true;
}

// --- The terminal's screen, from tmux capture-pane -e ----------------------------------------

struct PaneCell {
    std::string glyph;
    std::string ink = "default";
    std::string paper = "default";
};

// Reads SGR parameters into the colours of the cells that follow.
void applySgr(const std::string& parameters, PaneCell& pen)
{
    std::vector<int> p;
    std::stringstream in(parameters);
    std::string part;
    while (std::getline(in, part, ';')) p.push_back(part.empty() ? 0 : std::stoi(part));
    if (p.empty()) p.push_back(0);
    for (size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        std::string* target = nullptr;
        if (v == 38 || v == 48) {
            target = v == 38 ? &pen.ink : &pen.paper;
            if (i + 4 < p.size() && p[i + 1] == 2) {
                *target = "rgb " + std::to_string(p[i + 2]) + "," + std::to_string(p[i + 3]) + "," +
                    std::to_string(p[i + 4]);
                i += 4;
            } else if (i + 2 < p.size() && p[i + 1] == 5) {
                *target = "256 " + std::to_string(p[i + 2]);
                i += 2;
            }
        } else if (v == 0) {
            pen.ink = pen.paper = "default";
        } else if (v == 39) {
            pen.ink = "default";
        } else if (v == 49) {
            pen.paper = "default";
        } else if (v >= 30 && v <= 37) {
            pen.ink = "16 " + std::to_string(v - 30);
        } else if (v >= 90 && v <= 97) {
            pen.ink = "16 " + std::to_string(v - 90 + 8);
        } else if (v >= 40 && v <= 47) {
            pen.paper = "16 " + std::to_string(v - 40);
        } else if (v >= 100 && v <= 107) {
            pen.paper = "16 " + std::to_string(v - 100 + 8);
        }
    }
}

std::vector<std::vector<PaneCell>> parseCapture(const std::string& text)
{
    std::vector<std::vector<PaneCell>> rows(1);
    PaneCell pen;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = i + 2;
            while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
            if (end < text.size() && text[end] == 'm') applySgr(text.substr(i + 2, end - i - 2), pen);
            i = end + 1;
        } else {
            size_t length = 1;
            const auto lead = static_cast<uint8_t>(c);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            PaneCell cell = pen;
            cell.glyph = text.substr(i, length);
            rows.back().push_back(cell);
            i += length;
        }
    }
    return rows;
}

enum class Colours { direct, indexed256, palette16 };

// The colours of the machine's palette as each mode writes them.
std::string colourName(int colour, Colours mode)
{
    static const char* const rgb[16] = {"0,0,0", "0,0,170", "0,170,0", "0,170,170", "170,0,0", "170,0,170",
        "170,85,0", "170,170,170", "85,85,85", "85,85,255", "85,255,85", "85,255,255", "255,85,85",
        "255,85,255", "255,255,85", "255,255,255"};
    static const int indexed[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    // The terminal's entries run black, red, green, yellow, blue, magenta, cyan, white.
    static const int entry[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    switch (mode) {
    case Colours::direct: return std::string("rgb ") + rgb[colour];
    case Colours::indexed256: return "256 " + std::to_string(indexed[colour]);
    case Colours::palette16: return "16 " + std::to_string(entry[colour]);
    }
    return {};
}

// Empty when the 80x25 grid at (originRow, originColumn) of the pane (0-based) shows the
// machine's screen; else the first difference.
std::string compareScreens(const MachineScreen& machine, const std::vector<std::vector<PaneCell>>& pane,
    int originRow, int originColumn, Colours mode)
{
    for (int row = 0; row < screenRows; ++row) {
        if (originRow + row >= static_cast<int>(pane.size())) return "the pane has too few rows";
        const std::vector<PaneCell>& line = pane[originRow + row];
        for (int column = 0; column < screenColumns; ++column) {
            const Cell& cell = machine.cells[row * screenColumns + column];
            const std::string where =
                "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
            if (originColumn + column >= static_cast<int>(line.size())) return where + ": missing";
            const PaneCell& shown = line[originColumn + column];
            const bool blinks = (cell.attribute & 0x80) && machine.blinkEnabled;
            std::string glyph;
            appendUtf8(glyph, cp437ToUnicode(cell.character));
            if (!blinks && shown.glyph != glyph) {
                return where + ": shows \"" + shown.glyph + "\" for \"" + glyph + "\"";
            }
            const int paper =
                ((cell.attribute >> 4) & 7) | ((cell.attribute & 0x80) && !machine.blinkEnabled ? 8 : 0);
            if (shown.paper != colourName(paper, mode)) {
                return where + ": background " + shown.paper + " for " + colourName(paper, mode);
            }
            if (glyph != " " && shown.ink != colourName(cell.attribute & 0x0F, mode)) {
                return where + ": foreground " + shown.ink + " for " +
                    colourName(cell.attribute & 0x0F, mode);
            }
        }
    }
    return {};
}

// --- tmux --------------------------------------------------------------------------------------

struct PaneRun {
    std::vector<std::string> environment; // NAME=value
    std::vector<std::string> options; // the program's own
    bool throughShell = false; // between two readings of the terminal's mode
    bool pastTheCard = true; // a key takes the start card away
    bool statusLine = false; // the status line under the grid, and no start card
    std::string start = "2.2"; // --start, if any
    // The shell's script; the program and its arguments are $0 and $@.
    std::string shellScript = "stty -g; \"$0\" \"$@\"; echo \"status=$?\"; stty -g; sleep 60";
};

class TerminalInTmux : public ::testing::Test {
protected:
    fs::path folder;
    std::string socket;
    pid_t panePid = -1;
    pid_t programPid = -1;

    void SetUp() override
    {
        if (!onPath("tmux")) GTEST_SKIP() << "tmux is not installed";
        if (!fs::exists(programPath())) GTEST_SKIP() << "the program is not built: " << programPath();
        if (!fs::exists(fs::path(ZEB_BUILD_DATA_DIR) / "C1PGTBL.COL"))
            GTEST_SKIP() << "no tables of section 2";
        std::string pattern = (fs::path(::testing::TempDir()) / "zeb-tmux-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        socket = "zeb-test-" + std::to_string(getpid());
        // One server for the whole test: by default it ends with the last session, and the
        // next run's new-session can reach it while it is still going away (the run is lost).
        std::ofstream(folder / "tmux.conf")
            << "set -s exit-empty off\nset -g remain-on-exit on\nset -g status off\n";
    }

    void TearDown() override
    {
        if (!socket.empty()) endPane({"kill-server"});
        if (!folder.empty()) fs::remove_all(folder);
    }

    // Runs the tmux command that takes the pane away, and waits until the processes that ran in
    // it have ended: the course writes its dump and its kept place into the folder as it goes.
    void endPane(const std::vector<std::string>& command)
    {
        const std::vector<pid_t> processes = panePid > 0 ? processTree(panePid) : std::vector<pid_t>{};
        tmux(command);
        for (pid_t pid : processes) kill(pid, SIGCONT); // a stopped one takes its hangup too
        EXPECT_TRUE(
            waitFor([&] { return std::all_of(processes.begin(), processes.end(), processEnded); }, 15s))
            << "the pane's processes did not end";
        panePid = -1;
    }

    std::string tmux(std::vector<std::string> arguments)
    {
        std::vector<std::string> all = {"tmux", "-L", socket, "-f", (folder / "tmux.conf").string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::string output;
        runProgram(all, &output);
        return output;
    }

    fs::path dumpPath() const { return folder / "screen.txt"; }
    fs::path keyLogPath() const { return folder / "keys.log"; }

    // Starts the course at page 2 of section 2 in a 100x30 pane, and waits for its screen.
    void startCourse(const PaneRun& run)
    {
        endPane({"kill-session", "-t", "zeb"});
        fs::remove(dumpPath());
        std::vector<std::string> command = {"new-session", "-d", "-s", "zeb", "-x", "100", "-y", "30", "env",
            "ZEB_SCREEN_DUMP=" + dumpPath().string(), "ZEB_KEY_LOG=" + keyLogPath().string(),
            "SDL_AUDIODRIVER=dummy", "XDG_STATE_HOME=" + (folder / "state").string()};
        command.insert(command.end(), run.environment.begin(), run.environment.end());
        if (run.throughShell) {
            command.insert(command.end(), {"sh", "-c", run.shellScript});
        }
        command.push_back(programPath().string());
        for (const char* option : {"--host", "terminal", "--printer", "none"}) command.push_back(option);
        if (!run.start.empty()) command.insert(command.end(), {"--start", run.start});
        if (!run.statusLine) command.push_back("--no-status");
        command.insert(command.end(), run.options.begin(), run.options.end());
        tmux(command);
        panePid = std::atoi(tmux({"display", "-p", "-t", "zeb", "#{pane_pid}"}).c_str());
        if (!run.statusLine) {
            // No status line says how to quit: the start card does, until a key.
            ASSERT_TRUE(waitFor(
                [&] { return capture(false).find("Press a key to begin.") != std::string::npos; }, 15s))
                << capture(false);
            if (!run.pastTheCard) return;
            tmux({"send-keys", "-t", "zeb", "Space"});
        }
        ASSERT_TRUE(waitFor([&] { return machineShowsSomething(); }, 15s))
            << "the course did not draw; the pane shows:\n"
            << capture(false);
        programPid = panePid;
        if (run.throughShell) {
            // The program is the shell's child.
            std::istringstream children(readFile(
                "/proc/" + std::to_string(panePid) + "/task/" + std::to_string(panePid) + "/children"));
            children >> programPid;
        }
    }

    bool machineShowsSomething()
    {
        MachineScreen screen;
        if (!parseDump(readFile(dumpPath()), screen)) return false;
        return std::any_of(
            screen.cells.begin(), screen.cells.end(), [](const Cell& c) { return c.character != ' '; });
    }

    std::string capture(bool colours)
    {
        std::vector<std::string> arguments = {"capture-pane", "-p", "-N", "-t", "zeb"};
        if (colours) arguments.push_back("-e");
        return tmux(arguments);
    }

    std::string paneFormat(const std::string& format) { return tmux({"display", "-p", "-t", "zeb", format}); }

    // Compares what the pane shows with the machine's screen. With `freeze`, the program is
    // stopped meanwhile (SIGSTOP), so that the picture and the dump hold still; without (a
    // job-control shell would take a stop for the end of the job), the two are read until they
    // hold still by themselves. A reading can fall between the drawing of a frame and the
    // writing of its dump, so a few tries are allowed.
    std::string screenDifference(Colours mode, bool freeze = true)
    {
        std::string difference = "no try";
        for (int attempt = 0; attempt < 5 && !difference.empty(); ++attempt) {
            if (freeze) kill(programPid, SIGSTOP);
            std::string dump = readFile(dumpPath());
            std::string shown = capture(true);
            waitFor(
                [&] {
                    std::string again = capture(true);
                    std::string dumpAgain = readFile(dumpPath());
                    const bool still = again == shown && dumpAgain == dump;
                    shown = again;
                    dump = dumpAgain;
                    return still;
                },
                2s);
            MachineScreen machine;
            if (!parseDump(dump, machine)) {
                difference = "no screen dump";
            } else {
                // 100x30 around the 80x25 grid: 2 rows above it, 10 columns to its left.
                difference = compareScreens(machine, parseCapture(shown), 2, 10, mode);
            }
            if (freeze) kill(programPid, SIGCONT);
            if (!difference.empty()) std::this_thread::sleep_for(300ms);
        }
        return difference;
    }

    // What the shell around the program printed: the terminal's modes (stty -g) and the
    // statuses the program ended or stopped with.
    struct ShellLines {
        std::vector<std::string> modes;
        std::vector<int> statuses;
    };
    ShellLines shellLines()
    {
        ShellLines found;
        std::istringstream lines(capture(false));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("status=", 0) == 0) found.statuses.push_back(std::atoi(line.c_str() + 7));
            if (line.find(':') != std::string::npos && line.find(' ') == std::string::npos)
                found.modes.push_back(line);
        }
        return found;
    }

    std::vector<std::string> keyLog()
    {
        std::vector<std::string> lines;
        std::istringstream in(readFile(keyLogPath()));
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }
};

TEST_F(TerminalInTmux, ScreenMatchesTheMachineInEveryColourMode)
{
    struct Mode {
        const char* name;
        std::vector<std::string> environment;
        Colours colours;
    };
    const Mode modes[] = {
        {"24-bit colour", {"TERM=xterm-256color", "COLORTERM=truecolor"}, Colours::direct},
        {"256 colours", {"COLORTERM=", "TERM=xterm-256color"}, Colours::indexed256},
        {"16 colours", {"COLORTERM=", "TERM=xterm"}, Colours::palette16},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        startCourse({mode.environment, {}});
        if (HasFatalFailure()) return;
        EXPECT_EQ(screenDifference(mode.colours), "");
        EXPECT_EQ(paneFormat("#{alternate_on} #{wrap_flag}"), "1 0\n") << "alternate screen, no autowrap";
    }
}

TEST_F(TerminalInTmux, LegacyKeysReachTheCourse)
{
    startCourse({{"COLORTERM=truecolor"}, {}});
    if (HasFatalFailure()) return;
    const std::string before = readFile(dumpPath());
    tmux({"send-keys", "-t", "zeb", "PgDn"});
    ASSERT_TRUE(waitFor(
        [&] {
            MachineScreen a, b;
            return parseDump(before, a) && parseDump(readFile(dumpPath()), b) &&
                !std::equal(a.cells.begin(), a.cells.begin() + 10 * screenColumns, b.cells.begin(),
                    [](const Cell& x, const Cell& y) { return x.character == y.character; });
        },
        5s))
        << "PgDn did not turn the page";
    EXPECT_EQ(screenDifference(Colours::direct), "");

    tmux({"send-keys", "-t", "zeb", "-l", "A"});
    tmux({"send-keys", "-t", "zeb", "M-PgDn"});
    ASSERT_TRUE(waitFor([&] { return keyLog().size() >= 10; }, 15s));
    const std::vector<std::string> expected = {
        "make 81 extended", "break 81 extended", // PgDn
        "make 42", "make 30 char 65", "break 30", "break 42", // A, with a Shift
        "make 56", "make 81 extended", "break 81 extended", "break 56", // Alt+PgDn (CSI 6;3~)
    };
    EXPECT_EQ(keyLog(), expected);
}

// A terminal without lock keys: the machine's Caps Lock (F12 C) decides the case of a letter as
// its keyboard would, Shift making it small; the keypad (application keypad mode) comes as the
// keypad's keys, for the machine's Num Lock (F12 N) to make digits or arrows of.
TEST_F(TerminalInTmux, CapsLockAndNumLockThroughFTwelveDecideWhatTheKeysType)
{
    startCourse({{"COLORTERM=truecolor"}, {}});
    if (HasFatalFailure()) return;
    tmux({"send-keys", "-t", "zeb", "-l", "aA"});
    tmux({"send-keys", "-t", "zeb", "F12", "c"});
    tmux({"send-keys", "-t", "zeb", "-l", "aA"});
    tmux({"send-keys", "-t", "zeb", "F12", "c"});
    tmux({"send-keys", "-t", "zeb", "-l", "a"});
    tmux({"send-keys", "-t", "zeb", "KP4", "F12", "n", "KP4"});
    const std::vector<std::string> expected = {
        "make 30 char 97",
        "break 30", // a
        "make 42",
        "make 30 char 65",
        "break 30",
        "break 42", // A, with a Shift
        "make 58",
        "break 58", // F12 C: Caps Lock on
        "make 30 char 65",
        "break 30", // a: a capital
        "make 42",
        "make 30 char 97",
        "break 30",
        "break 42", // Shift and a: small
        "make 58",
        "break 58", // F12 C: off again
        "make 30 char 97",
        "break 30", // a
        "make 75",
        "break 75", // keypad 4, for the machine's Num Lock to decide
        "make 69",
        "break 69", // F12 N
        "make 75",
        "break 75",
    };
    ASSERT_TRUE(waitFor([&] { return keyLog().size() >= expected.size(); }, 15s))
        << ::testing::PrintToString(keyLog());
    EXPECT_EQ(keyLog(), expected);
}

// A paste (bracketed, as tmux gives it) goes in as the DOS practice takes it: it empties the
// machine's 15-key buffer before every line, and none of the 200 characters is lost.
TEST_F(TerminalInTmux, APasteArrivesWholeInTheDosPractice)
{
    PaneRun run{{"COLORTERM=truecolor"}, {}};
    run.start = "6.17";
    startCourse(run);
    if (HasFatalFailure()) return;
    const auto shows = [&](const std::string& text) {
        return waitFor([&] { return capture(false).find(text) != std::string::npos; }, 10s);
    };
    ASSERT_TRUE(shows("Enter new date:")) << capture(false);
    tmux({"send-keys", "-t", "zeb", "Enter"});
    ASSERT_TRUE(shows("Enter new time:")) << capture(false);
    tmux({"send-keys", "-t", "zeb", "Enter"});
    ASSERT_TRUE(shows("A>")) << capture(false);
    std::string text;
    for (int line = 0; line < 27; ++line) text += "dir a:\r";
    text += "dir\rdir b:\r";
    ASSERT_EQ(text.size(), 200u);
    std::ofstream(folder / "paste.txt") << text;
    tmux({"load-buffer", (folder / "paste.txt").string()});
    tmux({"paste-buffer", "-p", "-t", "zeb"});
    EXPECT_TRUE(shows("A>dir b:")) << capture(false);
    EXPECT_TRUE(shows("File not found")) << capture(false);
    const auto count = [&](const std::string& prefix) {
        const std::vector<std::string> log = keyLog();
        return std::count_if(
            log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(waitFor([&] { return count("make 28") == 2 + 29; }, 10s)) << "the Enters given";
    EXPECT_EQ(count("make 32 char 100"), 29) << "every d given";
    EXPECT_EQ(capture(false).find("Bad command"), std::string::npos) << capture(false);
}

// The colour parameters of the SGR sequences in a capture (tmux writes 39 and 49, the
// terminal's own colours, where none was given).
std::vector<int> colourParametersIn(const std::string& captured)
{
    std::vector<int> found;
    for (size_t at = captured.find("\x1b["); at != std::string::npos; at = captured.find("\x1b[", at + 1)) {
        const size_t end = captured.find_first_not_of("0123456789;:", at + 2);
        if (end == std::string::npos || captured[end] != 'm') continue;
        std::istringstream fields(captured.substr(at + 2, end - at - 2));
        std::string field;
        while (std::getline(fields, field, ';')) {
            const int value = std::atoi(field.c_str());
            if ((value >= 30 && value <= 38) || (value >= 40 && value <= 48) || value >= 90)
                found.push_back(value);
        }
    }
    return found;
}

// NO_COLOR: the monochrome display in the terminal's own colours, with bold and reverse and no
// colour codes; a --display on the command line wins.
TEST_F(TerminalInTmux, NoColorDrawsInTheTerminalsOwnColours)
{
    PaneRun run{{"NO_COLOR=1", "COLORTERM=truecolor"}, {}};
    run.start = "6.2";
    startCourse(run);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        waitFor([&] { return capture(false).find("Press PgDn to go on.") != std::string::npos; }, 10s));
    std::string captured = capture(true);
    EXPECT_EQ(colourParametersIn(captured), std::vector<int>{}) << captured;
    EXPECT_NE(captured.find("\x1b[1m"), std::string::npos) << "bright text in bold";

    PaneRun colour{{"NO_COLOR=1", "COLORTERM=truecolor"}, {"--display", "colour"}};
    colour.start = "6.2";
    startCourse(colour);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        waitFor([&] { return capture(false).find("Press PgDn to go on.") != std::string::npos; }, 10s));
    EXPECT_NE(colourParametersIn(capture(true)), std::vector<int>{});
}

// Esc switches the sound: the status line says which way, for a while, then shows what it
// showed before.
TEST_F(TerminalInTmux, EscSaysTheSoundWentOffOrOn)
{
    PaneRun run{{"COLORTERM=truecolor"}, {}};
    run.statusLine = true;
    startCourse(run);
    if (HasFatalFailure()) return;
    const auto shows = [&](const std::string& text, std::chrono::seconds within) {
        return waitFor([&] { return capture(false).find(text) != std::string::npos; }, within);
    };
    tmux({"send-keys", "-t", "zeb", "Escape"});
    EXPECT_TRUE(shows("Sound off (Esc turns it on)", 5s)) << capture(false);
    tmux({"send-keys", "-t", "zeb", "Escape"});
    EXPECT_TRUE(shows("Sound on (Esc turns it off)", 5s)) << capture(false);
    EXPECT_TRUE(waitFor([&] { return capture(false).find("Sound on") == std::string::npos; }, 10s))
        << "the notice stays: " << capture(false);
}

// --trace in the terminal, as in the window: the pages it shows, while the run goes on.
TEST_F(TerminalInTmux, TheTraceNamesThePagesShown)
{
    const fs::path trace = folder / "trace.txt";
    startCourse({{}, {"--trace", trace.string()}});
    if (HasFatalFailure()) return;
    tmux({"send-keys", "-t", "zeb", "PgDn"});
    EXPECT_TRUE(waitFor([&] { return readFile(trace).find(" page 2 3\n") != std::string::npos; }, 10s))
        << readFile(trace);
    EXPECT_NE(readFile(trace).find(" page 2 2\n"), std::string::npos);
}

TEST_F(TerminalInTmux, SmallTerminalShowsANoticeUntilItGrows)
{
    startCourse({{"COLORTERM=truecolor"}, {}});
    if (HasFatalFailure()) return;
    tmux({"resize-window", "-t", "zeb", "-x", "70", "-y", "20"});
    EXPECT_TRUE(waitFor(
        [&] { return capture(false).find("needs a terminal of 80 columns") != std::string::npos; }, 15s))
        << capture(false);
    tmux({"resize-window", "-t", "zeb", "-x", "100", "-y", "30"});
    EXPECT_TRUE(waitFor([&] { return capture(false).find("needs a terminal") == std::string::npos; }, 15s));
    EXPECT_EQ(screenDifference(Colours::direct), "");
}

// The machine's time as of the screen dump's last frame.
double dumpTime(const std::string& dump)
{
    const size_t at = dump.find(" time ");
    return at == std::string::npos ? -1 : std::atof(dump.c_str() + at + 6);
}

// In a terminal one row short the machine stands still (page 2.2 changes its screen every
// 0.55 s of machine time) and goes on where it stopped once the terminal is large enough.
TEST_F(TerminalInTmux, TheMachineStandsStillWhileTheTerminalIsTooSmall)
{
    startCourse({{"COLORTERM=truecolor"}, {}, true}); // the shell keeps what it prints at the end
    if (HasFatalFailure()) return;
    tmux({"resize-window", "-t", "zeb", "-x", "80", "-y", "24"});
    ASSERT_TRUE(waitFor([&] { return capture(false).find("stands still") != std::string::npos; }, 15s))
        << capture(false);
    const std::string notice = capture(false);
    EXPECT_NE(notice.find("This one has 80 columns and 24 rows."), std::string::npos) << notice;
    EXPECT_NE(notice.find("Make the window larger"), std::string::npos) << notice;
    EXPECT_NE(notice.find("F12 then Q quits."), std::string::npos) << notice;
    // The notice is drawn by the hold, after the last frame and its dump: the dump holds still.
    const double stopped = dumpTime(readFile(dumpPath()));
    EXPECT_FALSE(waitFor([&] { return dumpTime(readFile(dumpPath())) != stopped; }, 2s))
        << "a frame was drawn while the terminal was too small";
    tmux({"resize-window", "-t", "zeb", "-x", "100", "-y", "30"});
    ASSERT_TRUE(waitFor([&] { return dumpTime(readFile(dumpPath())) > stopped; }, 15s));
    EXPECT_LT(dumpTime(readFile(dumpPath())) - stopped, 1.2) << "the machine's time went on meanwhile";
    EXPECT_EQ(screenDifference(Colours::direct), "");

    // F12 shows its letters over the last row (there is no status line), Esc takes them away, and
    // F12 Q ends the run with the way back in.
    tmux({"send-keys", "-t", "zeb", "F12"});
    EXPECT_TRUE(waitFor([&] { return capture(false).find("F12 then:  Q quit") != std::string::npos; }, 5s))
        << capture(false);
    tmux({"send-keys", "-t", "zeb", "Escape"});
    EXPECT_TRUE(waitFor([&] { return capture(false).find("F12 then:") == std::string::npos; }, 5s));
    tmux({"send-keys", "-t", "zeb", "F12", "q"});
    EXPECT_TRUE(waitFor(
        [&] {
            return capture(false).find("to go on where you stopped: " + programPath().string() +
                       " --continue") != std::string::npos;
        },
        5s))
        << capture(false);
    EXPECT_EQ(readFile(folder / "state" / "zebprimer" / "place"), "2.2\nvisited 2\n");
}

// The status line names the learner's place. F12 M puts the course map over the screen, and
// the machine stands still under it; Esc takes it away with nothing changed; a digit goes to
// that section's first page by the section keys' commands, through the sections between. The
// sections visited (not those passed through) are kept with the place, and the next run's map
// shows them.
TEST_F(TerminalInTmux, TheCourseMapGoesToASectionAndTheVisitedMarksAreKept)
{
    const fs::path trace = folder / "trace.txt";
    PaneRun run{{"COLORTERM=truecolor"}, {"--trace", trace.string()}};
    run.statusLine = true;
    startCourse(run);
    if (HasFatalFailure()) return;
    const auto shows = [&](const std::string& text) {
        return waitFor([&] { return capture(false).find(text) != std::string::npos; }, 10s);
    };
    EXPECT_TRUE(shows("2 Moving \u00B7 page 2 of 8")) << capture(false);

    tmux({"send-keys", "-t", "zeb", "F12", "m"});
    EXPECT_TRUE(shows("2  Moving through the course   8 pages  you are here, page 2")) << capture(false);
    EXPECT_NE(capture(false).find("3  The special keys           10 pages     "), std::string::npos);
    std::this_thread::sleep_for(300ms);
    const double mapUp = dumpTime(readFile(dumpPath()));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(dumpTime(readFile(dumpPath())), mapUp) << "the machine's time went on under the map";
    tmux({"send-keys", "-t", "zeb", "Escape"});
    EXPECT_TRUE(waitFor([&] { return capture(false).find("Course map") == std::string::npos; }, 5s));
    EXPECT_EQ(readFile(trace).find(" cmd "), std::string::npos) << "Esc goes back with nothing posted";

    tmux({"send-keys", "-t", "zeb", "F12", "m"});
    EXPECT_TRUE(shows("Course map"));
    tmux({"send-keys", "-t", "zeb", "6"});
    EXPECT_TRUE(waitFor([&] { return readFile(trace).find(" page 6 1\n") != std::string::npos; }, 10s))
        << readFile(trace);
    EXPECT_TRUE(shows("6 DOS \u00B7 page 1 of 24")) << capture(false);
    const std::string way = readFile(trace);
    for (const char* passed : {" page 3 1\n", " page 4 1\n", " page 5 1\n"})
        EXPECT_NE(way.find(passed), std::string::npos) << passed;
    size_t commands = 0;
    for (size_t at = way.find(" cmd 2\n"); at != std::string::npos; at = way.find(" cmd 2\n", at + 1))
        ++commands;
    EXPECT_EQ(commands, 4u) << way;

    tmux({"send-keys", "-t", "zeb", "F12", "m"});
    EXPECT_TRUE(shows("6  DOS                        24 pages  you are here, page 1")) << capture(false);
    EXPECT_NE(capture(false).find("2  Moving through the course   8 pages  visited"), std::string::npos);
    EXPECT_NE(capture(false).find("5  Typing on the keyboard     32 pages     "), std::string::npos)
        << "only passed through";
    tmux({"send-keys", "-t", "zeb", "F12", "q"});
    EXPECT_TRUE(waitFor(
        [&] { return readFile(folder / "state" / "zebprimer" / "place") == "6.1\nvisited 2 6\n"; }, 10s))
        << readFile(folder / "state" / "zebprimer" / "place");

    PaneRun again{{"COLORTERM=truecolor"}, {"--continue"}};
    again.statusLine = true;
    again.start.clear();
    startCourse(again);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(shows("6 DOS \u00B7 page 1 of 24")) << capture(false);
    tmux({"send-keys", "-t", "zeb", "F12", "m"});
    EXPECT_TRUE(shows("6  DOS                        24 pages  you are here, page 1")) << capture(false);
    EXPECT_NE(capture(false).find("2  Moving through the course   8 pages  visited"), std::string::npos);
}

// F12 Q quits from the start card too, and gives the terminal back.
TEST_F(TerminalInTmux, FTwelveQQuitsFromTheStartCard)
{
    PaneRun run{{"COLORTERM=truecolor"}, {}, true};
    run.pastTheCard = false;
    startCourse(run);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(machineShowsSomething()) << "the machine waits behind the card";
    tmux({"send-keys", "-t", "zeb", "F12", "q"});
    ASSERT_TRUE(waitFor([&] { return shellLines().modes.size() == 2; }, 15s)) << capture(false);
    const ShellLines lines = shellLines();
    EXPECT_EQ(lines.statuses, std::vector<int>{0});
    EXPECT_EQ(lines.modes[1], lines.modes[0]) << "the terminal's mode";
}

// Without a sound device (ALSA asked for a card that is not there) the run says so in one line
// of its own at the end (named as the window names it), and nothing of the audio libraries'.
TEST_F(TerminalInTmux, NoSoundDeviceIsOneLineOfOurOwn)
{
    PaneRun run{{"COLORTERM=truecolor", "SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99"}, {}, true};
    run.shellScript = "\"$0\" \"$@\"; echo \"status=$?\"; sleep 60";
    startCourse(run);
    if (HasFatalFailure()) return;
    tmux({"send-keys", "-t", "zeb", "F12", "q"});
    ASSERT_TRUE(waitFor([&] { return capture(false).find("status=") != std::string::npos; }, 15s));
    std::vector<std::string> lines;
    std::istringstream shown(capture(false));
    for (std::string line; std::getline(shown, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    const std::vector<std::string> expected = {"zebprimer: no sound device: the course goes on without sound",
        "zebprimer: to go on where you stopped: " + programPath().string() + " --continue", "status=0"};
    EXPECT_EQ(lines, expected);
}

TEST_F(TerminalInTmux, EveryWayOutRestoresTheTerminal)
{
    struct Exit {
        const char* name;
        int signal; // 0: F12 then Q
        int status;
    };
    const Exit exits[] = {
        {"F12 Q", 0, 0},
        {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGINT", SIGINT, 128 + SIGINT},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},
        {"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
        {"SIGUSR1", SIGUSR1, 128 + SIGUSR1},
        {"SIGALRM", SIGALRM, 128 + SIGALRM},
        {"SIGSEGV", SIGSEGV, 128 + SIGSEGV},
        {"SIGILL", SIGILL, 128 + SIGILL},
        {"SIGABRT", SIGABRT, 128 + SIGABRT},
    };
    // Each run goes through a shell that prints the terminal's mode (stty -g) before and after
    // it, and the status it ended with.
    for (const Exit& exit : exits) {
        SCOPED_TRACE(exit.name);
        startCourse({{"COLORTERM=truecolor"}, {}, true});
        if (HasFatalFailure()) return;
        if (exit.signal == 0) {
            tmux({"send-keys", "-t", "zeb", "F12", "q"});
        } else {
            kill(programPid, exit.signal);
        }
        ASSERT_TRUE(waitFor([&] { return shellLines().modes.size() == 2; }, 30s)) << capture(false);
        const ShellLines lines = shellLines();
        EXPECT_EQ(lines.statuses, std::vector<int>{exit.status});
        EXPECT_EQ(lines.modes[1], lines.modes[0]) << "the terminal's mode";
        EXPECT_EQ(paneFormat("#{alternate_on} #{cursor_flag} #{wrap_flag}"), "0 1 1\n");
    }
}

TEST_F(TerminalInTmux, StopAndContinueGiveTheTerminalBackAndTakeItAgain)
{
    // A shell with job control: when the course stops, the shell notes the status and the
    // terminal's mode in a file (its name in the environment), then brings the course back.
    const fs::path stopped = folder / "stopped.txt";
    PaneRun run{{"COLORTERM=truecolor", "ZEB_TEST_STOPPED=" + stopped.string()}, {}, true};
    run.shellScript =
        "set -m; stty -g; \"$0\" \"$@\"; { echo \"status=$?\"; stty -g; } > \"$ZEB_TEST_STOPPED\"; "
        "fg; echo \"status=$?\"; stty -g; sleep 60";
    startCourse(run);
    if (HasFatalFailure()) return;
    kill(programPid, SIGTSTP);
    ASSERT_TRUE(waitFor(
        [&] { return readFile(stopped).find('\n', readFile(stopped).find(':')) != std::string::npos; }, 15s));
    EXPECT_TRUE(waitFor([&] { return paneFormat("#{alternate_on} #{wrap_flag}") == "1 0\n"; }, 15s))
        << "taken again on continuing";
    std::string difference;
    waitFor([&] { return (difference = screenDifference(Colours::direct, false)).empty(); }, 15s);
    EXPECT_EQ(difference, "") << "redrawn on continuing";
    tmux({"send-keys", "-t", "zeb", "F12", "q"});
    ASSERT_TRUE(waitFor([&] { return shellLines().modes.size() == 2; }, 30s)) << capture(false);
    const ShellLines lines = shellLines();
    EXPECT_EQ(lines.statuses, std::vector<int>{0});
    EXPECT_EQ(lines.modes[1], lines.modes[0]) << "the mode at the end";
    std::istringstream whileStopped(readFile(stopped));
    std::string status, mode;
    std::getline(whileStopped, status);
    std::getline(whileStopped, mode);
    EXPECT_EQ(status, "status=" + std::to_string(128 + SIGTSTP));
    EXPECT_EQ(mode, lines.modes[0]) << "the mode while stopped";
}

// A refused table file: the fatal stop shows the course's message; F12 Q ends the run with the
// fatal stop's status, and standard error names the file once the terminal is given back.
TEST_F(TerminalInTmux, AFatalStopEndsWithItsStatusAndNamesTheFile)
{
    const fs::path data = folder / "data";
    fs::copy(ZEB_BUILD_DATA_DIR, data);
    fs::rename(data / "C1PGTBL.COL", data / "saved");
    fs::rename(data / "C1DUTBL.COL", data / "C1PGTBL.COL");
    fs::rename(data / "saved", data / "C1DUTBL.COL");
    startCourse({{"COLORTERM=truecolor"}, {"--data", data.string()}, true});
    if (HasFatalFailure()) return;
    tmux({"send-keys", "-t", "zeb", "F12", "q"});
    ASSERT_TRUE(waitFor([&] { return shellLines().modes.size() == 2; }, 30s)) << capture(false);
    EXPECT_EQ(shellLines().statuses, std::vector<int>{4});
    const std::string shown = tmux({"capture-pane", "-p", "-J", "-t", "zeb"}); // wrapped lines joined
    EXPECT_NE(shown.find("the course stopped:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("a unit table where a page table belongs"), std::string::npos) << shown;
}

// kill on a stopped job sends SIGTERM, then SIGCONT: the run ends there, in the background,
// without stopping again to take the terminal back.
TEST_F(TerminalInTmux, AStoppedRunThatIsKilledEnds)
{
    PaneRun run{{"COLORTERM=truecolor"}, {}, true};
    // The shell's wait also returns for a job that is (still, or again) stopped: wait until the
    // job has really ended. A run that stops again never gets there.
    run.shellScript = "set -m; stty -g; \"$0\" \"$@\"; kill -TERM %1; kill -CONT %1; "
                      "while wait %1; s=$?; [ $s -eq 148 ] || [ $s -eq 150 ]; do sleep 0.1; done; "
                      "echo \"status=$s\"; stty -g; sleep 60";
    startCourse(run);
    if (HasFatalFailure()) return;
    kill(programPid, SIGTSTP);
    ASSERT_TRUE(waitFor([&] { return shellLines().modes.size() == 2; }, 30s)) << capture(false);
    const ShellLines lines = shellLines();
    EXPECT_EQ(lines.statuses, std::vector<int>{128 + SIGTERM});
    EXPECT_EQ(lines.modes[1], lines.modes[0]) << "the terminal's mode";
    EXPECT_EQ(paneFormat("#{alternate_on} #{wrap_flag}"), "0 1\n");
}

// --- kitty under Xvfb --------------------------------------------------------------------------

// A print-queue client that takes its time (this one waits for the test's word) never holds
// the course: the practice answers LLIST with "Ok" and then LIST while the client is still at
// work, and an ending signal ends the run at once. The client, left to itself, still has the
// whole listing to print.
TEST_F(TerminalInTmux, ASlowPrintQueueNeverHoldsTheCourse)
{
    const test::FakeQueue queue(
        "echo $$ > \"$OUT.pid\"; while [ ! -e \"$OUT.go\" ]; do sleep 0.05; done; cat > \"$OUT\"");
    startCourse({{"PATH=" + queue.folder.string()}, {"--start", "7.13", "--printer", "lp"}});
    if (HasFatalFailure()) return;
    tmux({"send-keys", "-t", "zeb", "-l", "LLIST"});
    tmux({"send-keys", "-t", "zeb", "Enter"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(queue.received.string() + ".pid"); }, 15s));
    const pid_t client = std::atoi(readFile(queue.received.string() + ".pid").c_str());
    tmux({"send-keys", "-t", "zeb", "-l", "LIST"});
    tmux({"send-keys", "-t", "zeb", "Enter"});
    EXPECT_TRUE(waitFor([&] { return capture(false).find("40 GOTO 20") != std::string::npos; }, 15s))
        << capture(false);
    EXPECT_NE(capture(false).find("Ok"), std::string::npos);
    EXPECT_FALSE(processEnded(client)) << "the client was not left at work";

    kill(programPid, SIGTERM);
    EXPECT_TRUE(waitFor([&] { return processEnded(programPid); }, 15s)) << "the signal did not end the run";
    EXPECT_FALSE(processEnded(client)) << "the run waited for the client";
    std::ofstream(queue.received.string() + ".go").flush();
    EXPECT_TRUE(
        waitFor([&] { return readFile(queue.received).find("40 GOTO 20\r\n") != std::string::npos; }, 15s));
    EXPECT_EQ(readFile(queue.received), "10 CLS\r\n20 LOCATE 6,14\r\n30 PRINT TIME$\r\n40 GOTO 20\r\n");
}

TEST(TerminalInKitty, ShiftsApartAndCapsLockAndNumLockAsTheMachinesKeyboardGivesThem)
{
    for (const char* program : {"kitty", "Xvfb", "xdotool"}) {
        if (!onPath(program)) GTEST_SKIP() << program << " is not installed";
    }
    if (!fs::exists(programPath())) GTEST_SKIP() << "the program is not built";
    if (!fs::exists(fs::path(ZEB_BUILD_DATA_DIR) / "C1PGTBL.COL")) GTEST_SKIP() << "no tables of section 2";
    std::string pattern = (fs::path(::testing::TempDir()) / "zeb-kitty-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path keyLog = folder / "keys.log";

    test::VirtualDisplay xvfb;
    if (!xvfb.start("1280x800x24")) {
        fs::remove_all(folder);
        FAIL() << "Xvfb did not start";
    }
    const std::string display = xvfb.display();
    pid_t kitty = -1;
    auto cleanUp = [&] {
        // The course in kitty writes into the folder until it has ended.
        const std::vector<pid_t> inKitty = kitty > 0 ? processTree(kitty) : std::vector<pid_t>{};
        if (kitty > 0) {
            kill(kitty, SIGTERM);
            waitpid(kitty, nullptr, 0);
        }
        xvfb.stop();
        EXPECT_TRUE(waitFor([&] { return std::all_of(inKitty.begin(), inKitty.end(), processEnded); }, 15s))
            << "the course in kitty did not end";
        fs::remove_all(folder);
    };

    const fs::path dump = folder / "screen.txt";
    kitty = startProgram({"env", "DISPLAY=" + display, "ZEB_KEY_LOG=" + keyLog.string(),
        "ZEB_SCREEN_DUMP=" + dump.string(), "SDL_AUDIODRIVER=dummy",
        "XDG_STATE_HOME=" + (folder / "state").string(), "kitty", "--config", "NONE", "-o",
        "remember_window_size=no", "-o", "initial_window_width=1100", "-o", "initial_window_height=700", "-e",
        programPath().string(), "--host", "terminal", "--start", "2.2", "--printer", "none"});
    const bool started = waitFor([&] { return fs::exists(keyLog); }, 20s);
    std::string window;
    if (started) {
        runProgram(
            {"timeout", "30", "env", "DISPLAY=" + display, "xdotool", "search", "--sync", "--class", "kitty"},
            &window);
        window = window.substr(0, window.find('\n'));
    }
    if (!started || window.empty()) {
        cleanUp();
        FAIL() << "kitty did not start the course";
    }
    // The first frame comes at once; the keys come by the kitty protocol once kitty has granted
    // the host's flags, as the screen dump says.
    if (!waitFor([&] { return readFile(dump).find(" keys kitty\n") != std::string::npos; }, 20s)) {
        const std::string drawn = readFile(dump);
        cleanUp();
        FAIL() << "the course in kitty drew nothing, or took no kitty keys: "
               << drawn.substr(0, drawn.find('\n'));
    }
    runProgram({"timeout", "10", "env", "DISPLAY=" + display, "xdotool", "windowfocus", "--sync", window});
    // The left and the right Shift apart; the real Caps Lock (the desktop's and the machine's
    // together) and F12 C (the machine's alone), each giving a capital without Shift and a small
    // letter with it; the keypad's 4 for the machine's Num Lock, whatever text kitty gives it.
    // (The right Shift and the keypad's 4 by their key codes: by name, xdotool would press the left
    // Shift or Num Lock around them.)
    for (const char* keys : {"shift", "62", "Caps_Lock", "a", "shift+a", "Caps_Lock", "F12", "c", "a",
             "shift+a", "F12", "n", "83"}) {
        runProgram({"env", "DISPLAY=" + display, "xdotool", "key", "--delay", "60", keys});
    }
    const bool arrived = waitFor([&] { return readFile(keyLog).find("make 75") != std::string::npos; }, 30s);
    waitFor([&] { return readFile(keyLog).find("break 75") != std::string::npos; }, 5s);
    const std::string log = readFile(keyLog);
    cleanUp();
    ASSERT_TRUE(arrived) << "key log:\n" << log;
    EXPECT_EQ(log,
        "make 42\nbreak 42\nmake 54\nbreak 54\n" // left Shift, right Shift
        "make 58\nbreak 58\nmake 30 char 65\nbreak 30\nmake 42\nmake 30 char 97\nbreak 42\nbreak 30\n"
        "make 58\nbreak 58\n" // the real Caps Lock on and off
        "make 58\nbreak 58\nmake 30 char 65\nbreak 30\nmake 42\nmake 30 char 97\nbreak 42\nbreak 30\n" // F12 C
        "make 69\nbreak 69\nmake 75\nbreak 75\n"); // F12 N, keypad 4
}

} // namespace
} // namespace zeb
