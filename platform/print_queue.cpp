// The print queue's client runs beside the course. Its standard error is collected (it would
// otherwise scribble over the terminal host's screen) and its first line tells the user what
// the queue said. Writes and waits are non-blocking and retried after a signal, so that neither
// a client that stops reading nor the terminal host's signal handlers end or confuse the wait.
#include "print_queue.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "errors.h"

extern char** environ;

namespace zeb {

namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
    int read = -1;
    int write = -1;
};

void closeFd(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

bool makePipe(Pipe& p)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    p = {ends[0], ends[1]};
    return true;
}

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// SIGPIPE is held back while the job is written; one raised by our own write is taken away
// again, so that a client that stops reading shows as EPIPE only.
class SigpipeHeld {
public:
    SigpipeHeld()
    {
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &saved);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;
    ~SigpipeHeld()
    {
        if (raised && !wasPending) {
            const timespec none{};
            while (sigtimedwait(&pipeOnly, nullptr, &none) < 0 && errno == EINTR) { }
        }
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }
    void noteRaised() { raised = true; }

private:
    sigset_t pipeOnly{};
    sigset_t saved{};
    bool wasPending = false;
    bool raised = false;
};

std::string firstLine(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    const size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

pid_t spawnClient(const std::string& destination, const Pipe& input, const Pipe& errors, int& spawnError)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.read, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors.write, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0); // its own group: ended whole on a time-out
    posix_spawnattr_setflags(&attributes,
        static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP));
    std::vector<std::string> arguments = {"lp", "-s"};
    if (!destination.empty()) {
        arguments.push_back("-d");
        arguments.push_back(destination);
    }
    arguments.push_back("--");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    spawnError = posix_spawnp(&child, "lp", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawnError == 0 ? child : -1;
}

// waitpid without WNOHANG's races: retried after a signal. False while the child runs.
bool reaped(pid_t child, int& status, bool& lost)
{
    for (;;) {
        const pid_t got = waitpid(child, &status, WNOHANG);
        if (got == child) return true;
        if (got == 0) return false;
        if (errno == EINTR) continue;
        lost = true; // someone else reaped it: its result is unknown
        return true;
    }
}

// Adds what the client wrote to its standard error (the beginning only); false at its end.
bool readSome(int fd, std::string& said)
{
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0 && said.size() < 4096) said.append(buffer, static_cast<size_t>(n));
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

void readWhatIsLeft(int fd, std::string& said)
{
    for (int i = 0; fd >= 0 && i < 64 && said.size() < 4096; ++i) {
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        said.append(buffer, static_cast<size_t>(n));
    }
}

void endClient(pid_t child)
{
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
}

} // namespace

QueueOutcome sendToPrintQueue(const std::string& destination, const std::string& job, int timeoutMillis)
{
    Pipe input, errors;
    if (!makePipe(input)) return {deviceUnavailable, std::string("no pipe for lp: ") + std::strerror(errno)};
    if (!makePipe(errors)) {
        closeFd(input.read);
        closeFd(input.write);
        return {deviceUnavailable, std::string("no pipe for lp: ") + std::strerror(errno)};
    }
    int spawnError = 0;
    const pid_t child = spawnClient(destination, input, errors, spawnError);
    closeFd(input.read);
    closeFd(errors.write);
    if (child < 0) {
        closeFd(input.write);
        closeFd(errors.read);
        return {deviceUnavailable, std::string("lp cannot be started: ") + std::strerror(spawnError)};
    }
    setNonBlocking(input.write);
    setNonBlocking(errors.read);

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
    std::string said; // the client's standard error, its beginning
    size_t written = 0;
    bool unread = false; // the client ended its input before taking the whole job
    bool exited = false, lost = false;
    int status = 0;
    {
        SigpipeHeld held;
        if (job.empty()) closeFd(input.write);
        while (!exited) {
            exited = reaped(child, status, lost);
            if (exited) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd watched[2];
            nfds_t count = 0;
            if (input.write >= 0) watched[count++] = {input.write, POLLOUT, 0};
            if (errors.read >= 0) watched[count++] = {errors.read, POLLIN, 0};
            // Nothing left to watch but the child's end: look again every 20 ms.
            const int slice = static_cast<int>(std::min<int64_t>(left.count(), count > 0 ? 200 : 20));
            if (poll(count > 0 ? watched : nullptr, count, slice) < 0 && errno != EINTR) break;
            if (input.write >= 0) {
                const ssize_t n = write(input.write, job.data() + written, job.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    if (errno == EPIPE) held.noteRaised();
                    unread = true;
                    closeFd(input.write);
                }
                if (written == job.size()) closeFd(input.write);
            }
            if (errors.read >= 0 && !readSome(errors.read, said)) closeFd(errors.read);
        }
    }
    closeFd(input.write);
    if (exited) readWhatIsLeft(errors.read, said);
    closeFd(errors.read);
    const std::string line = firstLine(said);
    if (!exited) {
        endClient(child);
        const int seconds = (timeoutMillis + 999) / 1000;
        return {deviceTimeout,
            "lp did not answer within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds")};
    }
    if (lost) return {deviceFault, "lp's result was lost"};
    if (WIFSIGNALED(status))
        return {deviceFault, "lp was ended by signal " + std::to_string(WTERMSIG(status))};
    if (WEXITSTATUS(status) != 0)
        return {deviceFault,
            line.empty() ? "lp failed with status " + std::to_string(WEXITSTATUS(status)) : line};
    if (unread || written < job.size())
        return {deviceFault, "lp ended before it had read the whole printout"};
    return {};
}

} // namespace zeb
