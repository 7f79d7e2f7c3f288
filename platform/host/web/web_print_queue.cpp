// A page has no print queue: its printer is the page's own panel (PrinterKind::host). The print
// queue's client cannot be started from a page, so a queue asked for is Device Unavailable.
#include "platform/errors.h"
#include "platform/print_queue.h"

namespace zeb {

bool startQueueClient(const std::string&, const std::string&, int, QueueClient&, QueueOutcome& failure)
{
    failure = {deviceUnavailable, "a web page has no print queue"};
    return false;
}

bool queueClientEnded(QueueClient& client, QueueOutcome& outcome)
{
    client.pid = -1;
    outcome = {};
    return true;
}

void leaveQueueClient(QueueClient& client)
{
    client.pid = -1;
}

} // namespace zeb
