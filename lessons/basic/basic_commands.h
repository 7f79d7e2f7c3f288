// The simulated interpreter's answers to the ten recognised commands: LIST, RUN, LOAD, SAVE,
// CONT, LLIST and program line 40. It knows two programs, CLOCK as stored in its file and the
// same program with line 40 changed to GOTO 20; the running of either is in clock_programs.h.
#pragma once

#include <array>
#include <string_view>

#include "basic_state.h"
#include "engine/course.h"

namespace zeb {

using Listing = std::array<std::string_view, 4>;

inline constexpr Listing clockListing = {"10 CLS", "20 LOCATE 6,14", "30 PRINT TIME$", "40 END"};
inline constexpr Listing loopListing = {"10 CLS", "20 LOCATE 6,14", "30 PRINT TIME$", "40 GOTO 20"};

// The program a command finds: the one loaded, else the one the page supplies (pages 8 to 10
// the CLOCK program, 11 to 13 the loop), else none.
int effectiveProgram(const Course& c, const PracticeState& s);

// Commands 1 to 10 of the command table.
void executeCommand(Course& c, BasicState& b, int commandIndex);
void listProgram(Course& c, PracticeState& s);
void printProgram(Course& c, PracticeState& s);

// Which names a command accepts, compared in upper case; a name may end in the closing quote.
enum class NameUse { run, load, save };
bool nameAccepted(NameUse use, std::string_view nameWord);

} // namespace zeb
