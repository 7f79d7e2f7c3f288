// The print queue's client runs beside the course. Its job is written whole into a memory file
// before it starts, so that handing it over costs no wait and no pipe can stall or raise SIGPIPE:
// the client reads the file as its standard input, and the offset it shares with ours says, once
// it has ended, whether it read the whole job. Its standard error goes to another memory file
// (it would otherwise scribble over the terminal host's screen); its first line tells the user
// what the queue said.
#include "print_queue.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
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

int64_t steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void closeFd(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

// A file in memory (or, where there are none, an unnamed one in /tmp): nothing left behind.
int memoryFile(const char* name)
{
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd >= 0 || errno != ENOSYS) return fd;
    return open("/tmp", O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
}

bool writeWhole(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return lseek(fd, 0, SEEK_SET) == 0;
}

std::string firstLine(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    const size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The beginning of what the client wrote to its standard error.
std::string whatItSaid(int fd)
{
    char buffer[4096];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

pid_t spawnClient(const std::string& destination, int jobFd, int errorsFd, int& spawnError)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, jobFd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorsFd, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own group: ended whole on a time-out, and not reached by the signals of the
    // terminal's foreground group (Ctrl+C in a shell, a hang-up), which end only the course.
    posix_spawnattr_setpgroup(&attributes, 0);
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

// waitpid without waiting, retried after a signal. False while the child runs.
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

void endClient(pid_t child)
{
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
}

void release(QueueClient& client)
{
    closeFd(client.jobFd);
    closeFd(client.errorsFd);
    client = QueueClient{};
}

} // namespace

bool startQueueClient(const std::string& destination, const std::string& job, int timeoutMillis,
    QueueClient& client, QueueOutcome& failure)
{
    client = QueueClient{};
    client.jobFd = memoryFile("zebprimer-printout");
    client.errorsFd = client.jobFd >= 0 ? memoryFile("zebprimer-lp-errors") : -1;
    if (client.errorsFd < 0 || !writeWhole(client.jobFd, job)) {
        failure = {deviceUnavailable, std::string("no room for the printout: ") + std::strerror(errno)};
        release(client);
        return false;
    }
    int spawnError = 0;
    const pid_t child = spawnClient(destination, client.jobFd, client.errorsFd, spawnError);
    if (child < 0) {
        failure = {deviceUnavailable, std::string("lp cannot be started: ") + std::strerror(spawnError)};
        release(client);
        return false;
    }
    client.pid = child;
    client.jobSize = job.size();
    client.timeoutMillis = timeoutMillis;
    client.deadlineNanos = steadyNanos() + int64_t{timeoutMillis} * 1'000'000;
    return true;
}

bool queueClientEnded(QueueClient& client, QueueOutcome& outcome)
{
    if (client.pid < 0) return false;
    int status = 0;
    bool lost = false;
    if (!reaped(client.pid, status, lost)) {
        if (steadyNanos() < client.deadlineNanos) return false;
        endClient(client.pid);
        const int seconds = (client.timeoutMillis + 999) / 1000;
        outcome = {deviceTimeout,
            "lp did not answer within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds")};
        release(client);
        return true;
    }
    const std::string line = firstLine(whatItSaid(client.errorsFd));
    const off_t taken = lseek(client.jobFd, 0, SEEK_CUR);
    if (lost) {
        outcome = {deviceFault, "lp's result was lost"};
    } else if (WIFSIGNALED(status)) {
        outcome = {deviceFault, "lp was ended by signal " + std::to_string(WTERMSIG(status))};
    } else if (WEXITSTATUS(status) != 0) {
        outcome = {deviceFault,
            line.empty() ? "lp failed with status " + std::to_string(WEXITSTATUS(status)) : line};
    } else if (taken < 0 || static_cast<uint64_t>(taken) < client.jobSize) {
        outcome = {deviceFault, "lp ended before it had read the whole printout"};
    } else {
        outcome = {};
    }
    release(client);
    return true;
}

void leaveQueueClient(QueueClient& client)
{
    // Our copies of its files go; the client keeps its own. Its zombie, if it ends before the
    // program does, goes with the program.
    release(client);
}

} // namespace zeb
