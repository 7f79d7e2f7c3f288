// The terminal host's signals. Every signal whose default action ends the program is caught, so
// that the terminal is always given back: those that can wait for the next poll end the run in
// order; those of a fault (or of a limit that is already passed) restore the terminal at once
// and end the process as the default action would. A stop, a continue and a resize are flags
// the poll takes (handleSignals in terminal_host.cpp). Only the terminal host includes this.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <iterator>

namespace zeb {

// A signal handler can reach nothing but globals, so this one record holds what they need: the
// flags the poll turns into actions, the wake-up pipe, and the prepared reset for a crash.
struct SignalState {
    volatile sig_atomic_t endSignal = 0; // one of endSignals received
    volatile sig_atomic_t stopRequested = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t armed = 0; // the terminal is set up: a crash must restore it
    int wakeFd = -1;
    int input = STDIN_FILENO;
    int output = STDOUT_FILENO;
    termios savedMode{};
    int savedStderr = -1; // the terminal, while standard error goes to a file
    char reset[512] = {};
    size_t resetLength = 0;
};
extern SignalState signalState;

constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGIO, SIGPWR, SIGSTKFLT, SIGPIPE};
constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
constexpr int otherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int endCount = static_cast<int>(std::size(endSignals));
constexpr int crashCount = static_cast<int>(std::size(crashSignals));
constexpr int otherCount = static_cast<int>(std::size(otherSignals));

// The actions in force before the host's, put back at the end of the run.
struct SavedActions {
    struct sigaction end[endCount];
    struct sigaction crash[crashCount];
    struct sigaction other[otherCount];
};

// Wakes the host's poll through the wake-up pipe (async-signal-safe).
void wakeUp();
void installSignalHandlers(SavedActions& saved);
void restoreSignalHandlers(const SavedActions& saved);

} // namespace zeb
