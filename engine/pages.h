// Page tables and display units: loading a section's tables, drawing pages and single units,
// and the fatal stop for a table or text set that cannot be had.
#pragma once

#include <string>

#include "course.h"

namespace zeb {

void selectSectionTexts(Course& c);
void loadSectionTables(Course& c);
// Draws the display units the page table lists for `page` (a page of the section, or a frame
// or layer that a lesson keeps in its table beyond them); drawPage(c) draws Page.
void drawPage(Course& c, int page);
void drawPage(Course& c);
void loadUnit(Course& c);
void drawUnit(Course& c);
void prepareMessage(Course& c);
// Shows the prepared message and does nothing more. When the host ends the run, the run ends
// with FatalStopped: a non-zero status, and the reason (which file was refused and why; by
// default the loader's last refusal) for standard error.
[[noreturn]] void fatalStop(Course& c, const std::string& reason = "");

constexpr int fatalStopStatus = 4;

struct FatalStopped {
    int exitStatus = fatalStopStatus;
    std::string reason;
};

// Table file names of set n for the current display: "C<n>PGTBL.COL" and so on.
std::string pageTableName(const Machine& m, int set);
std::string unitTableName(const Machine& m, int set);
// The course's page colours: 7 on 0 with border 0 on a monochrome display, else 7 on 1 with
// border 1.
void setPageColours(Course& c);
// Sets unitNumber, loads and draws that unit: the three steps callers use together.
void showUnit(Course& c, int unit);
// Sets the parameter block to a request and draws it (unit 0 blank, 254 scroll, 255 recolour).
void drawRequest(
    Course& c, int row, int column, int rows, int columns, int unit, int foreground, int background);

} // namespace zeb
