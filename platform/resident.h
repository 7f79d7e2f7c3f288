// The resident module: the keyboard filter that every key event passes through, its shared
// bytes (at fixed distances below its keyboard entry) and its table loader (vector 0x68).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "course_files.h"
#include "keyboard_protocol.h"
#include "machine.h"

namespace zeb {

// Distances of the shared bytes below the keyboard entry.
enum SharedByte : int {
    modeByte = 1,
    commandByte = 2,
    breakFlagByte = 3,
    printScreenFlagByte = 4,
    soundOffByte = 5,
    keyStateByte = 18,
};

constexpr uint16_t residentSegment = 0x0600;
constexpr uint16_t residentKeyboardEntry = 0x0120;
constexpr uint16_t residentLoaderEntry = 0x0200;

// A key event as the keyboard sends it: a set 1 make code without the break bit.
struct KeyEvent {
    uint8_t scanCode = 0; // 1..88
    bool extended = false; // E0-prefixed: grey arrows and page keys, right Ctrl/Alt, Print Screen
    bool release = false; // break event
    int character = -1; // make events: the character the host's layout types, -1: the table's
};
// The Pause key sends no ordinary make code; it is given as this scan code.
constexpr uint8_t pauseScanCode = 0xE1;

// Puts the module in memory, points vectors 9 and 0x68 at it, clears its shared bytes.
void installResidentModule(Machine& m, bool soundOff);
// The keyboard interrupt: every make and break event comes through here.
void residentKeyEvent(Machine& m, const KeyEvent& event);
// A lock state switched off as the keyboard service would (its light goes out with it); a lock
// already off stays as it is.
void switchLockOff(Machine& m, uint8_t flagBit);
// A navigation command posted as the filter posts it for a page key, for a host that
// moves the course by the section keys' commands (its course map). False, and nothing posted,
// where the filter posts no commands (the key exploration's mode, in which every key is the
// lesson's).
bool postNavigationCommand(Machine& m, NavCommand command);
// False in the key exploration's mode, where the page keys post no commands either.
bool postsNavigationCommands(const Machine& m);
// A posted command that the course has not taken yet.
bool navigationCommandPending(const Machine& m);
// The lock lights that show the lock states (Caps Lock, Num Lock, Scroll Lock) of the BIOS flags.
uint8_t lockStateLights(const Machine& m);
// The shared bytes, read and written through the keyboard entry held in vector 9.
uint8_t readSharedByte(Machine& m, int distance);
void writeSharedByte(Machine& m, int distance, uint8_t value);
// The loader, called through its entry: reads the named table file, of the kind the caller asks
// for, of the data folder into `words`; flag 0 after success, nonzero on any failure (and the
// machine's lastFileProblem says which file was refused and why).
void callLoader(Machine& m, uint16_t segment, uint16_t offset, const std::string& fileName, TableKind kind,
    std::span<int16_t> words, int16_t& flag);
// The interrupt vector table: four bytes per vector, offset then segment, low byte first.
uint16_t vectorOffset(const Machine& m, int vector);
uint16_t vectorSegment(const Machine& m, int vector);

} // namespace zeb
