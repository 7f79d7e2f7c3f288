// Building and running a session of the course.
#include "session.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "engine/run.h"
#include "lessons/lessons.h"
#include "platform/clock.h"
#include "platform/printer.h"
#include "platform/resident.h"
#include "platform/user_files.h"

namespace zeb {

namespace {

namespace fs = std::filesystem;

// The learner's printouts, of every run, gathered in one file of the user's data folder; made
// when first written. Empty without a home folder: never a shared folder such as /tmp.
std::string defaultPrinterFile()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string home = homeFolder();
    if (!(dataHome && dataHome[0] == '/') && home.empty()) return "";
    fs::path folder = dataHome && dataHome[0] == '/' ? fs::path(dataHome) : fs::path(home) / ".local/share";
    folder /= "zebprimer";
    std::error_code error;
    fs::create_directories(folder, error);
    return (folder / "printouts.txt").string();
}

} // namespace

std::string findDataDirectory(const Options& options)
{
    if (!options.dataDirectory.empty()) return options.dataDirectory;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (const fs::path& candidate :
            {program.parent_path() / "data", program.parent_path().parent_path() / "data",
                program.parent_path().parent_path() / "share" / "zebprimer"}) {
            if (fs::exists(candidate / "SCOREADU.CIM", error)) return candidate.string();
        }
    }
    return ZEB_INSTALL_DATA_DIR;
}

void configureMachine(Machine& m, const Options& options)
{
    setDisplayKind(m, options.display);
    m.dataDirectory = findDataDirectory(options);
    if (options.printer.empty()) {
        m.printer.kind = PrinterKind::file;
        m.printer.path = defaultPrinterFile();
        m.printer.gathered = true;
        if (m.printer.path.empty()) {
            m.printer.kind = PrinterKind::none;
            hostNotice(m, "No home folder for the printouts: the printer is unavailable");
        }
    } else {
        parsePrinterSetting(options.printer, m.printer);
    }
    m.printer.encoding = options.printerEncoding;
    int64_t calendarStart = hostCivilSecondsNow();
    if (options.clockGiven) {
        calendarStart = options.clockCivilSeconds;
    } else if (!options.clockNow && options.host == HostKind::headless) {
        parseClockOption(headlessClockStart, calendarStart);
    }
    startCalendar(m, calendarStart);
    installResidentModule(m, !options.soundOn);
}

bool resolveStartPoint(Options& options, std::string& error, std::string& notice)
{
    if (options.continueRun) {
        std::string problem;
        const std::optional<Place> place = loadPlace(&problem);
        if (place && place->section == sectionCount) {
            // The learner has come to the end: going on is starting again.
            notice = "you came to the end last time: the course starts again at the beginning";
        } else if (place) {
            options.startSection = place->section;
            options.startPage = place->page;
        } else if (!problem.empty()) {
            notice = problem + "; starting at the beginning";
        } else {
            notice = "no place kept from an earlier run: the course starts at the beginning";
        }
        return true;
    }
    if (options.startSection == 0 || pageExists(options.startSection, options.startPage)) return true;
    const int pages = sectionPageCounts[options.startSection - 1];
    error = "--start " + std::to_string(options.startSection) + "." + std::to_string(options.startPage) +
        ": section " + std::to_string(options.startSection) +
        (pages == 1 ? " has page 1 only" : " has pages 1 to " + std::to_string(pages));
    return false;
}

int runSession(
    const Options& options, Machine& m, std::string& finalMessage, const CourseHook& hook, Place* stoppedAt)
{
    configureMachine(m, options);
    Course course(m);
    course.start = {options.startSection, options.startPage};
    Lessons lessons;
    installSectionHandlers(course, lessons);
    if (hook) hook(course);
    const int status = runCourse(course, finalMessage);
    if (stoppedAt) *stoppedAt = {course.engine.tracedSection, course.engine.tracedPage};
    return status;
}

} // namespace zeb
