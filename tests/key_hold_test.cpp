// The breaks of keys a host presses for the learner: they wait their hold time and then for the
// course to take the keys they typed, so that a late look at Ctrl and Alt still sees them held.
#include <gtest/gtest.h>

#include "platform/host/key_hold.h"

namespace zeb {
namespace {

constexpr int64_t due = 1'000'000'000;

TEST(HeldKeys, BreaksWaitForTheHoldAndForTheCourseToTakeTheKeys)
{
    Machine m;
    struct Case {
        const char* name;
        bool keyInBuffer;
        int64_t now;
        bool mayGo;
        int64_t wake;
    };
    const Case cases[] = {
        {"before the hold ends", false, due - 1, false, due},
        {"the hold over, the buffer empty", false, due, true, due},
        {"the hold over, the key not taken yet", true, due + 100'000'000, false,
            due + heldKeysLongestWaitNanos},
        {"a course that takes no keys", true, due + heldKeysLongestWaitNanos, true,
            due + heldKeysLongestWaitNanos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.bios.keyBuffer.head = 0;
        m.bios.keyBuffer.tail = c.keyInBuffer ? 1 : 0;
        EXPECT_EQ(heldKeysMayGo(m, c.now, due), c.mayGo);
        EXPECT_EQ(heldKeysWakeNanos(m, c.now, due), c.wake);
    }
}

} // namespace
} // namespace zeb
