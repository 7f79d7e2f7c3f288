// The state of the DOS section while the learner is in it: the practice command line, the two
// diskettes, the copy in progress and the demonstration pages' counters. Section entry sets it
// back (see dos_section.cpp).
#pragma once

#include <string>

#include "copy.h"
#include "diskettes.h"
#include "engine/input_line.h"

namespace zeb {

constexpr int dosWindowTop = 1;
constexpr int dosWindowLines = 8;
constexpr int dosTextColumn = 13; // column 12 is the window's blank margin
constexpr int dosTypingColumn = 15; // behind the prompt "A>"
constexpr int dosLastTypingColumn = 52;
// lastNavCommand right after the section was entered: no command of the resident module.
constexpr NavCommand sectionEntered = static_cast<NavCommand>(10);
constexpr int copyPage = 21; // its instruction's steps go COPY, DIR B:, COPY again
constexpr int diskcopyPage = 22; // DISKCOPY, then DIR B: to see the copy
constexpr int formatPage = 23; // FORMAT, then DIR B: answers "File not found"

// The pages whose instruction lists DIR B: among its steps: a DIR there leaves the steps on the
// screen, so that what comes after it is still there to read.
inline bool dirIsAStepOf(int page)
{
    return page == copyPage || page == diskcopyPage || page == formatPage;
}

// The line editor of the practice: input.inputRow is the window line last written (0: none yet).
inline InputLineState dosInputLine()
{
    InputLineState input;
    input.inputRow = 0;
    input.inputStartColumn = dosTypingColumn;
    input.inputMaxColumn = dosLastTypingColumn;
    input.dosLineKeys = true;
    return input;
}

struct DosState {
    InputLineState input = dosInputLine();
    std::string dosPrompt = "A>";
    int dosWordPosition = 0;
    std::string dosWord;
    int dosCommandNumber = 0;
    int dosErrorShown = 0;
    NavCommand lastNavCommand = sectionEntered;
    int instructionUnit = 0;
    Diskettes diskettes;
    CopyState copy;
    int slideStep = 1;
    bool cycleDone = false;
};

} // namespace zeb
