// The I/O ports the course writes: the colour adapter's mode control (0x3D8), the EGA attribute
// controller (0x3DA read, 0x3C0/0x3C1 write) and the keyboard controller's data port (0x60).
#pragma once

#include <cstdint>

#include "machine.h"

namespace zeb {

void outPort(Machine& m, uint16_t port, uint8_t value);
uint8_t inPort(Machine& m, uint16_t port);

} // namespace zeb
