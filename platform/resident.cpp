// The resident module. Its keyboard filter sees every make and break event before the keyboard
// service: it posts the course's navigation commands, keeps the sound-off setting, reports break
// and print-screen requests, and in the exploring mode hands every key over as its scan code.
// Hosts deliver key events on the course's own thread (inside pollHost), so the course's read
// and clear of the command byte is one indivisible step with respect to the filter.
#include "resident.h"

#include "course_files.h"
#include "keyboard_layout.h"

namespace zeb {

namespace {

constexpr uint8_t returnFromInterrupt = 0xCF;

uint8_t sharedByte(const Machine& m, int distance)
{
    return peekByte(m, residentSegment, residentKeyboardEntry - distance);
}

void setSharedByte(Machine& m, int distance, uint8_t value)
{
    if (sharedByte(m, distance) != value) markChanged(m);
    pokeByte(m, residentSegment, residentKeyboardEntry - distance, value);
}

void setVector(Machine& m, int vector, uint16_t segment, uint16_t offset)
{
    pokeByte(m, 0, vector * 4, offset & 0xFF);
    pokeByte(m, 0, vector * 4 + 1, offset >> 8);
    pokeByte(m, 0, vector * 4 + 2, segment & 0xFF);
    pokeByte(m, 0, vector * 4 + 3, segment >> 8);
}

void putKey(Machine& m, uint16_t word)
{
    KeyBuffer& buffer = m.bios.keyBuffer;
    const int next = (buffer.tail + 1) % static_cast<int>(buffer.words.size());
    if (next == buffer.head) return; // full: the key is lost, as on the machine
    buffer.words[buffer.tail] = word;
    buffer.tail = next;
    markChanged(m);
}

void trackModifiers(Machine& m, const KeyEvent& e)
{
    uint8_t bit = 0;
    if (e.scanCode == leftShiftScan && !e.extended) bit = leftShiftBit;
    if (e.scanCode == rightShiftScan) bit = rightShiftBit;
    if (e.scanCode == ctrlScan) bit = ctrlBit;
    if (e.scanCode == altScan) bit = altBit;
    if (bit == 0) return;
    uint8_t& flags = m.bios.shiftFlags;
    flags = static_cast<uint8_t>(e.release ? flags & ~bit : flags | bit);
    uint8_t state = 0;
    if (flags & (leftShiftBit | rightShiftBit)) state |= 0x80;
    if (flags & ctrlBit) state |= 0x20;
    if (flags & altBit) state |= 0x40;
    setSharedByte(m, keyStateByte, state);
}

void toggleLock(Machine& m, uint8_t flagBit)
{
    m.bios.shiftFlags ^= flagBit;
    // The keyboard service sends the keyboard all three lock states after a change, so lights
    // that a lesson set by hand (all three on, say) give way to the real states.
    m.ports.lockLights = lockStateLights(m);
    markChanged(m);
    traceEvent(m, "lights", std::to_string(m.ports.lockLights));
}

bool isPageKey(const Machine& m, const KeyEvent& e)
{
    if (e.scanCode != pageUpScan && e.scanCode != pageDownScan) return false;
    if (e.extended) return true;
    const bool shift = (m.bios.shiftFlags & (leftShiftBit | rightShiftBit)) != 0;
    const bool numLock = (m.bios.shiftFlags & numLockBit) != 0;
    return numLock == shift; // the keypad key is a page key, not a digit
}

} // namespace

bool postsNavigationCommands(const Machine& m)
{
    return sharedByte(m, modeByte) != static_cast<uint8_t>(KeyboardMode::scanCodes);
}

bool postNavigationCommand(Machine& m, NavCommand command)
{
    const auto byte = static_cast<uint8_t>(command);
    if (!postsNavigationCommands(m) || byte < 1 || byte > 4) return false;
    setSharedByte(m, commandByte, byte);
    return true;
}

bool navigationCommandPending(const Machine& m)
{
    return peekByte(m, residentSegment, residentKeyboardEntry - commandByte) != 0;
}

uint8_t lockStateLights(const Machine& m)
{
    const uint8_t flags = m.bios.shiftFlags;
    return static_cast<uint8_t>(((flags & capsLockBit) ? capsLight : 0) |
        ((flags & numLockBit) ? numLight : 0) | ((flags & scrollLockBit) ? scrollLight : 0));
}

void installResidentModule(Machine& m, bool soundOff)
{
    pokeByte(m, residentSegment, residentKeyboardEntry, returnFromInterrupt);
    pokeByte(m, residentSegment, residentLoaderEntry, returnFromInterrupt);
    for (int distance = 1; distance <= keyStateByte; ++distance) setSharedByte(m, distance, 0);
    setSharedByte(m, modeByte, static_cast<uint8_t>(KeyboardMode::navigation));
    setSharedByte(m, soundOffByte, soundOff ? 1 : 0);
    setVector(m, 9, residentSegment, residentKeyboardEntry);
    setVector(m, 0x68, residentSegment, residentLoaderEntry);
}

void switchLockOff(Machine& m, uint8_t flagBit)
{
    if ((m.bios.shiftFlags & flagBit) != 0) toggleLock(m, flagBit);
}

void residentKeyEvent(Machine& m, const KeyEvent& e)
{
    const auto mode = static_cast<KeyboardMode>(sharedByte(m, modeByte));
    trackModifiers(m, e);
    if (e.release) return;
    const uint8_t scan = e.scanCode;

    if (mode == KeyboardMode::scanCodes) {
        if (scan >= 1 && scan <= 84) putKey(m, static_cast<uint16_t>(scan << 8));
        return;
    }

    const uint8_t flags = m.bios.shiftFlags;
    const bool shift = (flags & (leftShiftBit | rightShiftBit)) != 0;
    const bool ctrl = (flags & ctrlBit) != 0;
    const bool alt = (flags & altBit) != 0;

    const bool breakKey = ctrl &&
        (scan == scrollLockScan || scan == pauseScanCode ||
            (scan == cScan && !alt &&
                (mode == KeyboardMode::navigation || mode == KeyboardMode::typingWithBreak)));
    if (breakKey) {
        setSharedByte(m, breakFlagByte, 1);
        m.bios.breakPending = true;
        markChanged(m);
        return;
    }
    if (scan == pauseScanCode) return;
    if (scan == printScreenScan && (e.extended || shift)) {
        setSharedByte(m, printScreenFlagByte, 1);
        return;
    }
    if (ctrl && alt && (scan == deleteScan || scan == endScan)) {
        if (mode == KeyboardMode::typingWithDel) putKey(m, static_cast<uint16_t>(deleteScan << 8));
        return;
    }
    if (isPageKey(m, e)) {
        const NavCommand command = scan == pageDownScan
            ? (alt ? NavCommand::nextSection : NavCommand::nextPage)
            : (alt ? NavCommand::previousSection : NavCommand::previousPage);
        setSharedByte(m, commandByte, static_cast<uint8_t>(command));
        return;
    }
    if (scan == escScan) {
        if (mode == KeyboardMode::typingWithBreak || mode == KeyboardMode::typingWithDel) {
            putKey(m, 0x011B);
            return;
        }
        setSharedByte(m, soundOffByte, sharedByte(m, soundOffByte) ? 0 : 1);
        m.soundSwitchedOff = sharedByte(m, soundOffByte) != 0;
        ++m.soundSwitches;
        markChanged(m);
        if (mode == KeyboardMode::typingWithShifts) putKey(m, 0x0100);
        return;
    }
    if (scan == capsLockScan || scan == numLockScan || scan == scrollLockScan) {
        if (scan == capsLockScan) toggleLock(m, capsLockBit);
        if (scan == numLockScan) toggleLock(m, numLockBit);
        if (scan == scrollLockScan) toggleLock(m, scrollLockBit);
        if (mode == KeyboardMode::typingWithShifts) putKey(m, static_cast<uint16_t>(scan << 8));
        return;
    }
    if (scan == leftShiftScan || scan == rightShiftScan) {
        if (mode == KeyboardMode::typingWithShifts) putKey(m, static_cast<uint16_t>(scan << 8));
        return;
    }
    if (scan == ctrlScan || scan == altScan) return;

    if (e.character >= 0 && !ctrl && !alt) {
        putKey(m, static_cast<uint16_t>((scan << 8) | (e.character & 0xFF)));
        return;
    }
    const uint16_t word = translateKey(scan, e.extended, flags);
    if (word != 0) putKey(m, word);
}

uint16_t vectorOffset(const Machine& m, int vector)
{
    return static_cast<uint16_t>(peekByte(m, 0, vector * 4) | (peekByte(m, 0, vector * 4 + 1) << 8));
}

uint16_t vectorSegment(const Machine& m, int vector)
{
    return static_cast<uint16_t>(peekByte(m, 0, vector * 4 + 2) | (peekByte(m, 0, vector * 4 + 3) << 8));
}

uint8_t readSharedByte(Machine& m, int distance)
{
    pollHost(m);
    return peekByte(m, vectorSegment(m, 9), static_cast<uint16_t>(vectorOffset(m, 9) - distance));
}

void writeSharedByte(Machine& m, int distance, uint8_t value)
{
    const uint32_t segment = vectorSegment(m, 9);
    const auto offset = static_cast<uint16_t>(vectorOffset(m, 9) - distance);
    if (peekByte(m, segment, offset) != value) markChanged(m);
    pokeByte(m, segment, offset, value);
}

void callLoader(Machine& m, uint16_t segment, uint16_t offset, const std::string& fileName, TableKind kind,
    std::span<int16_t> words, int16_t& flag)
{
    flag = 1;
    if (segment != residentSegment || offset != residentLoaderEntry ||
        peekByte(m, segment, offset) != returnFromInterrupt) {
        m.lastFileProblem = fileName + ": the table loader is not in memory";
        return; // nothing of ours behind that vector
    }
    // The loader reads plain file names of the data folder only.
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.front() == '.') {
        m.lastFileProblem = fileName + ": not a file name of the data folder";
        return;
    }
    std::string reason;
    if (readTableFile(m.dataDirectory + "/" + fileName, kind, words, reason)) {
        flag = 0;
    } else {
        m.lastFileProblem = reason;
    }
    markChanged(m);
}

} // namespace zeb
