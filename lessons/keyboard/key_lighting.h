// Which cells of the keyboard picture show lit. The caps of neighbouring keys share their edges,
// so a shared edge is lit only while every key that owns it is lit: a lone lit key shows its face
// and its outer edges, two lit neighbours show the line between them lit too, and an unlit key
// between lit ones keeps all its edges. Cells that belong to no key are the keyboard's frame and
// are never lit. Pure: the lesson's screen file reads the picture and draws what this decides.
#pragma once

#include <array>
#include <functional>

#include "engine/course.h"

namespace zeb {

// The picture's parts: keys 1 to 84 by scan code, and the lower part of the L-shaped Enter key.
constexpr int enterLowerPart = 85;
constexpr int keyPartCount = 86; // index 0 unused
using KeyParts = std::array<KeyRect, keyPartCount>;

// The parts as the picture draws them: the key table's rectangles, except keypad 9, which the
// table puts at column 73 over the right of keypad 8; its cap in the picture (and section 2's
// blinking of it) is at columns 74 to 77.
KeyParts keyPictureParts(const std::array<KeyRect, 85>& keyboardRects);

bool rectContains(const KeyRect& r, int row, int column);

// A cell of a part's rectangle that no other part covers: what shows whether the part is lit.
struct CellPlace {
    int row = 0;
    int column = 0;
};
CellPlace ownCell(const KeyParts& parts, int part);

// Whether the cell shows lit, given which parts are lit: some part covers it and all that cover
// it are lit.
bool cellLit(const KeyParts& parts, int row, int column, const std::function<bool(int)>& partLit);

} // namespace zeb
