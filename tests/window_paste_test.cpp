// Text pasted into the window goes in a key at a time as the course asks for keys: a lesson that
// empties the buffer before each line (the DOS practice) loses none of it, and a course that
// takes no keys gets the rest after a while, as much as its 15-key buffer holds.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/host/key_hold.h"
#include "platform/host/window_host.h"
#include "platform/resident.h"

namespace zeb {
namespace {

TEST(WindowPaste, TextGoesInAsTheCourseTakesItsKeys)
{
    Machine m;
    installResidentModule(m, false);
    WindowHost h;
    pasteText(h, "dir a:\r\nDIR B:\ncopy *.* b:\r");
    std::string lines;
    std::string line;
    for (int look = 0; look < 1000 && (!h.pastedText.empty() || !keyBufferEmpty(m)); ++look) {
        feedPastedText(h, m, 0);
        const std::string key = readKey(m);
        if (key == "\r") {
            lines += line + "|";
            line.clear();
            flushKeys(m); // as the practice does before its next line
        } else {
            line += key;
        }
    }
    EXPECT_EQ(lines, "dir a:|DIR B:|copy *.* b:|");

    // Nobody asks for a key: the text waits, then goes in at once, the buffer keeping 15.
    pasteText(h, std::string(20, 'x'));
    feedPastedText(h, m, 0);
    feedPastedText(h, m, pastedKeysWaitNanos - 1);
    EXPECT_EQ(h.pastedText.size(), 20u);
    feedPastedText(h, m, pastedKeysWaitNanos);
    EXPECT_TRUE(h.pastedText.empty());
    int kept = 0;
    while (readKey(m) == "x") ++kept;
    EXPECT_EQ(kept, 15);
}

} // namespace
} // namespace zeb
