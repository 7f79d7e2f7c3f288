// The stopwatch and the four waits, in the machine's time.
#include <gtest/gtest.h>

#include <functional>

#include "engine/waits.h"
#include "fake_host.h"
#include "golden.h"
#include "platform/clock.h"
#include "platform/host/headless.h"
#include "platform/resident.h"

namespace zeb {
namespace {

struct WaitsTest : ::testing::Test {
    Machine m;
    test::FakeHost host;
    Course course{m};
    void SetUp() override
    {
        test::attachFakeHost(m, host);
        startCalendar(m, civilSeconds(1985, 1, 2, 9, 0, 0));
        installResidentModule(m, false);
        course.engine.keyboardSegment = vectorSegment(m, 9);
        course.engine.keyboardOffset = vectorOffset(m, 9);
    }
    double seconds() const { return static_cast<double>(host.nowNanos) / 1e9; }
    // Posts a command once the machine's time has reached `at` seconds.
    void postAt(double at, int command)
    {
        host.onPoll = [=, done = false](Machine& machine, int64_t now) mutable {
            if (!done && now >= static_cast<int64_t>(at * 1e9)) {
                writeSharedByte(machine, commandByte, static_cast<uint8_t>(command));
                done = true;
            }
        };
    }
};

TEST_F(WaitsTest, ZeroWaitsReturnAtOnce)
{
    pauseFor(course, 0);
    course.engine.navCommand = NavCommand::nextPage;
    pauseOrCommandFor(course, 10);
    EXPECT_LT(seconds(), 0.06);
    EXPECT_TRUE(test::tonesOf(host).empty());
}

TEST_F(WaitsTest, PauseOrCommandRunsItsTimeOrEndsOnACommandWithItsClick)
{
    pauseOrCommandFor(course, 24);
    EXPECT_EQ(course.engine.navCommand, NavCommand::none);
    EXPECT_NEAR(seconds(), 24, 0.12);

    const double start = seconds();
    postAt(start + 3, 1);
    pauseOrCommandFor(course, 24);
    EXPECT_EQ(course.engine.navCommand, NavCommand::nextPage);
    EXPECT_NEAR(seconds() - start, 3, 0.12);
    EXPECT_EQ(test::tonesOf(host), std::vector<std::string>{"75 1"});
}

TEST_F(WaitsTest, PauseLeavesACommandForTheNextPoll)
{
    postAt(0.5, 3);
    pauseFor(course, 2);
    EXPECT_NEAR(seconds(), 2, 0.12);
    EXPECT_TRUE(test::tonesOf(host).empty());
    EXPECT_EQ(readSharedByte(m, commandByte), 3);
    waitForCommand(course);
    EXPECT_EQ(course.engine.navCommand, NavCommand::previousPage);
    EXPECT_EQ(test::tonesOf(host), std::vector<std::string>{"150 1"});
}

TEST_F(WaitsTest, WaitsEndOnATick)
{
    pauseFor(course, 0.06f); // two ticks when it starts just after one
    EXPECT_GT(seconds(), 0.06);
    EXPECT_LT(seconds(), 0.12);
}

TEST_F(WaitsTest, AClockSteppingBackDoesNotStretchAWait)
{
    host.onPoll = [done = false](Machine& machine, int64_t now) mutable {
        if (!done && now > 1'000'000'000) {
            done = true;
            setTime(machine, "8:00"); // an hour earlier, as the TIME practice may do
        }
    };
    pauseFor(course, 3);
    EXPECT_NEAR(seconds(), 3, 0.12);
}

// The headless host jumps to the next tick once the course only spins; the readings right after
// a tick must still see that tick, or every wait would run a tick or two long.
TEST(WaitsOnTheHeadlessHost, LastTheTicksTheyAskFor)
{
    HeadlessHost host;
    std::string error;
    ASSERT_TRUE(parseScript("wait 100\n", host.steps, error));
    Machine m;
    attachHeadlessHost(m, host);
    configureMachine(m, test::headlessOptions());
    Course course(m);
    course.engine.keyboardSegment = vectorSegment(m, 9);
    course.engine.keyboardOffset = vectorOffset(m, 9);
    const double tick = 65536.0 / 1193180.0;
    auto secondsOf = [&](const std::function<void()>& wait) {
        const int64_t start = host.nowNanos;
        wait();
        return static_cast<double>(host.nowNanos - start) / 1e9;
    };
    pauseFor(course, 1); // from here on every wait starts just after a tick
    startStopwatch(course);
    EXPECT_EQ(course.waits.elapsedSeconds, 0); // the second reading sees the same tick
    EXPECT_NEAR(secondsOf([&] { pauseFor(course, 1); }), 19 * tick, 0.001);
    EXPECT_NEAR(secondsOf([&] { pauseOrCommandFor(course, 0.06f); }), 2 * tick, 0.001);
    EXPECT_NEAR(secondsOf([&] { pauseFor(course, 0.06f); }), 2 * tick, 0.001);
}

} // namespace
} // namespace zeb
