// The practice input line and the interpreter's function keys.
#include "input_line.h"

#include <array>

#include "navigation.h"
#include "platform/console.h"
#include "platform/speaker.h"

namespace zeb {

namespace {

constexpr char carriageReturn = 13;
constexpr char backspace = 8;
constexpr int marginBeepHz = 1900;

const std::array<std::string, 10> interpreterKeys = {
    "LIST",
    std::string("RUN") + carriageReturn,
    "LOAD\"",
    "SAVE\"",
    std::string("CONT") + carriageReturn,
    std::string(",\"LPT1:\"") + carriageReturn,
    std::string("TRON") + carriageReturn,
    std::string("TROFF") + carriageReturn,
    "KEY ",
    std::string("SCREEN 0,0,0") + carriageReturn,
};

constexpr char escapeCode = 27;

enum LineKeyScan : uint8_t { f1Scan = 59, f3Scan = 61, rightArrowScan = 77, insScan = 82, delScan = 83 };

void rubOut(Course& c, InputLineState& in)
{
    if (in.inputColumn <= in.inputStartColumn) return;
    if (!in.inputText.empty()) in.inputText.pop_back();
    if (!in.tookFromTemplate.empty()) {
        // The template goes back with the character that used it up.
        if (in.tookFromTemplate.back() && in.templatePosition > 0) in.templatePosition -= 1;
        in.tookFromTemplate.pop_back();
    }
    inputRubout(c, in);
}

void marginBeep(Course& c)
{
    tone(c.machine, marginBeepHz, 1); // sounds even with the sound switched off
}

// A character of the line: appended, echoed, and the cursor one column on.
void echoCharacter(Course& c, InputLineState& in, char character, bool fromTemplate)
{
    in.inputText += character;
    in.tookFromTemplate.push_back(fromTemplate);
    locate(c.machine, in.inputRow, in.inputColumn, 0);
    printLine(c.machine, std::string(1, character));
    in.inputColumn = in.inputColumn + 1;
    locate(c.machine, in.inputRow, in.inputColumn, 1);
}

// A typed character takes the place of the template's next one, unless Ins is on.
void typeCharacter(Course& c, InputLineState& in, char character)
{
    const bool overTemplate = !in.insertMode && in.templatePosition < in.templateLine.size();
    echoCharacter(c, in, character, overTemplate);
    if (overTemplate) in.templatePosition += 1;
}

// F1 (one character) and F3 (all that is left): the template's characters from where the line
// has got to, up to the margin.
void copyFromTemplate(Course& c, InputLineState& in, size_t count)
{
    for (; count > 0 && in.templatePosition < in.templateLine.size(); --count) {
        if (in.inputColumn > in.inputMaxColumn) {
            marginBeep(c);
            return;
        }
        echoCharacter(c, in, in.templateLine[in.templatePosition], true);
        in.templatePosition += 1;
    }
}

// DOS's line keys; false for a key they leave to the plain editor.
bool applyDosLineKey(Course& c, InputLineState& in)
{
    const std::string& key = in.inputKey;
    if (key.size() == 1 && key[0] == escapeCode) {
        // The line is given up: DOS marks it with a backslash, and typing starts again on the
        // line below, from the same column.
        locate(c.machine, in.inputRow, in.inputColumn, 0);
        printLine(c.machine, "\\");
        in.inputCancelled = true;
        in.inputDone = true;
        return true;
    }
    if (key.size() != 2) return false;
    switch (static_cast<uint8_t>(key[1])) {
    case f1Scan:
    case rightArrowScan: copyFromTemplate(c, in, 1); return true;
    case f3Scan: copyFromTemplate(c, in, in.templateLine.size()); return true;
    case insScan: in.insertMode = !in.insertMode; return true;
    case delScan:
        if (in.templatePosition < in.templateLine.size()) in.templatePosition += 1;
        return true;
    default: return false;
    }
}

void waitForInputKey(Course& c, InputLineState& in)
{
    while (in.inputKey.empty() && c.engine.navCommand == NavCommand::none) {
        locate(c.machine, in.inputRow, in.inputColumn, 1);
        in.inputKey = readKey(c.machine);
        pollCommand(c);
    }
}

void applyInputKey(Course& c, InputLineState& in)
{
    const std::string& key = in.inputKey;
    if (c.engine.navCommand != NavCommand::none) {
        in.inputDone = true;
    } else if (key.size() == 1 && key[0] == carriageReturn) {
        in.inputDone = true;
    } else if (key.size() == 1 && key[0] == backspace) {
        rubOut(c, in);
    } else if (key.size() == 2) {
        if (key[1] == leftScan) rubOut(c, in);
    } else if (in.inputColumn > in.inputMaxColumn) {
        marginBeep(c);
    } else if (static_cast<uint8_t>(key[0]) < 32) {
        // other control characters are not typed
    } else {
        typeCharacter(c, in, key[0]);
    }
}

} // namespace

void readInputLine(Course& c, InputLineState& in)
{
    in.inputColumn = in.inputStartColumn;
    in.inputText.clear();
    in.inputDone = false;
    in.inputCancelled = false;
    in.templatePosition = 0;
    in.insertMode = false;
    in.tookFromTemplate.clear();
    while (!in.inputDone) {
        waitForInputKey(c, in);
        if (!(in.dosLineKeys && c.engine.navCommand == NavCommand::none && applyDosLineKey(c, in)))
            applyInputKey(c, in);
        in.inputKey.clear();
    }
    in.inputLine = in.inputText;
    // A line entered with Enter is the template of the next one (an empty line leaves it).
    if (in.dosLineKeys && !in.inputCancelled && c.engine.navCommand == NavCommand::none &&
        !in.inputText.empty()) {
        in.templateLine = in.inputText;
    }
    in.inputColumn = in.inputColumn + 1;
    locate(c.machine, in.inputRow, in.inputColumn, 0);
}

void readInputKey(Course& c, InputLineState& in)
{
    waitForInputKey(c, in);
    applyInputKey(c, in);
}

void inputRubout(Course& c, InputLineState& in)
{
    in.inputColumn = in.inputColumn - 1;
    locate(c.machine, in.inputRow, in.inputColumn, 0);
    printLine(c.machine, " ");
    locate(c.machine, in.inputRow, in.inputColumn, 1);
}

void setInterpreterKeys(Course& c)
{
    for (int key = 1; key <= 10; ++key) setFunctionKey(c.machine, key, interpreterKeys[key - 1]);
}

void clearFunctionKeys(Course& c)
{
    for (int key = 1; key <= 10; ++key) setFunctionKey(c.machine, key, "");
}

} // namespace zeb
