// Every key of the keyboard picture reaches the special-keys lesson as code 0 and its scan code
// when the resident module is in keyboard mode 2: here from the terminal host's decoder with the
// kitty keyboard protocol (the window host's keys are checked under Xvfb, window_host_test).
// Keypad keys are given both ways the terminal reports them, Num Lock on and off; the lock keys
// also through the F12 prefix. SysReq has no kitty key code: see the README's table.
#include <gtest/gtest.h>

#include <set>

#include "platform/console.h"
#include "platform/host/terminal_input.h"
#include "platform/resident.h"

namespace zeb {
namespace {

struct KittyKey {
    int scan;
    std::string bytes; // the press as the terminal sends it
};

std::string csiU(int code)
{
    return "\x1b[" + std::to_string(code) + "u";
}

std::vector<KittyKey> kittyKeys()
{
    std::vector<KittyKey> keys = {{1, csiU(27)}, {12, csiU('-')}, {13, csiU('=')}, {14, csiU(127)},
        {15, csiU(9)}, {26, csiU('[')}, {27, csiU(']')}, {28, csiU(13)}, {29, csiU(57442)}, {39, csiU(';')},
        {40, csiU('\'')}, {41, csiU('`')}, {42, csiU(57441)}, {43, csiU('\\')}, {51, csiU(',')},
        {52, csiU('.')}, {53, csiU('/')}, {54, csiU(57447)}, {55, csiU(57411)}, {56, csiU(57443)},
        {57, csiU(32)}, {58, csiU(57358)}, {59, "\x1b[P"}, {60, "\x1b[Q"}, {61, "\x1b[13~"}, {62, "\x1b[S"},
        {63, "\x1b[15~"}, {64, "\x1b[17~"}, {65, "\x1b[18~"}, {66, "\x1b[19~"}, {67, "\x1b[20~"},
        {68, "\x1b[21~"}, {69, csiU(57360)}, {70, csiU(57359)}, {74, csiU(57412)}, {78, csiU(57413)},
        // F12 and a letter: the lock keys for a desktop that keeps them.
        {58, "\x1b[24~\x1b[99u"}, {69, "\x1b[24~\x1b[110u"}, {70, "\x1b[24~\x1b[115u"}};
    const std::string digits = "1234567890";
    for (size_t i = 0; i < digits.size(); ++i) keys.push_back({2 + static_cast<int>(i), csiU(digits[i])});
    const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int firstScans[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r) {
        for (size_t i = 0; i < rows[r].size(); ++i)
            keys.push_back({firstScans[r] + static_cast<int>(i), csiU(rows[r][i])});
    }
    // The keypad: scan code, its kitty code with Num Lock on (a digit), and off (a cursor key).
    const int keypad[][3] = {{71, 57406, 57423}, {72, 57407, 57419}, {73, 57408, 57421}, {75, 57403, 57417},
        {76, 57404, 57427}, {77, 57405, 57418}, {79, 57400, 57424}, {80, 57401, 57420}, {81, 57402, 57422},
        {82, 57399, 57425}, {83, 57409, 57426}};
    for (const auto& k : keypad) {
        keys.push_back({k[0], csiU(k[1])});
        keys.push_back({k[0], csiU(k[2])});
    }
    return keys;
}

TEST(SpecialKeysInput, EveryKeyFromAKittyTerminalReadsAsItsScanCodeInModeTwo)
{
    std::set<int> seen;
    for (const KittyKey& k : kittyKeys()) {
        SCOPED_TRACE("scan code " + std::to_string(k.scan));
        Machine m;
        installResidentModule(m, false);
        writeSharedByte(m, modeByte, 2);
        KeyDecoder decoder;
        decoder.mode = InputMode::kitty;
        std::vector<InputItem> items;
        decodeInput(decoder, k.bytes, items);
        for (const InputItem& item : items) {
            if (item.kind == InputKind::key) residentKeyEvent(m, item.event);
        }
        EXPECT_EQ(readKey(m), std::string({'\0', static_cast<char>(k.scan)}));
        EXPECT_EQ(readKey(m), "") << "one key, and no more";
        EXPECT_EQ(m.bios.shiftFlags & (capsLockBit | numLockBit | scrollLockBit), 0)
            << "no lock state changed";
        EXPECT_EQ(readSharedByte(m, commandByte), 0) << "no command posted";
        seen.insert(k.scan);
    }
    EXPECT_EQ(seen.size(), 83u) << "the 83 keys; SysReq has no kitty code";
}

} // namespace
} // namespace zeb
