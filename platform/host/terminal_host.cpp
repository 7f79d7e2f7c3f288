// The terminal host (not yet part of this build).
#include "interactive.h"

namespace zeb {

int runTerminalHost(const Options&, Machine&, const SessionFunction&, bool& available)
{
    available = false;
    return 2;
}

} // namespace zeb
