// Helpers of the tests that drive real programs (Xvfb, xdotool, tmux, kitty, SDL's drivers):
// finding a program, waiting for a condition, and setting an environment variable for a scope.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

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

} // namespace zeb::test
