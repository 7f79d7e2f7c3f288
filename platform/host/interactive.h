// The real-time hosts: a window with speaker sound, and the terminal. Each sets up its device,
// attaches itself to the machine, calls runSession (which configures the machine and runs the
// course), restores its device on every way out, and returns the exit status.
#pragma once

#include <functional>
#include <string>

#include "options.h"
#include "platform/machine.h"

namespace zeb {

using SessionFunction = std::function<int(Machine& m, std::string& finalMessage)>;

// False in `available` when the host cannot start here (no display, not a terminal).
int runWindowHost(const Options& options, Machine& m, const SessionFunction& runSession, bool& available);
int runTerminalHost(const Options& options, Machine& m, const SessionFunction& runSession, bool& available);
// Why the terminal host cannot draw in the terminal it was started in (TERM=dumb), and what to
// use instead; empty when nothing says it cannot.
std::string terminalRefusal();

} // namespace zeb
