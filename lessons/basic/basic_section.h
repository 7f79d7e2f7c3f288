// Section 7, the BASIC practice: fourteen pages. Pages 1 to 4 explain programs and BASIC, with the
// flowing text on pages 2 and 3; page 5 is a simulated DOS prompt at which the learner starts
// VARDEX BASIC; pages 6 to 13 are the practice with the simulated interpreter, whose window keeps
// what was typed while each page draws its instructions above it; page 14 scrolls the
// interpreter's keywords through row 2.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "basic_state.h"
#include "engine/course.h"

namespace zeb {

// The marquee's text: line 0 is blank, lines 1 to 9 are 80 characters each, final blank included.
// Line 7 has CDBL and line 9 USR0, the interpreter's own spellings.
inline constexpr std::array<std::string_view, 10> keywordReference = {
    "                                                                                ",
    "LIST LOAD SAVE RUN PRINT CLS LOCATE END AUTO BLOAD BSAVE CLEAR CONT DELETE EDIT ",
    "FILES KILL LLIST MERGE NAME NEW RENUM RESET SYSTEM TRON TROFF CALL CHAIN INKEY$ ",
    "COMMAND DATE$ TIME$ DEF DIM ERASE ERROR FOR NEXT GOSUB GOTO IF THEN KEY ON HEX$ ",
    "MID$ MOTOR ON COM ON ERROR ON KEY ON PEN OPTION PEN PEEK POKE RANDOMIZE COM OFF ",
    "RESTORE RESUME RETURN STOP SWAP WAIT WHILE WEND BEEP CIRCLE CLOSE CLS COLOR TAB ",
    "DRAW FIELD GET INPUT$ LINE LOCATE LPRINT LSET OPEN DATA PAINT PRINT PRESET PSET ",
    "PUT READ RSET SCREEN SOUND WRITE ABS ATN CDBL CINT COS CSNG EXP FIX INT STRING$ ",
    "RND SGN SIN SQR TAN ASC LEN CVI INSTR VAL CSRLIN EOF ERL ERR FRE INP LOC SPACE$ ",
    "LOF PEEK PEN POINT POS SCREEN STICK STRING USR0 VARPTR CHR$ LEFT$ MID$ OUT STR$ ",
};
static_assert(std::all_of(std::begin(keywordReference), std::end(keywordReference),
    [](std::string_view line) { return line.size() == 80; }));

void basicPracticeSection(Course& c, BasicState& b);
void runBasicPage(Course& c, BasicState& b);
// Waits for a navigation command; on pages 2 and 3 the text flows meanwhile.
void pageWait(Course& c, BasicState& b);
void keywordMarquee(Course& c);

} // namespace zeb
