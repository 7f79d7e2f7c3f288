// Machine settings read from the equipment byte.
#pragma once

#include "machine.h"

namespace zeb {

enum class DisplayKind { colour80, monochrome80, colour40 };

void setDisplayKind(Machine& m, DisplayKind kind);
bool isMonochrome(const Machine& m);
bool isEightyColumn(const Machine& m);

} // namespace zeb
