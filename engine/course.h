// The course context: one record per engine subsystem, gathered in the aggregate that every
// operation of the engine and the lessons receives. `main` or a test makes it afresh.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/course_outline.h"
#include "platform/keyboard_protocol.h"
#include "platform/machine.h"
#include "platform/screen_modules.h"

namespace zeb {

constexpr int sectionCount = 8;
// The pages of sections 1..8 (section 8 is the closing page).
constexpr std::array<int, sectionCount> sectionPageCounts = {2, 8, 10, 9, 32, 24, 14, 1};
static_assert(
    [] {
        for (int s = 0; s < sectionCount; ++s) {
            if (courseOutline[s].pages != sectionPageCounts[s]) return false;
        }
        return courseOutline.size() == sectionCount;
    }(),
    "the hosts' outline of the course counts the pages the engine has");

// True when page `page` of section `section` exists, so that a start there shows a page.
constexpr bool pageExists(int section, int page)
{
    return section >= 1 && section <= sectionCount && page >= 1 && page <= sectionPageCounts[section - 1];
}

// The course-engine state shared by every section.
struct EngineState {
    int section = 1;
    int page = 1;
    bool sectionDone = false;
    NavCommand navCommand = NavCommand::none;
    std::array<int, 7> sectionPages{}; // last page of sections 1..7, set by the title
    int firstSection = 1;
    int lastSection = 8;
    bool isMonochrome = false;
    KeyboardMode keyboardMode = KeyboardMode::navigation;
    bool tablesKept = false;
    bool soundOff = false; // copy of the resident module's byte
    uint16_t keyboardSegment = 0; // resident handles, read at start-up
    uint16_t keyboardOffset = 0;
    uint16_t loaderSegment = 0;
    uint16_t loaderOffset = 0;
    int tracedSection = 0; // last Section/Page written to the trace
    int tracedPage = 0;
    int lastDirection = 1; // +1 forwards, -1 backwards: the last move
};

constexpr int pageTableWords = 1100;
constexpr int unitTableRecords = 200;
constexpr int unitRecordWords = 7;

struct PageTables {
    std::array<int16_t, pageTableWords> pageTable{};
    std::array<int16_t, unitTableRecords * unitRecordWords> unitTable{};
    int unitNumber = 0;
    ScreenParams params{};
    std::vector<std::string> messageLines; // the prepared fatal message
};

struct Waits {
    float stopwatchStart = 0;
    float elapsedSeconds = 0;
    float waitSeconds = 0;
};

// A key's rectangle on the keyboard picture: row, column, rows, columns.
struct KeyRect {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
};

struct TitleState {
    std::array<int, 74> noteTable{}; // notes 1..73
    std::array<KeyRect, 85> keyboardRects{}; // scan codes 1..84
};

// Where the learner starts when the title's screens are skipped (0: play the title).
struct StartPoint {
    int section = 0;
    int page = 1;
};

struct Course;
using SectionHandler = std::function<void(Course&)>;

struct Course {
    explicit Course(Machine& machineIn) : machine(machineIn) { }
    Machine& machine;
    ScreenModules modules{};
    EngineState engine{};
    PageTables tables{};
    Waits waits{};
    TitleState title{};
    StartPoint start{};
    std::array<SectionHandler, sectionCount + 1> sectionHandlers{}; // by Section, 1..8
};

} // namespace zeb
