// Handing a printout to the print queue: the standard `lp` client, started without a shell in a
// process group of its own, with the whole job in a memory file as its standard input. Starting
// it never waits; its end is looked at later, without waiting either, so that the course goes on
// while the client works, and a client still at work when the run ends keeps the whole job and
// is left to finish.
#pragma once

#include <cstdint>
#include <string>

namespace zeb {

struct QueueOutcome {
    int error = 0; // 0: the queue took the job; else 24 (time-out), 25 (fault), 68 (no queue)
    std::string problem; // what went wrong, for the user
};

// One client at work: its process, and the memory files of its job and of its standard error.
struct QueueClient {
    int pid = -1; // -1: none at work
    int jobFd = -1; // shares its offset with the client's standard input: what it has read
    int errorsFd = -1;
    uint64_t jobSize = 0;
    int64_t deadlineNanos = 0; // on the steady clock; a client still at work then is ended
    int timeoutMillis = 0;
};

// Starts the client with the job. False, with the outcome of the failure, when it cannot start.
bool startQueueClient(const std::string& destination, const std::string& job, int timeoutMillis,
    QueueClient& client, QueueOutcome& failure);
// True once the client has ended, with how it went (its first line of standard error when it
// failed); the record is free again then. A client past its deadline is ended (24). Never waits,
// and never raises a signal in the caller.
bool queueClientEnded(QueueClient& client, QueueOutcome& outcome);
// The run ends: the client is left to finish on its own, nothing of it waited for.
void leaveQueueClient(QueueClient& client);

} // namespace zeb
