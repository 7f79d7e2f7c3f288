// Scripts of the headless host: one command a line, in machine time.
//
//   wait S                 let S seconds of machine time pass
//   press KEY ...          press and release each key in turn
//   type TEXT              type the rest of the line, with Shift where needed
//   hold KEY / release KEY a make event / a break event
//   until TEXT [within S]  run until TEXT shows on the screen (default limit 120 s)
//   screen                 print the screen
//   attrs ROW              print the row's 80 attribute bytes in hex
//   expect ROW COL TEXT    fail unless the screen shows TEXT there
//   png FILE               a screenshot
//
// A line whose first non-blank character is '#' is a comment; so is the rest of a line after
// " #" for the commands that take no text (wait, press, hold, release, screen, attrs, png).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/resident.h"

namespace zeb {

enum class StepKind { wait, press, type, hold, release, until, screen, attrs, expect, png };

struct ScriptStep {
    StepKind kind = StepKind::wait;
    int line = 0; // line number in the script, for messages
    double seconds = 0; // wait, until's limit
    std::vector<std::vector<KeyEvent>> keys; // press: each key's make events; hold/release: one
    std::string text; // type, until, expect (UTF-8), png (path)
    int row = 0; // attrs, expect
    int column = 0; // expect
};

// Parses a whole script; false with "line N: ..." for the first malformed line.
bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error);

} // namespace zeb
