// The simulated restart of the DOS section: the restart keys (page 16), the date and time
// prompts (pages 17 and 18, and the DATE and TIME commands), and the system banner with the
// first prompt (page 19). Date and time typed here set the machine's calendar.
#pragma once

#include <string_view>

#include "dos_state.h"
#include "engine/course.h"

namespace zeb {

// The banner's notice line: the makers of the simulated system and the years of its making.
inline constexpr std::string_view bannerNotice = "(C) Copyright ZEB 1981, 1982, 1983";
static_assert(bannerNotice.size() == 34);

void restartPage(Course& c, DosState& dos);
void datePage(Course& c, DosState& dos);
void dateCommand(Course& c, DosState& dos);
void timePage(Course& c, DosState& dos);
void timeCommand(Course& c, DosState& dos);
void bannerPage(Course& c, DosState& dos);

} // namespace zeb
