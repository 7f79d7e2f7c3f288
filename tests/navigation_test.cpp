// The navigation rules as one table, and the feedback sounds of the commands.
#include <gtest/gtest.h>

#include "engine/navigation.h"
#include "fake_host.h"
#include "platform/resident.h"

namespace zeb {
namespace {

EngineState startValues()
{
    EngineState e;
    e.sectionPages = {2, 8, 10, 9, 32, 24, 14};
    return e;
}

TEST(Navigation, Rules)
{
    struct Case {
        const char* name;
        int section, page, command;
        int wantSection, wantPage;
        bool wantDone;
    };
    const Case cases[] = {
        {"next page mid-section", 3, 4, 1, 3, 5, false},
        {"next page on section 1's last page", 1, 2, 1, 2, 1, true},
        {"next page on section 7's last page", 7, 14, 1, 8, 1, true},
        {"previous page on page 1 of section 4 lands on 3.9", 4, 1, 3, 3, 9, true},
        {"previous page on page 1 of section 5 lands on 4.9", 5, 1, 3, 4, 9, true},
        {"previous page on page 1 of section 3 lands on 2.8", 3, 1, 3, 2, 8, true},
        {"previous page on page 1 of section 1 changes nothing", 1, 1, 3, 1, 1, false},
        {"previous page mid-section", 6, 7, 3, 6, 6, false},
        {"previous section on page 6 stays in the section", 5, 6, 4, 5, 1, false},
        {"previous section on page 1", 5, 1, 4, 4, 1, true},
        {"previous section on section 1", 1, 1, 4, 1, 1, false},
        {"next section from any page", 2, 5, 2, 3, 1, true},
        {"next section on the last section", 8, 1, 2, 8, 1, false},
        {"a value of 5 or more is ignored", 3, 4, 7, 3, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        Course course(m);
        course.engine = startValues();
        course.engine.section = c.section;
        course.engine.page = c.page;
        course.engine.navCommand = static_cast<NavCommand>(c.command);
        applyNavCommand(course);
        EXPECT_EQ(course.engine.section, c.wantSection);
        EXPECT_EQ(course.engine.page, c.wantPage);
        EXPECT_EQ(course.engine.sectionDone, c.wantDone);
    }
}

struct FeedbackTest : ::testing::Test {
    Machine m;
    test::FakeHost host;
    Course course{m};
    void SetUp() override
    {
        test::attachFakeHost(m, host);
        installResidentModule(m, false);
        course.engine.keyboardSegment = vectorSegment(m, 9);
        course.engine.keyboardOffset = vectorOffset(m, 9);
    }
    void post(int command) { writeSharedByte(m, commandByte, static_cast<uint8_t>(command)); }
};

TEST_F(FeedbackTest, EachCommandSoundsItsFeedback)
{
    struct Case {
        int command;
        std::vector<std::string> tones;
    };
    const Case cases[] = {
        {1, {"75 1"}},
        {2, {"150 1.78125", "32767 0.5", "150 1.5"}},
        {3, {"150 1"}},
        {4, {"150 1.78125", "32767 0.5", "170 1.5"}},
        {9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        host.trace.clear();
        post(c.command);
        pollCommand(course);
        EXPECT_EQ(test::tonesOf(host), c.tones);
        EXPECT_EQ(static_cast<int>(course.engine.navCommand), c.command);
        EXPECT_EQ(readSharedByte(m, commandByte), 0); // taken and cleared
    }
}

TEST_F(FeedbackTest, SoundOffSilencesFeedbackButCommandsStillWork)
{
    writeSharedByte(m, soundOffByte, 1);
    post(2);
    pollCommand(course);
    EXPECT_TRUE(test::tonesOf(host).empty());
    EXPECT_EQ(course.engine.navCommand, NavCommand::nextSection);
    course.engine.navCommand = NavCommand::none;
    feedbackNextPage(course); // the self-turning page's click
    EXPECT_EQ(course.engine.navCommand, NavCommand::nextPage);
    EXPECT_TRUE(test::tonesOf(host).empty());
}

} // namespace
} // namespace zeb
