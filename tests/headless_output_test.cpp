// The headless program's input and output: a script that is a folder or endless is refused, an
// output that cannot be written is reported, and screens and the trace go out as they come.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/session.h"
#include "golden.h"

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
        {"--script '" + script + "' --trace /dev/full >/dev/null", "cannot write the trace /dev/full"},
        {"--script '" + script + "' >/dev/full", "cannot write the screens"},
        {"--script '" + script + "' --trace /nonexistent/trace >/dev/null", "cannot write the trace"},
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
