// The keyboard service's translation of a make code and the shift state into the buffer word
// (low byte character, high byte scan or extended code), for the 83-key layout.
#pragma once

#include <cstdint>

namespace zeb {

// 0 when the key gives nothing to the buffer (modifiers, lock keys, keypad 5 without Num Lock).
uint16_t translateKey(uint8_t scanCode, bool extended, uint8_t shiftFlags);
// A host's character for a key, with a letter (A to Z) in the case the machine's Shift and Caps
// Lock give it: capital with one of them, small with both or neither. Other characters as given.
int letterInMachineCase(int character, uint8_t shiftFlags);

} // namespace zeb
