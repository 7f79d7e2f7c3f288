// Where the learner is, and the course map (F12 M), written once for every host: the place in
// words ("5 Typing · page 6 of 32") for the window's strip and the terminal's status line; the
// map drawn over the screen, with the eight sections, their page counts, the learner's place
// and the sections visited; and the way a digit on the map moves the course. The map is the
// host's, not the course's: a digit posts the section keys' commands through the resident
// module one at a time, as the learner would press Alt+PgDn or Alt+PgUp, each once the course
// has taken the one before and moved, until the chosen section's first page shows. The course
// hears its sounds and runs each section's start as it would for the keys.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace zeb {

// "5 Typing · page 6 of 32" (UTF-8); empty while the title plays.
std::string placeText(const CoursePlace& place);

struct CourseMap {
    bool shown = false;
    int target = 0; // the section chosen, until its first page shows; 0: none
    bool posted = false; // a command of the way there has been posted ...
    CoursePlace postedAt{}; // ... from this place ...
    int64_t postedAtNanos = 0; // ... at this machine time
    std::string note; // why the map could not go where it was asked, shown on it
};

// A command taken that has not moved the course for this long ends the way there: a page that
// keeps the section keys for itself has taken it.
constexpr int64_t mapCommandPatienceNanos = 3'000'000'000;

void openCourseMap(CourseMap& map);
void closeCourseMap(CourseMap& map);
// A digit pressed on the map: 1 to 8 closes it and sets the course on its way to that section's
// first page (true); where the section keys post nothing (the key exploration) the map stays
// up and says so (false). Other digits do nothing.
bool chooseSection(CourseMap& map, Machine& m, int section);
// A host calls this at every poll: it marks the section shown as visited (not those the way
// to a chosen section passes through) and posts the next command on the way.
void driveCourseMap(CourseMap& map, Machine& m, int64_t nowNanos);
// The map drawn over `video`, a copy of the machine's screen (its cursor hidden).
void drawCourseMap(const CourseMap& map, const Machine& m, VideoState& video);

// While the map is up the machine stands still, and a host lends it the machine's screen with
// the map drawn over it, so that it draws the map as it draws the screen; the machine's own
// screen is back when this ends.
struct ScreenWithMap {
    ScreenWithMap(Machine& m, const CourseMap& map);
    ~ScreenWithMap();
    ScreenWithMap(const ScreenWithMap&) = delete;
    ScreenWithMap& operator=(const ScreenWithMap&) = delete;
    Machine& machine;
    VideoState own;
};

} // namespace zeb
