// SDL looks for the desktop's session bus (D-Bus) whenever one of its parts starts. Where there is
// none to join (no DBUS_SESSION_BUS_ADDRESS, no bus in XDG_RUNTIME_DIR), the D-Bus library
// would start one of its own for the X display (dbus-launch), which takes a good part of the
// start-up and leaves a bus daemon running after the course ends. While a NoSessionBusLaunch
// lives, the address points where no bus can be, so that the look fails at once; SDL then
// does without D-Bus for the rest of the run. Make one on a thread that runs alone (the
// environment is the process's) around SDL's start.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace zeb {

constexpr const char* sessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";

class NoSessionBusLaunch {
public:
    NoSessionBusLaunch()
    {
        const char* address = std::getenv(sessionBusVariable);
        if (address && *address) return;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat status { };
        if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &status) == 0) return;
        // /dev/null is no folder: connecting fails at once, nothing is started.
        pointedAway = setenv(sessionBusVariable, "unix:path=/dev/null/no-session-bus", 0) == 0;
    }
    ~NoSessionBusLaunch()
    {
        if (pointedAway) unsetenv(sessionBusVariable);
    }
    NoSessionBusLaunch(const NoSessionBusLaunch&) = delete;
    NoSessionBusLaunch& operator=(const NoSessionBusLaunch&) = delete;

private:
    bool pointedAway = false;
};

} // namespace zeb
