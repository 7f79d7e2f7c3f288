// The practice input line shared by the DOS and BASIC practices: one screen row with an echo,
// erasing to the left, a right margin, and way given at once to a navigation command. Also the
// function-key texts of the practice interpreter.
#pragma once

#include <string>
#include <vector>

#include "course.h"

namespace zeb {

struct InputLineState {
    int inputRow = 1; // at most 23: the echo ends its line
    int inputStartColumn = 1;
    int inputMaxColumn = 80;
    int inputColumn = 1;
    std::string inputText;
    std::string inputKey;
    bool inputDone = false;
    std::string inputLine;
    // DOS's line keys: Esc gives the line up (inputCancelled), F1 or Right and F3 copy from the
    // template (the last line entered), Del leaves one of its characters out, Ins inserts.
    bool dosLineKeys = false;
    bool inputCancelled = false; // Esc ended the line: it is not to be run
    std::string templateLine;
    size_t templatePosition = 0;
    bool insertMode = false;
    std::vector<bool> tookFromTemplate; // per typed character: whether it used up a template one
};

void readInputLine(Course& c, InputLineState& in);
void readInputKey(Course& c, InputLineState& in);
void inputRubout(Course& c, InputLineState& in);
void setInterpreterKeys(Course& c);
void clearFunctionKeys(Course& c);

} // namespace zeb
