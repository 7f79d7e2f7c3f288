// Runs the course on a machine whose host is attached, until the host ends the run or a
// failure is not caught. Returns the exit status.
#pragma once

#include "course.h"

namespace zeb {

constexpr int uncaughtErrorStatus = 3;

int runCourse(Course& c, std::string& finalMessage);

} // namespace zeb
