// zebprimer: reads the options, picks a host and runs the course.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "app/fd_output.h"
#include "app/place.h"
#include "app/session.h"
#include "platform/host/host_hints.h"
#include "platform/host/interactive.h"
#include "platform/host/options.h"
#include "platform/user_files.h"

int main(int argc, char** argv)
{
    zeb::Options options;
    std::string error;
    if (!zeb::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "zebprimer: " << error << "\nTry 'zebprimer --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << zeb::helpText();
        return 0;
    }
    if (options.version) {
        std::cout << "zebprimer " << ZEB_VERSION << "\n";
        return 0;
    }
    if (options.host == zeb::HostKind::headless) {
        // A script is a file, a pipe or standard input, of at most 64 MB; never a folder.
        std::vector<uint8_t> bytes;
        std::string reason;
        const std::string path = options.script == "-" ? "/dev/stdin" : options.script;
        if (!zeb::readLimitedFile(path, 64u << 20, bytes, reason)) {
            std::cerr << "zebprimer: cannot read the script " << reason << "\n";
            return 2;
        }
        // Screens and the trace are written as they come, not held to the end of the run.
        // Screens and the trace are written as they come, not held to the end of the run; what
        // cannot be written says why.
        int traceFd = -1;
        if (!options.trace.empty()) {
            traceFd = open(options.trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
            if (traceFd < 0) {
                std::cerr << "zebprimer: cannot write the trace " << options.trace << ": "
                          << std::strerror(errno) << "\n";
                return 2;
            }
        }
        zeb::FdOutputBuffer screenBuffer(STDOUT_FILENO);
        zeb::FdOutputBuffer traceBuffer(traceFd);
        std::ostream screens(&screenBuffer);
        std::ostream trace(&traceBuffer);
        int status = zeb::runHeadlessScript(options, std::string(bytes.begin(), bytes.end()),
            {&screens, &std::cerr, traceFd < 0 ? nullptr : &trace});
        if (traceFd >= 0) {
            trace.flush();
            const int closed = close(traceFd);
            const int error = traceBuffer.firstError() != 0 ? traceBuffer.firstError()
                : closed != 0                               ? errno
                                                            : 0;
            if (error != 0) {
                std::cerr << "zebprimer: cannot write the trace " << options.trace << ": "
                          << std::strerror(error) << "\n";
                status = 2;
            }
        }
        screens.flush();
        if (screenBuffer.firstError() != 0) {
            std::cerr << "zebprimer: cannot write the screens to standard output: "
                      << std::strerror(screenBuffer.firstError()) << "\n";
            status = 2;
        }
        return status;
    }
    std::string startNotice;
    if (!zeb::resolveStartPoint(options, error, startNotice)) {
        std::cerr << "zebprimer: " << error << "\n";
        return 2;
    }
    // ./setup start says so, so that the way back names it rather than the program it ran.
    const std::string command = zeb::commandAsStarted(argv[0], std::getenv("ZEB_STARTED_AS"));
    const zeb::SessionFunction session = [&](zeb::Machine& m, std::string& message) {
        if (!startNotice.empty()) zeb::hostNotice(m, startNotice);
        // The sections visited in the runs before this one, for the course map.
        if (const std::optional<zeb::Place> kept = zeb::loadPlace()) m.visitedSections = kept->visited;
        zeb::Place stoppedAt;
        const int status = zeb::runSession(options, m, message, {}, &stoppedAt);
        if (stoppedAt.section != 0) {
            stoppedAt.visited = m.visitedSections;
            std::string saveError;
            const std::string line = zeb::savePlace(stoppedAt, saveError)
                ? zeb::wayBackLine(stoppedAt, command)
                : "cannot keep your place for --continue: " + saveError;
            message = message.empty() ? line : message + "\nzebprimer: " + line;
        }
        return status;
    };
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool haveDisplay = (display && *display) || (wayland && *wayland);
    zeb::HostKind kind = options.host;
    if (kind == zeb::HostKind::automatic)
        kind = haveDisplay ? zeb::HostKind::window : zeb::HostKind::terminal;
    bool available = false;
    int status = 2;
    zeb::Machine machine;
    const char* videoDriver = std::getenv("SDL_VIDEODRIVER");
    const bool windowPossible = haveDisplay || (videoDriver && *videoDriver);
    if (kind == zeb::HostKind::window) {
        // Without a display the video libraries would only add their own complaints.
        if (windowPossible) status = zeb::runWindowHost(options, machine, session, available);
        if (!available && options.host == zeb::HostKind::automatic) kind = zeb::HostKind::terminal;
    }
    if (kind == zeb::HostKind::terminal) {
        zeb::applyNoColour(options); // before the session configures the machine's display
        status = zeb::runTerminalHost(options, machine, session, available);
    }
    if (!available && kind == zeb::HostKind::window) {
        std::cerr << "zebprimer: cannot open a window"
                  << (windowPossible ? " on this display"
                                     : ": no display (DISPLAY and WAYLAND_DISPLAY are unset)")
                  << "; --host terminal runs the course in a terminal\n";
        return 2;
    }
    if (!available && !zeb::terminalRefusal().empty()) {
        std::cerr << "zebprimer: " << zeb::terminalRefusal() << "\n";
        return 2;
    }
    if (!available) {
        std::cerr << "zebprimer: no window or terminal to run in; use --host headless --script FILE\n";
        return 2;
    }
    return status;
}
