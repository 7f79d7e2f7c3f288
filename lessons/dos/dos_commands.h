// The DOS practice's command words: the table of recognised commands, its exact look-up, and
// the cutting of blank-separated words out of a command line. Pure: no screen, no state record.
#pragma once

#include <string>
#include <string_view>

namespace zeb {

// 25 fields of 8 characters, each a command word padded with blanks; fields 24 and 25 are blank.
inline constexpr std::string_view dosCommandTable =
    "DIR     FORMAT  COPY    DISKCOPYDATE    TIME    RENAME  CLS     ERASE   CHKDSK  DEL     "
    "TYPE    ASSIGN  COMP    DISKCOMPGRAPHICSMODE    PAUSE   PRINT   RECOVER SYS     VER     "
    "VERIFY                  ";
static_assert(dosCommandTable.size() == 200);

// The command numbers the interpreter dispatches on.
enum DosCommandNumber : int {
    emptyCommand = 0,
    dirNumber = 1,
    formatNumber = 2,
    copyNumber = 3,
    diskcopyNumber = 4,
    dateNumber = 5,
    timeNumber = 6,
    lastKnownNumber = 23, // 7..23: recognised but not practised
    unknownCommand = 24,
};

// Small letters a to z become capitals; every other character stays.
std::string upperCaseWord(std::string_view text);

// The next blank-separated word of `line` after `position` (characters counted from 1; 0 before
// the first word), in upper case; `position` moves just behind it. Only blanks separate words.
std::string nextDosWord(std::string_view line, int& position);

// 0 for an empty word, 1..23 for the field that equals the word exactly, 24 for no match.
int lookUpDosCommand(std::string_view word);

} // namespace zeb
