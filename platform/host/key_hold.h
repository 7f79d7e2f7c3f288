// When the made-up breaks of keys a host presses for the learner may go to the machine: the keys
// of an F12 command (Ctrl+Alt+Del, Ctrl+Break, ...) and a legacy terminal's keystrokes, which
// come without breaks of their own. A break waits its hold time and then, as long as the keys it
// belongs to are still in the keyboard buffer, until the course has taken them: a page that looks
// at Ctrl and Alt when it takes the Del of Ctrl+Alt+Del sees them held, however late it comes to
// look on a busy machine. A course that takes no keys gets the breaks half a second later.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace zeb {

constexpr int64_t heldKeysLongestWaitNanos = 500'000'000;
// Pasted text goes in a key at a time as the course asks for keys (keyBuffer.askedWhileEmpty);
// a course that takes none for this long gets the rest at once, as typed keys.
constexpr int64_t pastedKeysWaitNanos = 2'000'000'000;

inline bool keyBufferEmpty(const Machine& m)
{
    return m.bios.keyBuffer.head == m.bios.keyBuffer.tail;
}

inline bool heldKeysMayGo(const Machine& m, int64_t now, int64_t dueNanos)
{
    if (now < dueNanos) return false;
    return keyBufferEmpty(m) || now - dueNanos >= heldKeysLongestWaitNanos;
}

// When a sleeping host must look again: at the hold's end, or, with keys still in the buffer,
// at the longest wait (taking a key wakes the host anyway, since it changes the machine).
inline int64_t heldKeysWakeNanos(const Machine& m, int64_t now, int64_t dueNanos)
{
    if (now < dueNanos || keyBufferEmpty(m)) return dueNanos;
    return dueNanos + heldKeysLongestWaitNanos;
}

} // namespace zeb
