// Translation table of the keyboard service: normal, shifted, with Ctrl and with Alt, for every
// key of the 83-key keyboard (scan codes 1 to 83), plus the grey keys of later keyboards.
#include "keyboard_layout.h"

#include <array>

#include "machine.h"

namespace zeb {

namespace {

struct KeyRow {
    uint16_t normal, shifted, ctrl, alt;
};

// Index = scan code. 0 = no code for that combination.
// clang-format off
constexpr std::array<KeyRow, 84> keyTable = {{
    {0, 0, 0, 0},                          // 0 (none)
    {0x011B, 0x011B, 0x011B, 0},           // 1 Esc
    {0x0231, 0x0221, 0, 0x7800},           // 2 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},      // 3 2 @
    {0x0433, 0x0423, 0, 0x7A00},           // 4 3 #
    {0x0534, 0x0524, 0, 0x7B00},           // 5 4 $
    {0x0635, 0x0625, 0, 0x7C00},           // 6 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},      // 7 6 ^
    {0x0837, 0x0826, 0, 0x7E00},           // 8 7 &
    {0x0938, 0x092A, 0, 0x7F00},           // 9 8 *
    {0x0A39, 0x0A28, 0, 0x8000},           // 10 9 (
    {0x0B30, 0x0B29, 0, 0x8100},           // 11 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},      // 12 - _
    {0x0D3D, 0x0D2B, 0, 0x8300},           // 13 = +
    {0x0E08, 0x0E08, 0x0E7F, 0},           // 14 Backspace
    {0x0F09, 0x0F00, 0, 0},                // 15 Tab (Shift+Tab: extended 15)
    {0x1071, 0x1051, 0x1011, 0x1000},      // 16 q
    {0x1177, 0x1157, 0x1117, 0x1100},      // 17 w
    {0x1265, 0x1245, 0x1205, 0x1200},      // 18 e
    {0x1372, 0x1352, 0x1312, 0x1300},      // 19 r
    {0x1474, 0x1454, 0x1414, 0x1400},      // 20 t
    {0x1579, 0x1559, 0x1519, 0x1500},      // 21 y
    {0x1675, 0x1655, 0x1615, 0x1600},      // 22 u
    {0x1769, 0x1749, 0x1709, 0x1700},      // 23 i
    {0x186F, 0x184F, 0x180F, 0x1800},      // 24 o
    {0x1970, 0x1950, 0x1910, 0x1900},      // 25 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0},           // 26 [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0},           // 27 ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0},           // 28 Enter
    {0, 0, 0, 0},                          // 29 Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},      // 30 a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},      // 31 s
    {0x2064, 0x2044, 0x2004, 0x2000},      // 32 d
    {0x2166, 0x2146, 0x2106, 0x2100},      // 33 f
    {0x2267, 0x2247, 0x2207, 0x2200},      // 34 g
    {0x2368, 0x2348, 0x2308, 0x2300},      // 35 h
    {0x246A, 0x244A, 0x240A, 0x2400},      // 36 j
    {0x256B, 0x254B, 0x250B, 0x2500},      // 37 k
    {0x266C, 0x264C, 0x260C, 0x2600},      // 38 l
    {0x273B, 0x273A, 0, 0},                // 39 ; :
    {0x2827, 0x2822, 0, 0},                // 40 ' "
    {0x2960, 0x297E, 0, 0},                // 41 ` ~
    {0, 0, 0, 0},                          // 42 left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0},           // 43 \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},      // 44 z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},      // 45 x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},      // 46 c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},      // 47 v
    {0x3062, 0x3042, 0x3002, 0x3000},      // 48 b
    {0x316E, 0x314E, 0x310E, 0x3100},      // 49 n
    {0x326D, 0x324D, 0x320D, 0x3200},      // 50 m
    {0x332C, 0x333C, 0, 0},                // 51 , <
    {0x342E, 0x343E, 0, 0},                // 52 . >
    {0x352F, 0x353F, 0, 0},                // 53 / ?
    {0, 0, 0, 0},                          // 54 right Shift
    {0x372A, 0x372A, 0x7200, 0},           // 55 keypad * (Shift: print screen, not here)
    {0, 0, 0, 0},                          // 56 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},      // 57 space
    {0, 0, 0, 0},                          // 58 Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},      // 59 F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},      // 60 F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},      // 61 F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},      // 62 F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},      // 63 F5
    {0x4000, 0x5900, 0x6300, 0x6D00},      // 64 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},      // 65 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},      // 66 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},      // 67 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},      // 68 F10
    {0, 0, 0, 0},                          // 69 Num Lock
    {0, 0, 0, 0},                          // 70 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},           // 71 Home / 7
    {0x4800, 0x4838, 0, 0},                // 72 Up / 8
    {0x4900, 0x4939, 0x8400, 0},           // 73 PgUp / 9
    {0x4A2D, 0x4A2D, 0, 0},                // 74 keypad -
    {0x4B00, 0x4B34, 0x7300, 0},           // 75 Left / 4
    {0, 0x4C35, 0, 0},                     // 76 keypad 5
    {0x4D00, 0x4D36, 0x7400, 0},           // 77 Right / 6
    {0x4E2B, 0x4E2B, 0, 0},                // 78 keypad +
    {0x4F00, 0x4F31, 0x7500, 0},           // 79 End / 1
    {0x5000, 0x5032, 0, 0},                // 80 Down / 2
    {0x5100, 0x5133, 0x7600, 0},           // 81 PgDn / 3
    {0x5200, 0x5230, 0, 0},                // 82 Ins / 0
    {0x5300, 0x532E, 0, 0},                // 83 Del / .
}};
// clang-format on
static_assert(keyTable.size() == 84);

bool isLetter(uint16_t word)
{
    const uint8_t c = word & 0xFF;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

uint16_t translateKey(uint8_t scanCode, bool extended, uint8_t shiftFlags)
{
    if (scanCode == 0 || scanCode >= keyTable.size()) return 0;
    const KeyRow& row = keyTable[scanCode];
    const bool shift = (shiftFlags & (leftShiftBit | rightShiftBit)) != 0;
    const bool ctrl = (shiftFlags & ctrlBit) != 0;
    const bool alt = (shiftFlags & altBit) != 0;
    const bool keypad = scanCode >= 71 && scanCode <= 83 && scanCode != 74 && scanCode != 78;

    if (extended) {
        if (scanCode == 28) return ctrl ? 0x1C0A : 0x1C0D; // keypad Enter
        if (scanCode == 53) return 0x352F; // keypad /
        if (keypad) return alt ? 0 : (ctrl ? row.ctrl : row.normal); // grey cursor keys
    }
    if (alt) return row.alt;
    if (ctrl) return row.ctrl;
    if (keypad) {
        const bool digits = ((shiftFlags & numLockBit) != 0) != shift;
        return digits ? row.shifted : row.normal;
    }
    const bool upper = shift != (((shiftFlags & capsLockBit) != 0) && isLetter(row.normal));
    return upper ? row.shifted : row.normal;
}

int letterInMachineCase(int character, uint8_t shiftFlags)
{
    const bool small = character >= 'a' && character <= 'z';
    if (!small && !(character >= 'A' && character <= 'Z')) return character;
    const bool shift = (shiftFlags & (leftShiftBit | rightShiftBit)) != 0;
    const bool caps = (shiftFlags & capsLockBit) != 0;
    const int lower = small ? character : character - 'A' + 'a';
    return shift != caps ? lower - 'a' + 'A' : lower;
}

} // namespace zeb
