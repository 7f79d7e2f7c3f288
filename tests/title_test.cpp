// The title sequence end to end on the headless host: its screens, tunes and start values.
#include <gtest/gtest.h>

#include "engine/pages.h"
#include "golden.h"

namespace zeb {
namespace {

TEST(Title, ScreensAndTunesMatchTheGoldenRun)
{
    const HeadlessResult run = runHeadlessScript(test::headlessOptions(), R"(
wait 0.5
screen
attrs 5
until Welcome to the ZEB microcomputer within 20
screen
attrs 5
wait 20
)");
    EXPECT_EQ(run.status, 0) << run.errors;
    test::expectGoldenRun("title", run);
}

TEST(Title, SoundOffPlaysNoTuneAndKeepsTheMinimumTimes)
{
    Options options = test::headlessOptions();
    options.soundOn = false;
    const HeadlessResult run =
        runHeadlessScript(options, "until Welcome to the ZEB microcomputer within 20\nwait 6\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.trace.find(" tone "), std::string::npos);
    // First screen: one second, then at least three more before the scroll; the scroll and the
    // second screen's five seconds follow: section 1 starts a little after nine seconds.
    const size_t page = run.trace.find(" page 1 1");
    ASSERT_NE(page, std::string::npos) << run.trace;
    const double started = std::stod(run.trace.substr(run.trace.rfind('\n', page) + 1));
    EXPECT_GT(started, 9.0);
    EXPECT_LT(started, 12.0);
}

TEST(Title, FortyColumnDisplayStopsWithTheMessage)
{
    Options options = test::headlessOptions();
    options.display = DisplayKind::colour40;
    const HeadlessResult run = runHeadlessScript(options, "wait 5\nscreen\n");
    EXPECT_EQ(run.status, fatalStopStatus);
    EXPECT_NE(run.errors.find("the display is not an 80-column display"), std::string::npos);
    EXPECT_NE(run.screens.find("This course needs an 80-column display."), std::string::npos);
    EXPECT_EQ(run.screens.find("Z E B"), std::string::npos);
    EXPECT_NE(run.trace.find("mode 6"), std::string::npos);
    EXPECT_NE(run.trace.find("fatal"), std::string::npos);
    EXPECT_EQ(run.trace.find(" tone "), std::string::npos);
}

TEST(Title, MonochromeTitleIsDrawnInMonochromeColours)
{
    Options options = test::headlessOptions();
    options.display = DisplayKind::monochrome80;
    const HeadlessResult run = runHeadlessScript(options, "wait 0.5\nattrs 3\nattrs 22\n");
    EXPECT_EQ(run.status, 0);
    for (const char* attribute : {" 1F", " 1E", " 17", " 1B"}) { // nothing on blue
        EXPECT_EQ(run.screens.find(attribute), std::string::npos) << attribute;
    }
}

} // namespace
} // namespace zeb
