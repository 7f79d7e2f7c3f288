// Handing a printout to the print queue: the standard `lp` client, started without a shell in a
// process group of its own, given the job on its standard input within a time limit.
#pragma once

#include <string>

namespace zeb {

struct QueueOutcome {
    int error = 0; // 0: the queue took the job; else 24 (time-out), 25 (fault), 68 (no queue)
    std::string problem; // what went wrong, for the user
};

// Never raises a signal in the caller (a job lp does not read is a fault, not SIGPIPE) and never
// waits longer than timeoutMillis: a client that hangs is ended and counts as a time-out.
QueueOutcome sendToPrintQueue(const std::string& destination, const std::string& job, int timeoutMillis);

} // namespace zeb
