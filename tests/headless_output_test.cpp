// The headless program's input and output: a script that is a folder or endless is refused, an
// output that cannot be written is reported with the system's reason, and screens and the trace
// go out as they come. The hosts' trace file says why it cannot be written, once.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/session.h"
#include "golden.h"
#include "platform/host/trace_writer.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

// Runs the program through the shell with `arguments` (already quoted); its exit status, and
// its standard error in `errors`.
int runProgram(const std::string& arguments, std::string& errors)
{
    const std::string program = (fs::path(ZEB_BUILD_DATA_DIR).parent_path() / "zebprimer").string();
    const std::string errorFile = test::privateTempPath("zeb-headless-errors");
    const std::string command =
        "'" + program + "' --host headless --printer none " + arguments + " 2>'" + errorFile + "'";
    const int status = std::system(command.c_str());
    errors = test::readFile(errorFile);
    fs::remove(errorFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessProgram, RefusesWhatIsNoScriptAndReportsOutputItCannotWrite)
{
    const std::string script = test::privateTempPath("zeb-headless-script");
    std::ofstream(script) << "wait 1\nscreen\n";
    struct Case {
        std::string arguments;
        const char* told;
    };
    const Case cases[] = {
        {"--script '" + fs::temp_directory_path().string() + "'", "is a folder"},
        {"--script /dev/zero", "longer than the"},
        {"--script '" + script + "' --trace /dev/full >/dev/null",
            "cannot write the trace /dev/full: No space left on device\n"},
        {"--script '" + script + "' >/dev/full",
            "cannot write the screens to standard output: No space left on device\n"},
        {"--script '" + script + "' --trace /nonexistent/trace >/dev/null",
            "cannot write the trace /nonexistent/trace: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(runProgram(c.arguments, errors), 2) << c.arguments;
        EXPECT_NE(errors.find(c.told), std::string::npos) << c.arguments << ": " << errors;
    }
    std::string errors;
    EXPECT_EQ(runProgram("--script '" + script + "' >/dev/null", errors), 0) << errors;
    EXPECT_EQ(runProgram("--script - < '" + script + "' >/dev/null", errors), 0) << errors;
    fs::remove(script);
}

// The trace file of the window and the terminal: a file that cannot be made, or a disk that
// takes no more, is told once with the system's reason; the lines before go out as they come.
TEST(TraceFile, AFailureIsToldOnceWithItsReason)
{
    TraceFile missing;
    EXPECT_FALSE(openTraceFile(missing, "/nonexistent/trace"));
    EXPECT_EQ(
        traceProblemToTell(missing), "cannot write the trace /nonexistent/trace: No such file or directory");
    EXPECT_EQ(traceProblemToTell(missing), "");

    TraceFile full;
    ASSERT_TRUE(openTraceFile(full, "/dev/full"));
    EXPECT_EQ(traceProblemToTell(full), "");
    writeTraceLine(full, 1'000'000, "page", "2 3");
    writeTraceLine(full, 2'000'000, "page", "2 4");
    closeTraceFile(full);
    EXPECT_EQ(traceProblemToTell(full), "cannot write the trace /dev/full: No space left on device");
    EXPECT_EQ(traceProblemToTell(full), "");

    const std::string path = test::privateTempPath("zeb-trace-file");
    TraceFile kept;
    ASSERT_TRUE(openTraceFile(kept, path));
    writeTraceLine(kept, 1'500'000'000, "page", "2 3");
    EXPECT_EQ(test::readFile(path), "1.500 page 2 3\n");
    closeTraceFile(kept);
    EXPECT_EQ(traceProblemToTell(kept), "");
    fs::remove(path);
}

// Each screen reaches its stream (and is flushed) while the run goes on, with the trace up to
// that moment already written: nothing is held to the end.
TEST(HeadlessProgram, ScreensAndTraceGoOutAsTheyCome)
{
    struct Recorder : std::stringbuf {
        const std::ostringstream* trace = nullptr;
        std::vector<size_t> traceAtFlush;
        int sync() override
        {
            traceAtFlush.push_back(trace->str().size());
            return 0;
        }
    };
    std::ostringstream errors, trace;
    Recorder screens;
    screens.trace = &trace;
    std::ostream screenStream(&screens);
    const int status = runHeadlessScript(
        test::headlessOptions(), "wait 1\nscreen\nwait 2\nscreen\n", {&screenStream, &errors, &trace});
    EXPECT_EQ(status, 0) << errors.str();
    ASSERT_EQ(screens.traceAtFlush.size(), 2u);
    EXPECT_GT(screens.traceAtFlush[0], 0u);
    EXPECT_GT(screens.traceAtFlush[1], screens.traceAtFlush[0]);
    EXPECT_EQ(screens.str().find("--- screen 1.000"), 0u);
}

} // namespace
} // namespace zeb
