// The course's eight sections as the learner knows them: their numbers, names and page counts,
// in the words of the welcome's list of sections. The hosts name the learner's place and draw
// the course map with them; the engine's page counts are the same (checked in engine/course.h).
#pragma once

#include <array>
#include <string_view>

namespace zeb {

struct SectionOutline {
    int pages = 0;
    std::string_view name; // as the welcome lists it
    std::string_view shortName; // for the strip and the status line
};

constexpr std::array<SectionOutline, 8> courseOutline = {{
    {2, "Welcome", "Welcome"},
    {8, "Moving through the course", "Moving"},
    {10, "The special keys", "Special keys"},
    {9, "The printer", "Printer"},
    {32, "Typing on the keyboard", "Typing"},
    {24, "DOS", "DOS"},
    {14, "Programs and BASIC", "BASIC"},
    {1, "The end", "The end"},
}};

} // namespace zeb
