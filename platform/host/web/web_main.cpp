// The page's program: the address's options (given by the page as "name=value" arguments), then
// the course, on the page's host, started afresh when the page asks to go on elsewhere (the kept
// place) or to play a script from the course's start.
#include <cstdio>
#include <string>
#include <vector>

#include "app/session.h"
#include "platform/host/host_hints.h"
#include "web_host.h"
#include "web_page.h"

namespace {

constexpr const char* pageDataFolder = "/data"; // the course's data, loaded with the page

} // namespace

int main(int argc, char** argv)
{
    zeb::Options options;
    std::string error;
    if (!zeb::parsePageOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        pageRefuse(error.c_str());
        return 2;
    }
    options.dataDirectory = pageDataFolder;
    options.printer = "none"; // the page's printer is the host's own, set below
    zeb::PageScript script;
    bool soundWanted = false; // the page has had its gesture: a course started afresh sounds at once
    for (;;) {
        zeb::Machine machine;
        zeb::WebHost host;
        host.options = options;
        host.script = std::move(script);
        host.script.active = !host.script.steps.empty();
        host.soundWanted = soundWanted;
        zeb::attachWebHost(machine, host);
        // The sections visited before, for the course map.
        machine.visitedSections = static_cast<uint8_t>(pageKeptVisited());
        host.keptVisited = machine.visitedSections;
        const zeb::CourseHook usePagePrinter = [&](zeb::Course&) {
            machine.printer.kind = zeb::PrinterKind::host;
            zeb::loadPageFont(host, machine);
        };
        std::string message;
        const int status = zeb::runSession(options, machine, message, usePagePrinter);
        zeb::detachWebHost(machine, host);
        if (!host.restartWanted) {
            pageEnded(status, message.c_str());
            return status;
        }
        soundWanted = host.soundWanted;
        options.startSection = host.restartSection;
        options.startPage = host.restartPage;
        // A script asked for now starts with the course; one already playing is not played again.
        script = host.script.active ? zeb::PageScript{} : std::move(host.script);
    }
}
