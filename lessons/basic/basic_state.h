// The state of the BASIC practice while the learner is in section 7: the practice window's
// line editor and command scan, the simulated program in memory, the flowing-text animation of
// pages 2 and 3, and the page the section showed last. Section entry sets it back (see
// basic_section.cpp).
#pragma once

#include <string>

#include "engine/input_line.h"

namespace zeb {

// The rectangle in which the simulated interpreter talks with the learner, and the instruction
// area above it where every explanation goes.
constexpr int windowFirstRow = 15;
constexpr int windowLastRow = 23; // the bottom line, where scrolling starts
constexpr int windowLeftColumn = 7; // every line starts here
constexpr int windowRightColumn = 76; // the last column a character can be typed in
constexpr int instructionRows = 12; // rows 1 to 12, all 80 columns

// Which simulated program is in memory (or which one a command finds there).
enum ProgramNumber : int { noProgram = 0, clockProgram = 1, loopProgram = 2 };

struct PracticeState {
    int practiceRow = 19; // 15..23
    int practiceColumn = windowLeftColumn; // 7..76
    // Character j (1-based) of the buffer is shown at column 6 + j; its length is never below
    // practiceColumn - 7.
    std::string lineBuffer;
    std::string typedLine;
    bool lineEnded = false;
    bool insertMode = false;
    int insertColumn = windowLeftColumn;
    bool feedbackShown = false; // an explanation is up: the next page key redraws the page
    bool explanationTakenAway = false; // a page key only redrew the page (set for one pass)
    int wordPosition = 0; // nextWord's scan position in typedLine, 1-based
    bool continueScan = false;
    int loadedProgram = noProgram;
    int commandIndex = 0;
};

// The flowing text's counters, all at their start values at every entry to the section.
struct FlowState {
    int selector = 1;
    int k1 = 1;
    int e1 = 104;
    int c2 = 0;
    int k2 = 1;
    int a2 = 81;
    int b2 = 1;
    int c3 = 0;
    int k3 = 1;
    int e3 = 109;
    int c4 = 0;
    int k4 = 1;
    int e4 = 83;
    int cA = 0;
    int uA = 0;
    int cB = 0;
    int uB = 0;
    // clockSeconds() at the last step: one step a tick, about 18 a second on every host.
    float lastStepSeconds = 0;
    bool stepped = false; // no step yet since the section was entered
};

struct BasicState {
    PracticeState practice;
    FlowState flow;
    InputLineState prompt; // the line typed at page 5's simulated DOS prompt
    bool clockShowing = false; // the running clock refreshes the time at row 20, column 20
    int previousPageNumber = 0; // 0: the section has just been entered
};

} // namespace zeb
