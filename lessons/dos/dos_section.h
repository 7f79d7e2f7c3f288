// The DOS section: its entry, its page loop and the table of page handlers, and the
// demonstration pages 1 to 15 with their animations (pages 16 to 24: restart.h, dos_window.h).
#pragma once

#include "dos_state.h"
#include "engine/course.h"

namespace zeb {

void dosSection(Course& c, DosState& dos);
// Runs the handler of the current Page.
void runDosPage(Course& c, DosState& dos);

void plainDosPage(Course& c);
void titledDosPage(Course& c);
void pageSix(Course& c, DosState& dos);
void threePictureCycle(Course& c, DosState& dos);
void slidePage(Course& c, DosState& dos);
// The display units first to last, drawn in that order: one picture of a two-picture cycle.
struct UnitRange {
    int first = 0;
    int last = 0;
};
void alternatingPage(
    Course& c, DosState& dos, UnitRange firstPicture, UnitRange secondPicture, float seconds);
// The two pictures in turn, each for `seconds`, until a command comes.
void alternateUnits(Course& c, UnitRange firstPicture, UnitRange secondPicture, float seconds);
// The commands page: the command typed and the Enter key pressed, in turn.
void enterKeyPage(Course& c);
// Blanks rows 5 to 16 of columns 43 to 79 and rows 17 to 25, in 7 on 1.
void clearDemoAreas(Course& c);
// Unit n drawn k columns left of its place.
void showUnitShifted(Course& c, int unit, int k);

} // namespace zeb
