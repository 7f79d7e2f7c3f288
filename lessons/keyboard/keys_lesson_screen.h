// What the special-keys lesson draws on its keyboard picture (rows 1 to 13, unit 2 of set 2,
// black on light grey) and below it, and the keyboard's lock lights. Keys are lit by recolouring
// their rectangles of the title's key table (TitleState::keyboardRects) light grey on black.
#pragma once

#include "engine/course.h"
#include "keys_lesson_state.h"

namespace zeb {

constexpr int keyboardUnit = 2;

// Rows 14 to 24 blank in the page colours: where every page of the section writes its words.
void clearKeyArea(Course& c);
// The keyboard picture drawn again, every highlight gone.
void restoreKeyboard(Course& c);
// Key `scan` (1 to 84) light grey on black.
void highlightKey(Course& c, int scan);
// Key `scan` back to the picture's black on light grey.
void unhighlightKey(Course& c, int scan);
// The block of the ten function keys light grey on black, and back.
void highlightFunctionBlock(Course& c);
void restoreFunctionBlock(Course& c);
// A rectangle of the picture lit (light grey on black) or back to normal. Lighting lights the
// keys that lie wholly in it, each with the edges it shares with lit keys only (key_lighting.h);
// the cells of no key, the keyboard's frame, stay as they are drawn.
enum class KeyShade { lit, normal };
void shadeRect(Course& c, int row, int column, int rows, int columns, KeyShade shade);
void shadeKey(Course& c, int scan, KeyShade shade);
// The lower part of the L-shaped Enter key, whose rectangle (7, 58, 3, 10) is not in the key
// table.
void shadeEnterLowerPart(Course& c, KeyShade shade);

// A key's page (10 + scan code): drawn, and its first row, the key's name, in the colours of
// the lesson's headings.
void drawKeyPage(Course& c);

// Sends state.lockLights to the keyboard with its indicator command. The machine's own record
// of the lock states is left as it is: the lights show what the lesson sets.
void setLockLights(Course& c, const SpecialKeysState& state);

} // namespace zeb
