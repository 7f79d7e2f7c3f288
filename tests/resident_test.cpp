// The resident module's keyboard filter, mode by mode, and its loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake_host.h"
#include "golden.h"
#include "platform/console.h"
#include "platform/course_files.h"
#include "platform/host/key_names.h"
#include "platform/ports.h"
#include "platform/resident.h"

namespace zeb {
namespace {

struct Outcome {
    std::vector<std::string> keys; // what readKey gives, in order
    int command = 0;
    int breakFlag = 0;
    int printScreen = 0;
    int soundOff = false;
};

// Presses a key name (modifiers first, released in reverse order) in the given mode.
Outcome pressIn(int mode, const std::vector<std::string>& names)
{
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    installResidentModule(m, false);
    writeSharedByte(m, modeByte, static_cast<uint8_t>(mode));
    for (const std::string& name : names) {
        const std::vector<KeyEvent> makes = keyEventsForName(name);
        EXPECT_FALSE(makes.empty()) << name;
        for (const KeyEvent& e : makes) residentKeyEvent(m, e);
        for (auto it = makes.rbegin(); it != makes.rend(); ++it) {
            KeyEvent e = *it;
            e.release = true;
            residentKeyEvent(m, e);
        }
    }
    Outcome out;
    for (std::string key; !(key = readKey(m)).empty();) out.keys.push_back(key);
    out.command = readSharedByte(m, commandByte);
    out.breakFlag = readSharedByte(m, breakFlagByte);
    out.printScreen = readSharedByte(m, printScreenFlagByte);
    out.soundOff = readSharedByte(m, soundOffByte);
    return out;
}

std::string code(int scan)
{
    return std::string{'\0', static_cast<char>(scan)};
}

TEST(KeyboardFilter, ByMode)
{
    using K = std::vector<std::string>;
    struct Case {
        const char* name;
        int mode;
        K press;
        Outcome want;
    };
    const Case cases[] = {
        {"PgDn posts next page", 1, {"PgDn"}, {{}, 1}},
        {"PgUp posts previous page", 1, {"PgUp"}, {{}, 3}},
        {"Alt+PgDn posts next section", 6, {"Alt+PgDn"}, {{}, 2}},
        {"Alt+PgUp posts previous section", 7, {"Alt+PgUp"}, {{}, 4}},
        {"keypad 3 is PgDn with Num Lock off", 1, {"KP3"}, {{}, 1}},
        {"keypad 3 types 3 with Num Lock on", 4, {"NumLock", "KP3"}, {{"3"}, 0}},
        {"Esc toggles the sound in mode 1", 1, {"Esc"}, {{}, 0, 0, 0, 1}},
        {"Esc twice toggles back", 1, {"Esc", "Esc"}, {{}, 0, 0, 0, 0}},
        {"Esc is typed in mode 4", 4, {"Esc"}, {{"\x1b"}, 0, 0, 0, 0}},
        {"Esc is typed in mode 7", 7, {"Esc"}, {{"\x1b"}, 0, 0, 0, 0}},
        {"Esc in mode 8 toggles and reports code 0, 1", 8, {"Esc"}, {{code(1)}, 0, 0, 0, 1}},
        {"Ctrl+Break sets the break flag", 4, {"Ctrl+Break"}, {{"\x03"}, 0, 1}},
        {"Ctrl+ScrollLock is break", 1, {"Ctrl+ScrollLock"}, {{"\x03"}, 0, 1}},
        {"Ctrl+C is break in mode 4", 4, {"Ctrl+c"}, {{"\x03"}, 0, 1}},
        {"Ctrl+C is a character in mode 7", 7, {"Ctrl+c"}, {{"\x03"}, 0, 0}},
        {"Print Screen sets its flag", 5, {"PrtSc"}, {{}, 0, 0, 1}},
        {"Shift+keypad * is print screen", 5, {"Shift+KP*"}, {{}, 0, 0, 1}},
        {"keypad * alone types *", 1, {"KP*"}, {{"*"}}},
        {"Ctrl+Alt+Del gives Del in mode 7", 7, {"Ctrl+Alt+Del"}, {{code(83)}}},
        {"Ctrl+Alt+End gives Del in mode 7", 7, {"Ctrl+Alt+End"}, {{code(83)}}},
        {"Ctrl+Alt+Del does nothing in mode 1", 1, {"Ctrl+Alt+Del"}, {{}}},
        {"mode 2: every key as its scan code", 2, {"a", "PgDn", "Esc", "Enter"},
            {{code(30), code(81), code(1), code(28)}}},
        {"mode 2: Shift and A give two codes", 2, {"A"}, {{code(42), code(30)}}},
        {"mode 2: lock keys reach the buffer", 2, {"CapsLock", "NumLock"}, {{code(58), code(69)}}},
        {"mode 8: Shift is reported", 8, {"A"}, {{code(42), "A"}}},
        {"mode 8: lock keys are reported", 8, {"ScrollLock"}, {{code(70)}}},
        {"typing with Shift", 7, {"a", "A", "!", "Space"}, {{"a", "A", "!", " "}}},
        {"Caps Lock capitals letters only", 4, {"CapsLock", "a", "1"}, {{"A", "1"}}},
        {"extended keys", 4, {"Shift+Tab", "Ctrl+Home", "Left", "Del", "F10"},
            {{code(15), code(119), code(75), code(83), code(68)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome got = pressIn(c.mode, c.press);
        EXPECT_EQ(got.keys, c.want.keys);
        EXPECT_EQ(got.command, c.want.command);
        EXPECT_EQ(got.breakFlag, c.want.breakFlag);
        EXPECT_EQ(got.printScreen, c.want.printScreen);
        EXPECT_EQ(got.soundOff, c.want.soundOff);
    }
}

TEST(KeyboardFilter, KeyStateByteFollowsTheModifiers)
{
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    installResidentModule(m, false);
    residentKeyEvent(m, {42, false, false, -1});
    EXPECT_EQ(readSharedByte(m, keyStateByte), 0x80);
    residentKeyEvent(m, {29, false, false, -1});
    residentKeyEvent(m, {56, false, false, -1});
    EXPECT_EQ(readSharedByte(m, keyStateByte), 0x80 | 0x20 | 0x40);
    residentKeyEvent(m, {42, false, true, -1});
    residentKeyEvent(m, {29, false, true, -1});
    EXPECT_EQ(readSharedByte(m, keyStateByte), 0x40);
}

TEST(KeyboardFilter, LockKeysSetTheLightsToTheLockStates)
{
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    installResidentModule(m, false);
    auto press = [&](uint8_t scan) {
        residentKeyEvent(m, {scan, false, false, -1});
        residentKeyEvent(m, {scan, false, true, -1});
    };
    press(69); // Num Lock on
    EXPECT_EQ(m.ports.lockLights, 2);
    outPort(m, 0x60, 0xED); // a lesson turns all three lights on by hand
    outPort(m, 0x60, 7);
    press(58); // Caps Lock on: the lights show the two locks that are on, not 7 with Caps off
    EXPECT_EQ(m.ports.lockLights, 2 | 4);
    EXPECT_EQ(m.bios.shiftFlags & (numLockBit | capsLockBit | scrollLockBit), numLockBit | capsLockBit);
}

TEST(ResidentLoader, ReadsThroughItsVectorAndRefusesWhatDoesNotFit)
{
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    installResidentModule(m, false);
    m.dataDirectory = test::privateTempPath("zeb-loader-test");
    std::filesystem::create_directories(m.dataDirectory);
    const std::vector<int16_t> words = {5, 200, 3, 0, 0, 0, 0, 0, 0, 0}; // one page
    const std::vector<uint8_t> bytes = encodeTableFile(TableKind::pageTable, words);
    std::ofstream(m.dataDirectory + "/T.TBL", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::vector<int16_t> room(20, 7);
    int16_t flag = 9;
    callLoader(m, vectorSegment(m, 0x68), vectorOffset(m, 0x68), "T.TBL", TableKind::pageTable, room, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(room, (std::vector<int16_t>{5, 200, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::vector<int16_t> tooSmall(5);
    callLoader(
        m, vectorSegment(m, 0x68), vectorOffset(m, 0x68), "T.TBL", TableKind::pageTable, tooSmall, flag);
    EXPECT_NE(flag, 0);
    callLoader(m, vectorSegment(m, 0x68), vectorOffset(m, 0x68), "T.TBL", TableKind::unitTable, room, flag);
    EXPECT_NE(flag, 0) << "a page table where a unit table belongs";
    EXPECT_NE(m.lastFileProblem.find("T.TBL: a page table where a unit table belongs"), std::string::npos);
    callLoader(
        m, vectorSegment(m, 0x68), vectorOffset(m, 0x68), "MISSING.TBL", TableKind::pageTable, room, flag);
    EXPECT_NE(flag, 0);
    callLoader(
        m, vectorSegment(m, 0x68), vectorOffset(m, 0x68), "../T.TBL", TableKind::pageTable, room, flag);
    EXPECT_NE(flag, 0);
    callLoader(m, 0x1234, 0, "T.TBL", TableKind::pageTable, room, flag); // nothing behind that entry
    EXPECT_NE(flag, 0);
}

} // namespace
} // namespace zeb
