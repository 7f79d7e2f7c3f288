// Which cells of the keyboard picture show lit (see the header).
#include "key_lighting.h"

namespace zeb {

namespace {

constexpr int keypadNinePictureColumn = 74;

} // namespace

KeyParts keyPictureParts(const std::array<KeyRect, 85>& keyboardRects)
{
    KeyParts parts{};
    for (int scan = 1; scan < 85; ++scan) parts[scan] = keyboardRects[scan];
    parts[pageUpScan].column = keypadNinePictureColumn;
    parts[enterLowerPart] = {7, 58, 3, 10};
    return parts;
}

bool rectContains(const KeyRect& r, int row, int column)
{
    return row >= r.row && row < r.row + r.rows && column >= r.column && column < r.column + r.columns;
}

CellPlace ownCell(const KeyParts& parts, int part)
{
    const KeyRect& r = parts[part];
    for (int row = r.row; row < r.row + r.rows; ++row) {
        for (int column = r.column; column < r.column + r.columns; ++column) {
            bool shared = false;
            for (int other = 1; other < keyPartCount && !shared; ++other) {
                shared = other != part && rectContains(parts[other], row, column);
            }
            if (!shared) return {row, column};
        }
    }
    return {r.row, r.column};
}

bool cellLit(const KeyParts& parts, int row, int column, const std::function<bool(int)>& partLit)
{
    bool covered = false;
    for (int part = 1; part < keyPartCount; ++part) {
        if (!rectContains(parts[part], row, column)) continue;
        if (!partLit(part)) return false;
        covered = true;
    }
    return covered;
}

} // namespace zeb
