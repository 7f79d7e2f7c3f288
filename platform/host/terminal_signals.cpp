// The terminal host's signal handlers and the emergency reset they write on a crash.
#include "platform/host/terminal_signals.h"

#include <cerrno>

namespace zeb {

// Ordinary signals only leave a mark in this shared record and write a byte to the wake-up pipe,
// so the real work waits for the poll. A crash signal, or a second end signal while the first is
// still recorded, instead writes the prepared reset bytes and puts the saved terminal mode back at
// once. The descriptors, the saved mode and the reset bytes must therefore be in place before
// `armed` is set.
SignalState signalState;

void wakeUp()
{
    if (signalState.wakeFd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = write(signalState.wakeFd, &byte, 1);
    }
}

namespace {

// Async-signal-safe: write(2) and tcsetattr(3) only.
void emergencyRestore()
{
    if (!signalState.armed) return;
    // Cleared before the work, so a different fault during the reset does not start it again.
    signalState.armed = 0;
    size_t done = 0;
    while (done < signalState.resetLength) {
        const ssize_t n = write(signalState.output, signalState.reset + done, signalState.resetLength - done);
        // An interrupted write is tried again; another failure gives up the remaining bytes, but
        // the mode below is still restored.
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) done += static_cast<size_t>(n);
    }
    tcsetattr(signalState.input, TCSANOW, &signalState.savedMode);
    if (signalState.savedStderr >= 0) dup2(signalState.savedStderr, STDERR_FILENO);
}

void onEndSignal(int signal)
{
    if (signalState.endSignal != 0) { // asked twice: the run is not listening, end now
        emergencyRestore();
        // Skips destructors and atexit functions, which must not run inside a handler; SIGINT (2)
        // gives status 130.
        _exit(128 + signal);
    }
    signalState.endSignal = signal;
    wakeUp();
}

void onCrashSignal(int signal)
{
    emergencyRestore();
    // SA_RESETHAND has put the default action back; with SA_NODEFER this ends the process.
    raise(signal);
}

void onOtherSignal(int signal)
{
    if (signal == SIGTSTP) signalState.stopRequested = 1;
    if (signal == SIGCONT) signalState.continued = 1;
    if (signal == SIGWINCH) signalState.resized = 1;
    wakeUp();
}

void setHandler(int signal, void (*handler)(int), int flags, struct sigaction* saved)
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, saved);
}

} // namespace

void installSignalHandlers(SavedActions& saved)
{
    for (int i = 0; i < endCount; ++i) setHandler(endSignals[i], onEndSignal, 0, &saved.end[i]);
    for (int i = 0; i < crashCount; ++i) {
        setHandler(crashSignals[i], onCrashSignal, SA_RESETHAND | SA_NODEFER, &saved.crash[i]);
    }
    for (int i = 0; i < otherCount; ++i)
        setHandler(otherSignals[i], onOtherSignal, SA_RESTART, &saved.other[i]);
}

void restoreSignalHandlers(const SavedActions& saved)
{
    for (int i = 0; i < endCount; ++i) sigaction(endSignals[i], &saved.end[i], nullptr);
    for (int i = 0; i < crashCount; ++i) sigaction(crashSignals[i], &saved.crash[i], nullptr);
    for (int i = 0; i < otherCount; ++i) sigaction(otherSignals[i], &saved.other[i], nullptr);
}

} // namespace zeb
