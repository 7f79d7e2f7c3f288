// Start-up and the section loop: the program's entry into the course. Neither returns; the
// run ends only when the host ends it (RunEnded) or a failure is not caught (ZebError).
#pragma once

#include "course.h"

namespace zeb {

[[noreturn]] void startUp(Course& c);
[[noreturn]] void sectionLoop(Course& c);
// The handler contract's loop for sections whose pages are plain handlers: runs `runPage` while
// sectionDone is 0 and applies each command taken.
void runSectionPages(Course& c, const std::function<void(Course&)>& runPage);

} // namespace zeb
