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
constexpr char leftArrowScan = 75;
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

void rubOut(Course& c, InputLineState& in)
{
    if (in.inputColumn <= in.inputStartColumn) return;
    if (!in.inputText.empty()) in.inputText.pop_back();
    inputRubout(c, in);
}

} // namespace

void readInputLine(Course& c, InputLineState& in)
{
    in.inputColumn = in.inputStartColumn;
    in.inputText.clear();
    in.inputDone = false;
    while (!in.inputDone) {
        readInputKey(c, in);
        in.inputKey.clear();
    }
    in.inputLine = in.inputText;
    in.inputColumn = in.inputColumn + 1;
    locate(c.machine, in.inputRow, in.inputColumn, 0);
}

void readInputKey(Course& c, InputLineState& in)
{
    while (in.inputKey.empty() && c.engine.navCommand == 0) {
        locate(c.machine, in.inputRow, in.inputColumn, 1);
        in.inputKey = readKey(c.machine);
        pollCommand(c);
    }
    const std::string& key = in.inputKey;
    if (c.engine.navCommand > 0) {
        in.inputDone = true;
    } else if (key.size() == 1 && key[0] == carriageReturn) {
        in.inputDone = true;
    } else if (key.size() == 1 && key[0] == backspace) {
        rubOut(c, in);
    } else if (key.size() == 2) {
        if (key[1] == leftArrowScan) rubOut(c, in);
    } else if (in.inputColumn > in.inputMaxColumn) {
        tone(c.machine, marginBeepHz, 1); // sounds even with the sound switched off
    } else if (static_cast<uint8_t>(key[0]) < 32) {
        // other control characters are not typed
    } else {
        in.inputText += key;
        locate(c.machine, in.inputRow, in.inputColumn, 0);
        printLine(c.machine, key);
        in.inputColumn = in.inputColumn + 1;
        locate(c.machine, in.inputRow, in.inputColumn, 1);
    }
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
