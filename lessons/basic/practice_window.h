// The practice window of the BASIC section: the line editor in which the learner types one
// command, the cutting of the line into words, the look-up of the first word, the loop that reads
// and runs lines until a navigation command, the interpreter's messages, and the scrolling of the
// window. What each command does is in basic_commands.h.
#pragma once

#include <string>
#include <string_view>

#include "basic_state.h"
#include "engine/course.h"

namespace zeb {

// The twelve five-character fields of the command words; field n is command index n.
inline constexpr std::string_view commandTable =
    "LIST RUN  RUN\" LOAD\"SAVE\"CONT LLIST40   LOAD SAVE GOTO 20   ";
static_assert(commandTable.size() == 60);

enum CommandIndex : int {
    listCommand = 1,
    runCommand = 2, // RUN followed by a blank or nothing
    runQuotedCommand = 3, // RUN followed at once by a quotation mark
    loadQuotedCommand = 4,
    saveQuotedCommand = 5,
    contCommand = 6,
    llistCommand = 7,
    lineFortyCommand = 8, // the learner types program line 40
    loadCommand = 9,
    saveCommand = 10,
    gotoWord = 11, // only valid as the second word of line 40
    twentyWord = 12, // only valid as its third word
    notACommand = 13,
};

enum MessageNumber : int {
    okMessage = 1,
    typeMismatchMessage = 2,
    fileNotFoundMessage = 3,
    badCommandMessage = 4,
    emptyLineMessage = 5,
    cantContinueMessage = 6,
    breakMessage = 7,
    breakInMessage = 8,
    dosPromptMessage = 9,
};

// Messages 1 to 9 by number (index 0 unused).
std::string_view messageText(int message);

void runCommandLoop(Course& c, BasicState& b);
void readAndExecute(Course& c, BasicState& b);
// Recognises typedLine by its first word and runs it, or gives the not-a-command feedback.
void executeTypedLine(Course& c, BasicState& b);
// One key from the keyboard applied to the line, or a navigation command taken.
void editKey(Course& c, BasicState& b);
// Applies one key (as readKey gives it) to the line being edited.
void applyEditKey(Course& c, PracticeState& s, const std::string& key);
// The next word of typedLine in upper case, from the start or (continueScan) after the last.
std::string nextWord(PracticeState& s);
int lookupCommand(std::string_view word);
void advanceLine(Course& c, PracticeState& s);
void scrollPracticeWindow(Course& c, PracticeState& s);
void showMessage(Course& c, PracticeState& s, int message);
// An error answer: the text on the next line, then Ok (on page 5 the prompt A>) on the line after.
void showErrorText(Course& c, PracticeState& s, std::string_view text);
void rejectCommand(Course& c, PracticeState& s);
void clearInstructionArea(Course& c);
void clearPracticeWindow(Course& c);
// The current practice page's own instruction in the instruction area, in place of whatever
// explanation was there; the window below keeps its lines.
void showPageInstruction(Course& c);

// Overwriting again, with the cursor's usual shape.
void insertModeOff(Course& c, PracticeState& s);
// The practice cursor shown (or hidden) at its place, in the editor's current shape.
void showPracticeCursor(Course& c, const PracticeState& s);
void hidePracticeCursor(Course& c, const PracticeState& s);
// Prints text at a place of the window with the cursor hidden.
void printAt(Course& c, int row, int column, std::string_view text);

} // namespace zeb
