// Section 4, the printer lesson: page 1 says what a printer is, page 2 shows one at work (the
// head runs along the bottom row, the paper climbs a line after every pass), and pages 3 to 9
// print their own lines onto the paper in groups of five characters, both ways, double-spaced.
// Page 9 ends with a copy of the screen on the real printer (screen_copy.h). The pictures are
// frames of table set 3 (see course/set3.txt), drawn as pages of it; the words printed are
// the line lists of the same set. Relies on the engine's page drawing, waits and navigation.
#pragma once

#include <string>

#include "engine/course.h"

namespace zeb {

enum class HeadDirection { rightToLeft, leftToRight };

struct PrinterLessonState {
    HeadDirection headDirection = HeadDirection::rightToLeft; // the way the next pass runs
    int feedCount = 0; // paper steps of the current printing page; full at 25
    int feedPicture = 0; // 1, 2, 3: the next feed step shows frame 26 when 1, else 25
    bool lastWasFeed = false; // the last paper action was feedPaper
    bool paperReady = false; // a printing page has set up the screen; page 2 clears it
    int lineIndex = 0; // place in the page's line list; 0: the empty head pass comes first
    int lineListPage = 0; // the PageTable row holding the page's line list
    bool moreLines = false;
    int copyLineCount = 0; // the line list's length plus one, for the screen copy
    int headColumn = 0;
    std::string lineText; // what of the current line is printed so far
    // Replaying earlier pages without sound, pauses or polls, to show a page reached by --start
    // as a learner arriving from the page before would see it.
    bool replaying = false;
    bool startShown = false;
};

// Frame pages of set 3, beyond the nine navigable pages.
constexpr int firstPassFrame = 2; // page 2's passes: frames 2 to 25
constexpr int plainFeedFrame = 25;
constexpr int holeFeedFrame = 26; // every third feed step
constexpr int headLeftFrame = 27; // the head parked for a pass left to right
constexpr int headRightFrame = 28;
constexpr int clearLeftFrame = 29; // before a line or a feed, by direction
constexpr int clearRightFrame = 30;
constexpr int openingFrame = 31;
constexpr int lineListOffset = 29; // printing page p finds its lines on page p + 29
constexpr int closingFrame = 40; // 40 to 44: page 2's sheet coming out
constexpr int pageEndFrame = 39; // what to do next, at the head, once pages 3 to 8 are printed
constexpr int copyPageEndFrame = 45; // the same for page 9, with the copy

// The section handler; returns when navigation has left the section.
void printerLessonSection(Course& c, PrinterLessonState& s);

// Draws frame n, takes a command, clicks. Turns blinking off on colour.
void showFrame(Course& c, PrinterLessonState& s, int frame);
// One step of the head: 37 Hz for half a tick, unless the sound is off.
void headClick(Course& c, PrinterLessonState& s);
// The paper one line up: rows 2 to 25 move to rows 1 to 24, row 25 becomes blank.
void feedPaper(Course& c, PrinterLessonState& s);
// Attribute bit 7 gives a bright background from now on (colour displays only).
void disableBlink(Course& c);

} // namespace zeb
