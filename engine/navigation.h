// Navigation commands: taking the posted command, its feedback sound, and the rules that move
// Section and Page. Also the keyboard mode written to the resident module.
#pragma once

#include "course.h"

namespace zeb {

void writeKeyboardMode(Course& c);
// keyboardMode = `mode`, written to the resident module.
void setKeyboardMode(Course& c, KeyboardMode mode);
void takeCommand(Course& c);
void readSoundOff(Course& c);
void pollCommand(Course& c);
// The feedback sound of NavCommand (nothing for none and for values above the four commands).
void feedbackOfCommand(Course& c);

void feedbackNextPage(Course& c);
void feedbackNextSection(Course& c);
void feedbackPreviousPage(Course& c);
void feedbackPreviousSection(Course& c);

void nextPage(EngineState& e);
void nextSection(EngineState& e);
void previousPage(EngineState& e);
void previousSection(EngineState& e);
// Applies NavCommand by the rules; the caller clears NavCommand afterwards.
void applyNavCommand(Course& c);
// When the learner's place has changed: the machine's place, and "page S P" in the trace.
void notePage(Course& c);

// The resident module's shared bytes, through the handles read at start-up.
uint8_t residentByte(Course& c, int distance);
void setResidentByte(Course& c, int distance, uint8_t value);

} // namespace zeb
