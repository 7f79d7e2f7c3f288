// The learner's place in words, shown in the status line on a page of each section; the course
// map's picture (sections, page counts, the place, the visited marks); and its way to a chosen
// section in the real course: the section keys' commands one after the other, with their
// sounds, from a page in the middle and from the closing page, each ending on the section's
// first page, the sections passed through not marked as visited; and no way out of the key
// exploration, where the section keys post nothing either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "host_watch.h"
#include "platform/cp437.h"
#include "platform/host/course_map.h"
#include "platform/host/terminal_notices.h"
#include "platform/resident.h"
#include "scripted_course.h"
#include "system_helpers.h"

namespace zeb {
namespace {

std::string statusRow(const TerminalFrame& frame)
{
    std::string line;
    for (int column = 1; column <= screenColumns; ++column)
        appendUtf8(line, frame.cells[screenRows * screenColumns + column - 1].glyph);
    return line;
}

std::string videoRow(const VideoState& video, int row)
{
    std::string line;
    for (int column = 1; column <= screenColumns; ++column)
        appendUtf8(line, cp437ToUnicode(video.cells[(row - 1) * screenColumns + column - 1].character));
    return line;
}

// Looks at the place the course gives the machine, and the status line that shows it.
struct PlaceWatcher {
    Host host;
    std::string statusLine;
    void look(Machine& m)
    {
        if (m.place.section == 0 || !statusLine.empty()) return;
        TerminalFrame frame;
        fillStatusLine(frame, StatusLine{0, AwaitedKey::none, "", false, placeText(m.place)});
        statusLine = statusRow(frame);
    }
};

TEST(CoursePlace, TheStatusLineNamesTheSectionAndThePageOfEach)
{
    struct Case {
        int section, page;
        std::string shown;
    };
    const Case cases[] = {
        {1, 2, "1 Welcome \u00B7 page 2 of 2"},
        {2, 5, "2 Moving \u00B7 page 5 of 8"},
        {3, 9, "3 Special keys \u00B7 page 9 of 10"},
        {4, 3, "4 Printer \u00B7 page 3 of 9"},
        {5, 6, "5 Typing \u00B7 page 6 of 32"},
        {6, 15, "6 DOS \u00B7 page 15 of 24"},
        {7, 14, "7 BASIC \u00B7 page 14 of 14"},
        {8, 1, "8 The end \u00B7 page 1 of 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        PlaceWatcher watcher;
        const HeadlessResult run = test::runScriptedCourse(test::pageOptions(c.section, c.page), "wait 1\n",
            [&](Course& course) { test::watchHost(course.machine, watcher); });
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(watcher.statusLine.find(" Scrl  " + c.shown + "  "), std::string::npos)
            << watcher.statusLine;
    }
    EXPECT_EQ(placeText({0, 0}), "") << "nothing while the title plays";
}

TEST(CourseMapPicture, SectionsPagesThePlaceAndTheVisitedMarks)
{
    Machine m;
    m.place = {5, 6};
    m.visitedSections = 0x13; // sections 1, 2 and 5
    CourseMap map;
    openCourseMap(map);
    VideoState video = m.video;
    drawCourseMap(map, m, video);
    EXPECT_FALSE(video.cursorVisible);
    EXPECT_NE(videoRow(video, 4).find("Course map"), std::string::npos);
    const std::vector<std::string> rows = {
        "║  1  Welcome                     2 pages  visited      ",
        "║  2  Moving through the course   8 pages  visited      ",
        "║  3  The special keys           10 pages               ",
        "║  4  The printer                 9 pages               ",
        "║  5  Typing on the keyboard     32 pages  you are here, page 6  ║",
        "║  6  DOS                        24 pages               ",
        "║  7  Programs and BASIC         14 pages               ",
        "║  8  The end                     1 page                ",
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string row = videoRow(video, 6 + static_cast<int>(i));
        EXPECT_EQ(row.find(rows[i]), 7u) << row;
    }
    // The learner's section stands out from the box.
    EXPECT_NE(video.cells[(10 - 1) * screenColumns + 20].attribute,
        video.cells[(9 - 1) * screenColumns + 20].attribute);
    EXPECT_NE(videoRow(video, 15).find("1 to 8"), std::string::npos);
    EXPECT_NE(videoRow(video, 15).find("Esc: back"), std::string::npos);

    // Where the printouts go, with the home folder as ~, and a long path over two lines.
    const test::EnvironmentValue home("HOME", "/home/learner");
    m.printer.kind = PrinterKind::file;
    m.printer.path = "/home/learner/.local/share/zebprimer/printouts.txt";
    drawCourseMap(map, m, video);
    EXPECT_NE(videoRow(video, 18).find("Your printouts: ~/.local/share/zebprimer/printouts.txt "),
        std::string::npos)
        << videoRow(video, 18);
    m.printer.path = "/media/learner/a-rather-long-folder-name/for-the-course/printouts.txt";
    video = m.video;
    drawCourseMap(map, m, video);
    EXPECT_NE(videoRow(video, 18).find("Your printouts: /media/learner/a-rather-long-folder-name/  "),
        std::string::npos)
        << videoRow(video, 18);
    EXPECT_NE(videoRow(video, 19).find("  for-the-course/printouts.txt "), std::string::npos)
        << videoRow(video, 19);

    // The machine's own screen comes back whole after the map has borrowed it.
    cellAt(m, 10, 20) = Cell{'x', 0x1E};
    {
        const ScreenWithMap lent(m, map);
        EXPECT_NE(cellAt(m, 10, 20).character, 'x');
    }
    EXPECT_EQ(cellAt(m, 10, 20).character, 'x');
    EXPECT_EQ(cellAt(m, 10, 20).attribute, 0x1E);
}

TEST(CourseMapPicture, TheKeyExplorationKeepsTheSectionKeysAndSoTheMap)
{
    Machine m;
    installResidentModule(m, false);
    m.place = {3, 9};
    writeSharedByte(m, modeByte, 2);
    CourseMap map;
    openCourseMap(map);
    EXPECT_FALSE(chooseSection(map, m, 6));
    EXPECT_TRUE(map.shown) << "the map stays up and says why";
    EXPECT_EQ(map.target, 0);
    EXPECT_FALSE(navigationCommandPending(m));
    VideoState video = m.video;
    drawCourseMap(map, m, video);
    EXPECT_NE(videoRow(video, 20).find("PgDn or PgUp"), std::string::npos) << videoRow(video, 20);

    writeSharedByte(m, modeByte, 1);
    EXPECT_FALSE(chooseSection(map, m, 9)) << "no section 9";
    EXPECT_TRUE(chooseSection(map, m, 6));
    EXPECT_FALSE(map.shown);
    EXPECT_EQ(map.target, 6);
}

// Chooses the sections of `targets` on the map one after the other, each once the course has
// arrived at the one before.
struct MapDriver {
    Host host;
    CourseMap map;
    std::vector<int> targets;
    size_t next = 0;
    std::vector<std::string> arrivals; // "S.P" where each way ended
    uint8_t visitedAtEnd = 0;
    void look(Machine& m)
    {
        const bool underWay = map.target != 0;
        driveCourseMap(map, m, machineNanos(m));
        if (m.place.section == 0 || map.target != 0) return;
        if (underWay)
            arrivals.push_back(std::to_string(m.place.section) + "." + std::to_string(m.place.page));
        if (next < targets.size()) chooseSection(map, m, targets[next++]);
        visitedAtEnd = m.visitedSections;
    }
};

int countLines(const std::string& trace, const std::string& text)
{
    int count = 0;
    for (const test::TraceEvent& e : test::traceEvents(trace))
        count += (e.kind + " " + e.arguments) == text ? 1 : 0;
    return count;
}

TEST(CourseMapWay, ADigitGoesToTheSectionsFirstPageAsTheSectionKeysDo)
{
    MapDriver driver;
    driver.targets = {6, 3, 8, 1, 7, 2, 2};
    const HeadlessResult run = test::runScriptedCourse(
        test::pageOptions(2, 5), "wait 90\n", [&](Course& c) { test::watchHost(c.machine, driver); });
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> arrived = {"6.1", "3.1", "8.1", "1.1", "7.1", "2.1", "2.1"};
    EXPECT_EQ(driver.arrivals, arrived) << run.trace;
    // 2.5 to 6: four times next section; 6.1 to 3: three times back; 3.1 to 8: five on; 8 to
    // 1: seven back; 1.1 to 7: six on; 7.1 to 2: five back; already on 2.1: nothing.
    EXPECT_EQ(countLines(run.trace, "cmd 2"), 15);
    EXPECT_EQ(countLines(run.trace, "cmd 4"), 15);
    EXPECT_EQ(countLines(run.trace, "cmd 1") + countLines(run.trace, "cmd 3"), 0);
    // Each with the section keys' sound: its last tone is 150 Hz on, 170 Hz back.
    EXPECT_EQ(countLines(run.trace, "tone 150 1.5"), 15);
    EXPECT_EQ(countLines(run.trace, "tone 170 1.5"), 15);
    // Sections 4 and 5 were only passed through.
    EXPECT_EQ(driver.visitedAtEnd, 0xE7);
}

} // namespace
} // namespace zeb
