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
// the page keys post their commands, Shift+PrtSc sets the print-screen flag, Ctrl+Break sets
// the break flag, and Esc, unless the mode gives it to readKey, turns the sound off or on.
enum class KeyboardMode : uint8_t {
    navigation = 1, // ordinary paging; Ctrl+C is a break too
    scanCodes = 2, // every key, modifiers and page keys included, as code 0 and its scan code
    typingWithBreak = 4, // typed keys and Esc reach readKey; Ctrl+C is a break
    printScreen = 5, // waiting for a screen copy: paging and the print-screen flag only
    navigationOnly = 6, // the closing page and the fatal message: paging, no Ctrl+C break
    typingWithDel = 7, // typed keys and Esc reach readKey; Ctrl+Alt+Del gives the Del key
    typingWithShifts = 8, // typed keys, and Shift, the lock keys and Esc (the sound) as code 0
    // and their scan code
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
