// The calendar (an offset over the host's clock), the time texts and the tick clock.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "platform/clock.h"
#include "platform/errors.h"

namespace zeb {
namespace {

struct ClockTest : ::testing::Test {
    Machine m;
    test::FakeHost host;
    void SetUp() override
    {
        test::attachFakeHost(m, host);
        startCalendar(m, civilSeconds(1985, 3, 14, 10, 20, 30));
    }
    void advanceSeconds(double seconds) { host.nowNanos += static_cast<int64_t>(seconds * 1e9); }
};

TEST_F(ClockTest, SetDateAcceptsTheMachineFormsOnly)
{
    struct Case {
        const char* text;
        const char* date; // nullptr: error 5
    };
    const Case cases[] = {
        {"1-2-85", "01-02-1985"},
        {"01/02/1985", "01-02-1985"},
        {"12-31-2099", "12-31-2099"},
        {"2-29-1988", "02-29-1988"},
        {"13-01-85", nullptr},
        {"2-29-1985", nullptr},
        {"1-1-1979", nullptr},
        {"1-1-2100", nullptr},
        {"", nullptr},
        {"1-2", nullptr},
        {"1-2-985", nullptr},
        {"1.2.85", nullptr},
        {"1-2-85 ", nullptr},
        {"001-2-85", nullptr},
        {"0-1-85", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        startCalendar(m, civilSeconds(1985, 3, 14, 10, 20, 30));
        if (c.date) {
            setDate(m, c.text);
            EXPECT_EQ(dateText(m), c.date);
            EXPECT_EQ(timeText(m).substr(0, 5), "10:20"); // the time of day is kept
        } else {
            EXPECT_THROW(setDate(m, c.text), ZebError);
            EXPECT_EQ(dateText(m), "03-14-1985");
        }
    }
}

TEST_F(ClockTest, SetTimeFillsMissingFieldsWithZero)
{
    struct Case {
        const char* text;
        const char* time;
    };
    const Case cases[] = {
        {"9", "09:00:00"},
        {"9:5", "09:05:00"},
        {"23.59.59", "23:59:59"},
        {"0:0:0", "00:00:00"},
        {"24:00", nullptr},
        {"12:60", nullptr},
        {"12:00:60", nullptr},
        {"", nullptr},
        {"12:", nullptr},
        {"1:2:3:4", nullptr},
        {"123", nullptr},
        {"a", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.time) {
            setTime(m, c.text);
            EXPECT_EQ(timeText(m), c.time);
            EXPECT_EQ(dateText(m), "03-14-1985");
        } else {
            EXPECT_THROW(setTime(m, c.text), ZebError);
        }
    }
}

TEST_F(ClockTest, TimeTextRoundsHundredthsAndCarriesPastMidnight)
{
    startCalendar(m, civilSeconds(1985, 3, 14, 23, 59, 59));
    advanceSeconds(0.49);
    EXPECT_EQ(timeText(m), "23:59:59");
    advanceSeconds(0.11); // 23:59:59.60
    EXPECT_EQ(timeText(m), "00:00:00");
    EXPECT_EQ(dateText(m), "03-14-1985");
}

TEST_F(ClockTest, ClockSecondsCountsTicksAndKeepsGrowingPastMidnight)
{
    startCalendar(m, civilSeconds(1985, 3, 14, 0, 0, 10));
    EXPECT_NEAR(clockSeconds(m), 10.0, 0.06);
    startCalendar(m, civilSeconds(1985, 3, 14, 23, 59, 50));
    advanceSeconds(15); // 5 s after midnight, flag set
    EXPECT_EQ(m.bios.midnightFlag, 0);
    EXPECT_NEAR(clockSeconds(m), 86400 + 5, 0.3); // the formula gives a day as 86399.8 s
    EXPECT_EQ(m.bios.midnightFlag, 1);
    dateText(m); // the time service clears the flag
    EXPECT_NEAR(clockSeconds(m), 5, 0.1);
}

TEST_F(ClockTest, TheCalendarIsAnOffsetThatMovesOnWithTheClock)
{
    setTime(m, "8:00");
    advanceSeconds(61);
    EXPECT_EQ(timeText(m), "08:01:01");
    EXPECT_EQ(host.trace.back().substr(0, 4), "time");
    int64_t parsed = 0;
    EXPECT_TRUE(parseClockOption("2026-12-22 14:17:00", parsed));
    EXPECT_FALSE(parseClockOption("2026-02-30 14:17:00", parsed));
    EXPECT_FALSE(parseClockOption("2026-12-22", parsed));
}

} // namespace
} // namespace zeb
