// zebprimer: reads the options, picks a host and runs the course.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/session.h"
#include "platform/host/interactive.h"
#include "platform/host/options.h"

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
        std::ostringstream text;
        if (options.script == "-") {
            text << std::cin.rdbuf();
        } else {
            std::ifstream file(options.script, std::ios::binary);
            if (!file) {
                std::cerr << "zebprimer: cannot read the script " << options.script << "\n";
                return 2;
            }
            text << file.rdbuf();
        }
        const zeb::HeadlessResult result = zeb::runHeadlessScript(options, text.str());
        std::cout << result.screens;
        std::cerr << result.errors;
        if (!options.trace.empty()) {
            std::ofstream trace(options.trace, std::ios::binary | std::ios::trunc);
            trace << result.trace;
            if (!trace) {
                std::cerr << "zebprimer: cannot write the trace " << options.trace << "\n";
                return 2;
            }
        }
        return result.status;
    }
    const zeb::SessionFunction session = [&](zeb::Machine& m, std::string& message) {
        return zeb::runSession(options, m, message);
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
    if (kind == zeb::HostKind::window) {
        status = zeb::runWindowHost(options, machine, session, available);
        if (!available && options.host == zeb::HostKind::automatic) kind = zeb::HostKind::terminal;
    }
    if (kind == zeb::HostKind::terminal) status = zeb::runTerminalHost(options, machine, session, available);
    if (!available) {
        std::cerr << "zebprimer: no window or terminal to run in; use --host headless --script FILE\n";
        return 2;
    }
    return status;
}
