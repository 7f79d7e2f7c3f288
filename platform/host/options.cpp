// Command-line options. Every value is checked here, before anything starts.
#include "options.h"

#include <cstdlib>

#include "platform/clock.h"
#include "platform/printer.h"

namespace zeb {

namespace {

bool parseNumber(const std::string& text, int low, int high, int& value)
{
    if (text.empty() || text.size() > 6) return false;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
    }
    value = std::atoi(text.c_str());
    return value >= low && value <= high;
}

bool parseStart(const std::string& text, Options& options)
{
    const size_t dot = text.find('.');
    const std::string section = text.substr(0, dot);
    if (!parseNumber(section, 1, 8, options.startSection)) return false;
    options.startPage = 1;
    if (dot != std::string::npos && !parseNumber(text.substr(dot + 1), 1, 110, options.startPage)) {
        return false;
    }
    return true;
}

} // namespace

std::string helpText()
{
    return R"(Usage: zebprimer [OPTION]...
An introduction to the ZEB microcomputer: its keyboard, its printer, DOS and BASIC.

Hosts:
  --host window|terminal|headless
                        where the course runs (default: a window when a display is
                        available, otherwise the terminal)
  --script FILE|-       headless: the script to run (- reads standard input)
  --trace FILE          write a trace of tones, pages, commands, ... (every host;
                        ZEB_TRACE_KEYS=1 adds the window's key events)

The machine:
  --display colour|mono|colour40
                        the display the course finds (default colour)
  --phosphor green|amber|white
                        the monochrome display's colour (default green)
  --sound on|off        start with the sound on or off (Esc switches it)
  --volume 0..100       loudness of the speaker (default 70)
  --clock "YYYY-MM-DD HH:MM:SS"|now
                        the machine's date and time at start (default: the host's;
                        headless: 1985-03-14 10:00:00, so that runs repeat)
  --printer SPEC        file:PATH   write printed lines to a text file
                        lp[:QUEUE]  send them to the print queue
                        none        no printer (Device Unavailable)
                        fault:timeout|fault|paper|unavailable  a printer fault
                        (default: every printout, headed with its date and time,
                        added to ~/.local/share/zebprimer/printouts.txt)
  --printer-encoding utf8|cp437
                        how printed characters are written (default utf8)
  --data DIR            the folder of the course's data files
  --start S[.P]         skip the title and begin at page P of section S
  --continue            begin where you stopped last time (as --start does); once
                        you have come to the end, at the beginning again

The window:
  --aspect 4:3|square   keep a 4:3 picture (default) or square pixels
  --sharp               scale by whole multiples only: crisp pixels, 4:3 only
                        where a pair of multiples near it fits (the strip says so)
  --fullscreen          start in full screen
  --no-status           hide the status strip below the screen

  --help                show this help
  --version             show the version

Course keys:
  PgDn next page        PgUp previous page
  Alt+PgDn next section Alt+PgUp previous section
  Esc sound off and on

Host keys (window and terminal):
  F11 or Alt+Enter      full screen on and off (window)
  F12 then B            Ctrl+Break       F12 then P   Print Screen
  F12 then C            Caps Lock        F12 then N   Num Lock
  F12 then S            Scroll Lock      F12 then D   Ctrl+Alt+Del
  F12 then Q            quit
  F12 then M            the course map: the sections, their pages, where you are
                        and where you have been; 1 to 8 goes to the first page of
                        that section, Esc back (the course stands still meanwhile)
  F12 then F12          a picture of the screen (window), into your pictures folder
  F12 then W            a picture of the window as shown, into your pictures folder
)";
}

bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = option + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string v;
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--version") {
            options.version = true;
        } else if (option == "--host") {
            if (!value(v)) return false;
            if (v == "window" || v == "sdl")
                options.host = HostKind::window;
            else if (v == "terminal")
                options.host = HostKind::terminal;
            else if (v == "headless")
                options.host = HostKind::headless;
            else
                return error = "--host must be window, terminal or headless", false;
        } else if (option == "--display") {
            if (!value(v)) return false;
            if (v == "colour" || v == "color")
                options.display = DisplayKind::colour80;
            else if (v == "mono")
                options.display = DisplayKind::monochrome80;
            else if (v == "colour40" || v == "color40")
                options.display = DisplayKind::colour40;
            else
                return error = "--display must be colour, mono or colour40", false;
        } else if (option == "--phosphor") {
            if (!value(v)) return false;
            if (v == "green")
                options.phosphor = Phosphor::green;
            else if (v == "amber")
                options.phosphor = Phosphor::amber;
            else if (v == "white")
                options.phosphor = Phosphor::white;
            else
                return error = "--phosphor must be green, amber or white", false;
        } else if (option == "--sound") {
            if (!value(v)) return false;
            if (v == "on")
                options.soundOn = true;
            else if (v == "off")
                options.soundOn = false;
            else
                return error = "--sound must be on or off", false;
        } else if (option == "--volume") {
            if (!value(v)) return false;
            if (!parseNumber(v, 0, 100, options.volume)) return error = "--volume must be 0 to 100", false;
        } else if (option == "--aspect") {
            if (!value(v)) return false;
            if (v == "4:3")
                options.aspect = Aspect::fourByThree;
            else if (v == "square")
                options.aspect = Aspect::square;
            else
                return error = "--aspect must be 4:3 or square", false;
        } else if (option == "--sharp") {
            options.sharpScaling = true;
        } else if (option == "--fullscreen") {
            options.fullscreen = true;
        } else if (option == "--no-status") {
            options.statusStrip = false;
        } else if (option == "--printer") {
            if (!value(v)) return false;
            PrinterSettings probe;
            if (!parsePrinterSetting(v, probe)) {
                return error = "--printer must be file:PATH, lp[:QUEUE], none or fault:KIND", false;
            }
            options.printer = v;
        } else if (option == "--printer-encoding") {
            if (!value(v)) return false;
            if (v == "utf8")
                options.printerEncoding = PrinterEncoding::utf8;
            else if (v == "cp437")
                options.printerEncoding = PrinterEncoding::cp437;
            else
                return error = "--printer-encoding must be utf8 or cp437", false;
        } else if (option == "--data") {
            if (!value(options.dataDirectory)) return false;
        } else if (option == "--clock") {
            if (!value(v)) return false;
            options.clockNow = v == "now";
            options.clockGiven = !options.clockNow && parseClockOption(v, options.clockCivilSeconds);
            if (!options.clockNow && !options.clockGiven) {
                return error = "--clock must be \"YYYY-MM-DD HH:MM:SS\" between 1980 and 2099, or now", false;
            }
        } else if (option == "--script") {
            if (!value(options.script)) return false;
        } else if (option == "--trace") {
            if (!value(options.trace)) return false;
        } else if (option == "--start") {
            if (!value(v)) return false;
            if (!parseStart(v, options)) return error = "--start must be S or S.P (section 1 to 8)", false;
        } else if (option == "--continue") {
            options.continueRun = true;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    if (options.continueRun && options.startSection != 0) {
        error = "--continue and --start do not go together";
        return false;
    }
    if (!options.script.empty() && options.host == HostKind::automatic) options.host = HostKind::headless;
    if (options.host == HostKind::headless && options.script.empty()) {
        error = "--host headless needs --script FILE";
        return false;
    }
    return true;
}

} // namespace zeb
