// The terminal host on a pseudo-terminal of the test's own, which answers the start's queries
// only when the test says: the first screen comes before any answer, and answers that come
// after it still change the run (the kitty keyboard flags asked for, the palette loaded,
// synchronized frames) and are undone when the run ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "system_helpers.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path programPath()
{
    return fs::path(ZEB_BUILD_DATA_DIR).parent_path() / "zebprimer";
}

// The program on a pseudo-terminal of 26 rows: everything it writes is kept in `output`.
class QuietTerminal {
public:
    QuietTerminal()
    {
        winsize size{};
        size.ws_row = 26;
        size.ws_col = 80;
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            setenv("TERM", "xterm-256color", 1);
            unsetenv("COLORTERM");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string program = programPath().string();
            execl(program.c_str(), program.c_str(), "--host", "terminal", "--sound", "off", "--printer",
                "none", "--start", "2.2", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;
    ~QuietTerminal()
    {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) close(master);
    }

    // Reads what has come out until `text` is in it (from `from` on), or the limit has passed.
    bool waitForOutput(const std::string& text, size_t from = 0, std::chrono::milliseconds limit = 15s)
    {
        return test::waitFor(
            [&] {
                readAvailable();
                return output.find(text, from) != std::string::npos;
            },
            limit, 5ms);
    }

    void answer(const std::string& bytes)
    {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Ends the run with SIGTERM and reads the rest of what it wrote; false if it did not end.
    bool end()
    {
        kill(pid, SIGTERM);
        const bool gone = test::waitFor(
            [&] {
                readAvailable();
                return waitpid(pid, nullptr, WNOHANG) == pid;
            },
            15s, 5ms);
        ended = gone;
        readAvailable();
        return gone;
    }

    pid_t pid = -1;
    int master = -1;
    std::string output;

private:
    void readAvailable()
    {
        for (;;) {
            pollfd in{master, POLLIN, 0};
            if (poll(&in, 1, 0) <= 0 || !(in.revents & POLLIN)) return;
            char buffer[65536];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return;
            output.append(buffer, static_cast<size_t>(n));
        }
    }
    bool ended = false;
};

TEST(TerminalAnswers, TheFirstScreenComesFirstAndLateAnswersAreTaken)
{
    if (!fs::exists(programPath())) GTEST_SKIP() << "the program is not built: " << programPath();
    if (!fs::exists(fs::path(ZEB_BUILD_DATA_DIR) / "C1PGTBL.COL")) GTEST_SKIP() << "no tables of section 2";
    QuietTerminal terminal;
    ASSERT_GT(terminal.pid, 0);
    // Nothing is answered yet: the first screen, with its status line, comes all the same.
    ASSERT_TRUE(terminal.waitForOutput("\x1b[c"));
    ASSERT_TRUE(terminal.waitForOutput("quits")) << terminal.output;
    EXPECT_EQ(terminal.output.find("\x1b]4;0;rgb:"), std::string::npos); // no palette loaded yet
    EXPECT_EQ(terminal.output.find("\x1b[?2026h"), std::string::npos); // no synchronized frames yet

    // It speaks the kitty protocol, takes palette entries and mode 2026.
    size_t mark = terminal.output.size();
    terminal.answer("\x1b[?0u\x1b[?2026;2$y\x1b]4;1;rgb:0000/0000/aaaa\x1b\\\x1b[?62;22c");
    EXPECT_TRUE(terminal.waitForOutput("\x1b[>31u\x1b[?u", mark)) << "the kitty flags were not asked for";
    EXPECT_TRUE(terminal.waitForOutput("\x1b]4;0;rgb:00/00/00\x1b\\", mark)) << "the palette was not loaded";
    // The palette changes the colours of every cell: the screen is drawn again, in one frame.
    EXPECT_TRUE(terminal.waitForOutput("\x1b[?2026h", mark)) << "no synchronized frame";
    mark = terminal.output.size();
    terminal.answer("\x1b[?31u"); // what it granted: all that was asked for

    ASSERT_TRUE(terminal.end());
    const std::string leaving = terminal.output.substr(mark);
    EXPECT_NE(leaving.find("\x1b[<u"), std::string::npos) << "the kitty flags were left pushed";
    EXPECT_NE(leaving.find("\x1b]104\x1b\\"), std::string::npos) << "the palette was not given back";
    EXPECT_NE(leaving.find("\x1b[?1049l"), std::string::npos);
}

// A terminal that grants less than the host needs gets its flags back at once.
TEST(TerminalAnswers, TooFewKittyFlagsAreGivenBack)
{
    if (!fs::exists(programPath())) GTEST_SKIP() << "the program is not built: " << programPath();
    if (!fs::exists(fs::path(ZEB_BUILD_DATA_DIR) / "C1PGTBL.COL")) GTEST_SKIP() << "no tables of section 2";
    QuietTerminal terminal;
    ASSERT_GT(terminal.pid, 0);
    ASSERT_TRUE(terminal.waitForOutput("quits")) << terminal.output;
    size_t mark = terminal.output.size();
    terminal.answer("\x1b[?0u");
    ASSERT_TRUE(terminal.waitForOutput("\x1b[>31u\x1b[?u", mark));
    mark = terminal.output.size();
    terminal.answer("\x1b[?1u"); // disambiguation only: no releases
    EXPECT_TRUE(terminal.waitForOutput("\x1b[<u", mark)) << "the flags were not given back";
    mark = terminal.output.size();
    ASSERT_TRUE(terminal.end());
    EXPECT_EQ(terminal.output.find("\x1b[<u", mark), std::string::npos) << "popped twice";
}

} // namespace
} // namespace zeb
