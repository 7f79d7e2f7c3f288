// Helpers of the tests that drive real programs (Xvfb, xdotool, tmux, kitty, SDL's drivers):
// finding a program, waiting for a condition, setting an environment variable for a scope, and
// a virtual X server of the test's own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zeb::test {

inline bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// Polls `condition` every `step` until it holds or `limit` has passed; its last answer.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit,
    std::chrono::milliseconds step = std::chrono::milliseconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(step);
    }
    return condition();
}

// Sets an environment variable and puts back what was there when it goes out of scope.
struct EnvironmentValue {
    std::string name;
    std::optional<std::string> saved;
    EnvironmentValue(std::string n, const std::string& value) : name(std::move(n))
    {
        if (const char* old = std::getenv(name.c_str())) saved = old;
        setenv(name.c_str(), value.c_str(), 1);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;
    ~EnvironmentValue()
    {
        if (saved) {
            setenv(name.c_str(), saved->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
};

// A virtual X server (Xvfb) of the test's own, on a display it picks itself; stopped when this
// goes out of scope.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { stop(); }

    // Starts a server with one screen of `geometry` ("1280x1024x24"); false if none came up.
    // Xvfb takes the first free display number (the first whose socket it can listen on) and
    // writes it to descriptor 3 once it listens. By default an X server resets whenever its
    // last client goes and refuses connections meanwhile: the tests' clients come and go (each
    // xdotool, SDL's first look at the display), and about one quick reconnection in six was
    // refused, so this one never resets. A server that does not come up is tried again.
    bool start(const std::string& geometry)
    {
        stop();
        for (int attempt = 0; attempt < 3 && server <= 0; ++attempt) tryStart(geometry);
        return server > 0;
    }

    void stop()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        server = -1;
        name.clear();
    }

    const std::string& display() const { return name; } // ":N"

private:
    pid_t server = -1;
    std::string name;

    void tryStart(const std::string& geometry)
    {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // What it says while it looks for a free number ("server already running") is no news.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
        std::vector<std::string> arguments = {
            "Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", geometry, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        std::string number;
        pollfd ready{pipeEnds[0], POLLIN, 0};
        char buffer[16];
        while (pid > 0 && number.find('\n') == std::string::npos && poll(&ready, 1, 30000) > 0) {
            const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<size_t>(n));
        }
        close(pipeEnds[0]);
        number = number.substr(0, number.find('\n'));
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
            return;
        }
        server = pid;
        name = ":" + number;
    }
};

} // namespace zeb::test
