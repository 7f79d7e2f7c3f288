// The protocol between the course and the resident module's keyboard filter: the navigation
// commands the filter posts in its command byte, the keyboard modes the course writes in its
// mode byte, and the scan codes (set 1 make codes) both sides name keys by. The shared bytes
// hold these as plain numbers, and the trace writes the numbers.
#pragma once

#include <cstdint>

namespace zeb {

// The command byte. A posted value above 4 is taken and cleared like the others, then ignored.
enum class NavCommand : uint8_t {
    none = 0,
    nextPage = 1, // PgDn
    nextSection = 2, // Alt+PgDn
    previousPage = 3, // PgUp
    previousSection = 4, // Alt+PgUp
};

// The mode byte, each mode named by what the filter lets through. In every mode but scanCodes
// typed keys reach readKey, the page keys post their commands, Shift+PrtSc sets the print-screen
// flag and Ctrl+Break the break flag; the modes differ in Esc, Ctrl+C, Ctrl+Alt+Del, Shift and
// the lock keys.
enum class KeyboardMode : uint8_t {
    navigation = 1, // paging: Esc turns the sound off or on, Ctrl+C is a break
    scanCodes = 2, // every key, modifiers and page keys included, as code 0 and its scan code only
    typingWithBreak = 4, // line entry: Esc reaches readKey, Ctrl+C is a break
    printScreen = 5, // waiting for a screen copy: as navigation, without the Ctrl+C break
    navigationOnly = 6, // the closing page and the fatal message: as navigation, no Ctrl+C break
    typingWithDel = 7, // line entry: Esc reaches readKey, Ctrl+Alt+Del gives the Del key
    typingWithShifts = 8, // exercises: Shift, the lock keys and Esc (turning the sound off or on)
    // reach readKey too, as code 0 and their scan code
};

// The scan codes the course and the hosts name.
enum ScanCode : uint8_t {
    escScan = 1,
    twoScan = 3,
    sixScan = 7,
    minusScan = 12,
    backspaceScan = 14,
    tabScan = 15,
    qScan = 16,
    pScan = 25,
    rightBracketScan = 27,
    enterScan = 28, // E0-prefixed: the keypad's Enter
    ctrlScan = 29, // E0-prefixed: the right Ctrl
    sScan = 31,
    dScan = 32,
    leftShiftScan = 42,
    backslashScan = 43,
    cScan = 46,
    bScan = 48,
    nScan = 49,
    mScan = 50,
    rightShiftScan = 54,
    printScreenScan = 55, // the keypad's *: Print Screen with Shift, or E0-prefixed
    altScan = 56, // E0-prefixed: the right Alt
    spaceScan = 57,
    capsLockScan = 58,
    f1Scan = 59,
    f10Scan = 68,
    numLockScan = 69,
    scrollLockScan = 70, // Break with Ctrl
    homeScan = 71, // the keypad's 7
    upScan = 72,
    pageUpScan = 73, // the keypad's 9
    leftScan = 75,
    rightScan = 77,
    endScan = 79, // the keypad's 1
    downScan = 80,
    pageDownScan = 81, // the keypad's 3
    insScan = 82,
    deleteScan = 83, // the keypad's .
    lastKeyScan = 84, // the last key of the keyboard the course teaches
};

} // namespace zeb
