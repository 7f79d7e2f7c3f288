// What a page says when a printout it asked for does not happen: a line of its own that the
// printer did not answer, what it said, and what to check. A print queue tells how a printout
// went some polls after it was handed over, so a page keeps a watch on it while it waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "course.h"

namespace zeb {

// The line for a printer error (24, 25, 27 or 68), at most 70 characters.
std::string printerTroubleText(int error);

// The printout handed over last, while its end is still to come (number 0: nothing watched).
struct PrintoutWatch {
    uint64_t number = 0;
};

// Watches the latest printout when it is still underway; the printer error when it has failed
// already (the watch then ends), else 0.
int watchLatestPrintout(const Machine& m, PrintoutWatch& watch);
// The printer error once the watched printout has failed, else 0; a printout that has gone to
// paper ends the watch.
int watchedPrintoutFailure(const Machine& m, PrintoutWatch& watch);

// Writes text at (row, column) in the given colours; the console's colours and the cursor stay
// as they were.
void writeLineAside(Course& c, int row, int column, std::string_view text, int foreground, int background);

} // namespace zeb
