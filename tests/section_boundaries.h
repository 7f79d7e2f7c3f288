// What a section leaves behind for the next one: every handler of a course wrapped so that the
// machine is looked at each time one returns, and the check that nothing of a section's own
// (keyboard mode, a key it waited for, the lights it set by hand, background music, function
// keys and their labels, the printer lesson's border and blinking, section 7's kept tables)
// reaches the section the loop starts next.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/course.h"
#include "platform/resident.h"
#include "platform/settings.h"

namespace zeb::test {

struct Boundary {
    int from = 0; // the section whose handler returned
    int to = 0; // the section the loop starts next
    int page = 0;
    KeyboardMode keyboardMode = KeyboardMode::navigation;
    int residentMode = 0;
    AwaitedKey awaitedKey = AwaitedKey::none;
    int lockLights = 0;
    int lockStates = 0;
    MusicMode musicMode = MusicMode::foreground;
    bool keyLabelsShown = false;
    std::string functionKeyTexts;
    int border = 0;
    bool blinkEnabled = true;
    int cursorStartLine = 0;
    int cursorStopLine = 0;
    bool tablesKept = false;
};

inline std::string describe(const Boundary& b)
{
    return "from section " + std::to_string(b.from) + " to " + std::to_string(b.to) + "." +
        std::to_string(b.page);
}

// Puts the recording wrapper around each handler of the course; each return adds a Boundary.
inline void recordBoundaries(Course& c, std::vector<Boundary>& boundaries)
{
    for (int section = 1; section <= sectionCount; ++section) {
        SectionHandler inner = c.sectionHandlers[section];
        c.sectionHandlers[section] = [inner, section, &boundaries](Course& course) {
            inner(course);
            Machine& m = course.machine;
            Boundary b;
            b.from = section;
            b.to = course.engine.section;
            b.page = course.engine.page;
            b.keyboardMode = course.engine.keyboardMode;
            b.residentMode = readSharedByte(m, modeByte);
            b.awaitedKey = m.awaitedKey;
            b.lockLights = m.ports.lockLights;
            b.lockStates = lockStateLights(m);
            b.musicMode = m.speaker.musicMode;
            b.keyLabelsShown = m.console.keyLabelsShown;
            for (const std::string& text : m.console.functionKeyTexts) b.functionKeyTexts += text;
            b.border = m.video.borderColour;
            b.blinkEnabled = m.video.blinkEnabled;
            b.cursorStartLine = m.video.cursorStartLine;
            b.cursorStopLine = m.video.cursorStopLine;
            b.tablesKept = course.engine.tablesKept;
            boundaries.push_back(b);
        };
    }
}

inline void expectCleanBoundaries(const std::vector<Boundary>& boundaries, DisplayKind display)
{
    const int pageBackground = display == DisplayKind::monochrome80 ? 0 : 1;
    for (const Boundary& b : boundaries) {
        SCOPED_TRACE(describe(b));
        EXPECT_EQ(b.keyboardMode, KeyboardMode::navigation);
        EXPECT_EQ(b.residentMode, 1);
        EXPECT_EQ(b.awaitedKey, AwaitedKey::none);
        EXPECT_EQ(b.lockLights, b.lockStates);
        EXPECT_EQ(b.musicMode, MusicMode::foreground);
        EXPECT_FALSE(b.keyLabelsShown);
        EXPECT_EQ(b.functionKeyTexts, "");
        EXPECT_EQ(b.border, pageBackground);
        // The display's own cursor: the last two scan lines of a cell (8 lines, or 14 on mono).
        EXPECT_EQ(b.cursorStartLine, display == DisplayKind::monochrome80 ? 12 : 6);
        EXPECT_EQ(b.cursorStopLine, display == DisplayKind::monochrome80 ? 13 : 7);
        // Section 7's tables stay loaded only for the closing page and the way back from it.
        EXPECT_EQ(b.tablesKept, b.from == 8 && b.to == 7);
        // Only the printer lesson writes without blinking, and the sections beside it (3 and 5)
        // switch it on again as they start.
        if (b.to != 3 && b.to != 5) {
            EXPECT_TRUE(b.blinkEnabled);
        }
    }
}

} // namespace zeb::test
