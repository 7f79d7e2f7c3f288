// The machine's shared services: polling the host, its time, trace and notices, and memory.
#include "machine.h"

#include "clock.h"

namespace zeb {

void pollHost(Machine& machine)
{
    // A new tick is news as well: the course's waits spin on the clock, and the readings just
    // after a tick must see that tick, not the next one. Counting them as idle would let a host
    // skip ahead a whole tick at the first of them (a stopwatch started after a wait would read
    // a tick at once, and every wait would last a tick or two longer than asked).
    const int64_t now = machineNanos(machine);
    const bool newTick = now >= machine.nextTickAtNanos;
    if (newTick) machine.nextTickAtNanos = nextTickNanos(machine);
    if (machine.generation == machine.polledGeneration && !newTick) {
        ++machine.idlePolls;
    } else {
        machine.polledGeneration = machine.generation;
        machine.idlePolls = 0;
    }
    if (machine.printer.watch) machine.printer.watch(machine);
    if (machine.host.poll) machine.host.poll(machine.host.self, machine, machine.idlePolls);
}

int64_t machineNanos(const Machine& machine)
{
    return machine.host.nowNanos ? machine.host.nowNanos(machine.host.self) : 0;
}

void traceEvent(Machine& machine, std::string_view kind, std::string_view arguments)
{
    if (machine.host.trace) machine.host.trace(machine.host.self, kind, arguments);
}

void hostNotice(Machine& machine, std::string_view text)
{
    if (machine.host.notice) machine.host.notice(machine.host.self, text);
}

uint8_t peekByte(const Machine& machine, uint32_t segment, uint32_t offset)
{
    return machine.memory[(segment * 16 + offset) & (memorySize - 1)];
}

void pokeByte(Machine& machine, uint32_t segment, uint32_t offset, uint8_t value)
{
    machine.memory[(segment * 16 + offset) & (memorySize - 1)] = value;
}

} // namespace zeb
