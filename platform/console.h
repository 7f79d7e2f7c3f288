// The console operations: the 80x25 text screen, the key-label row and the keyboard reads.
// Arguments written as std::nullopt keep their current value, as omitted arguments do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine.h"

namespace zeb {

using Keep = std::optional<int>;
inline constexpr std::nullopt_t keep = std::nullopt;

void clearScreen(Machine& m);
void locate(Machine& m, Keep row, Keep column = keep, Keep cursorOn = keep, Keep startLine = keep,
    Keep stopLine = keep);
void setColor(Machine& m, Keep foreground, Keep background = keep, Keep border = keep);
// Text is code page 437 bytes. See the printing rules in console.cpp.
void printText(Machine& m, std::string_view text);
void printLine(Machine& m, std::string_view text);
// An integer item as printed: sign position, digits, one trailing blank (" 5 ", "-12 ").
std::string integerItem(int value);
int charAt(Machine& m, int row, int column);
int cursorColumn(const Machine& m);
int cursorRow(const Machine& m);
void setScreenMode(Machine& m, int mode, Keep colour = keep, Keep activePage = keep, Keep visualPage = keep);
void showKeyLabels(Machine& m, int on);
void setFunctionKey(Machine& m, int key, std::string_view text);
// Never waits: "" when nothing is waiting, one character, or code 0 and a scan code.
std::string readKey(Machine& m);
void flushKeys(Machine& m);
// The video service's scroll functions 6 (up) and 7 (down).
void videoInterrupt(Machine& m, int ax, int cx, int dx);

} // namespace zeb
