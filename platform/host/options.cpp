// Command-line options. Every value is checked here, before anything starts. One table of the
// options drives both the parsing and the help, so that the two cannot disagree.
#include "options.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <utility>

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
    // Any page number: one the section does not have is named with the section's pages once the
    // course is known (resolveStartPoint).
    if (dot != std::string::npos && !parseNumber(text.substr(dot + 1), 0, 999999, options.startPage)) {
        return false;
    }
    return true;
}

// Sets what a choice stands for: true when `value` is one of the names.
template <typename T>
bool choose(const std::string& value, T& target, std::initializer_list<std::pair<const char*, T>> names)
{
    for (const auto& [name, meaning] : names) {
        if (value == name) {
            target = meaning;
            return true;
        }
    }
    return false;
}

// An option of the command line and its line in the help. `value` names what follows it, empty
// for an option without one; `apply` takes the value (or an empty one) and says what is wrong.
enum class OptionGroup { hosts, machine, window, program };

// The help's heading of each group; the last has none, only a blank line before it.
constexpr const char* groupHeadings[] = {"Hosts:", "The machine:", "The window:", ""};

struct OptionRule {
    OptionGroup group;
    const char* name;
    const char* value;
    const char* help; // its lines, each after the first starting at the help column
    bool (*apply)(const std::string& value, Options& options, std::string& error);
};

bool fail(std::string& error, const char* message)
{
    error = message;
    return false;
}

// clang-format off
const OptionRule optionRules[] = {
    {OptionGroup::hosts, "--host", "window|terminal|headless",
        "where the course runs (default: a window when a display is\n"
        "available, otherwise the terminal)",
        [](const std::string& v, Options& o, std::string& e) {
            return choose(v, o.host, {{"window", HostKind::window}, {"sdl", HostKind::window},
                {"terminal", HostKind::terminal}, {"headless", HostKind::headless}}) ||
                fail(e, "--host must be window, terminal or headless");
        }},
    {OptionGroup::hosts, "--script", "FILE|-", "headless: the script to run (- reads standard input)",
        [](const std::string& v, Options& o, std::string&) { o.script = v; return true; }},
    {OptionGroup::hosts, "--trace", "FILE",
        "write a trace of tones, pages, commands, ... (every host;\n"
        "ZEB_TRACE_KEYS=1 adds the window's key events)",
        [](const std::string& v, Options& o, std::string&) { o.trace = v; return true; }},
    {OptionGroup::machine, "--display", "colour|mono|colour40",
        "the display the course finds (default colour; with NO_COLOR\n"
        "set, mono in a terminal, drawn in the terminal's own colours)",
        [](const std::string& v, Options& o, std::string& e) {
            o.displayGiven = true;
            return choose(v, o.display, {{"colour", DisplayKind::colour80},
                {"color", DisplayKind::colour80}, {"mono", DisplayKind::monochrome80},
                {"colour40", DisplayKind::colour40}, {"color40", DisplayKind::colour40}}) ||
                fail(e, "--display must be colour, mono or colour40");
        }},
    {OptionGroup::machine, "--phosphor", "green|amber|white",
        "the monochrome display's colour (default green)",
        [](const std::string& v, Options& o, std::string& e) {
            return choose(v, o.phosphor, {{"green", Phosphor::green}, {"amber", Phosphor::amber},
                {"white", Phosphor::white}}) ||
                fail(e, "--phosphor must be green, amber or white");
        }},
    {OptionGroup::machine, "--sound", "on|off", "start with the sound on or off (Esc switches it)",
        [](const std::string& v, Options& o, std::string& e) {
            return choose(v, o.soundOn, {{"on", true}, {"off", false}}) ||
                fail(e, "--sound must be on or off");
        }},
    {OptionGroup::machine, "--volume", "0..100", "loudness of the speaker (default 70)",
        [](const std::string& v, Options& o, std::string& e) {
            return parseNumber(v, 0, 100, o.volume) || fail(e, "--volume must be 0 to 100");
        }},
    {OptionGroup::machine, "--clock", "\"YYYY-MM-DD HH:MM:SS\"|now",
        "the machine's date and time at start (default: the host's;\n"
        "headless: 1985-03-14 10:00:00, so that runs repeat)",
        [](const std::string& v, Options& o, std::string& e) {
            o.clockNow = v == "now";
            o.clockGiven = !o.clockNow && parseClockOption(v, o.clockCivilSeconds);
            return o.clockNow || o.clockGiven ||
                fail(e, "--clock must be \"YYYY-MM-DD HH:MM:SS\" between 1980 and 2099, or now");
        }},
    {OptionGroup::machine, "--printer", "SPEC",
        "file:PATH   write printed lines to a text file\n"
        "lp[:QUEUE]  send them to the print queue\n"
        "none        no printer (Device Unavailable)\n"
        "fault:timeout|fault|paper|unavailable  a printer fault\n"
        "(default: every printout, headed with its date and time,\n"
        "added to ~/.local/share/zebprimer/printouts.txt)",
        [](const std::string& v, Options& o, std::string& e) {
            PrinterSettings probe;
            if (!parsePrinterSetting(v, probe))
                return fail(e, "--printer must be file:PATH, lp[:QUEUE], none or fault:KIND");
            o.printer = v;
            return true;
        }},
    {OptionGroup::machine, "--printer-encoding", "utf8|cp437",
        "how printed characters are written (default utf8)",
        [](const std::string& v, Options& o, std::string& e) {
            return choose(v, o.printerEncoding, {{"utf8", PrinterEncoding::utf8},
                {"cp437", PrinterEncoding::cp437}}) ||
                fail(e, "--printer-encoding must be utf8 or cp437");
        }},
    {OptionGroup::machine, "--data", "DIR", "the folder of the course's data files",
        [](const std::string& v, Options& o, std::string&) { o.dataDirectory = v; return true; }},
    {OptionGroup::machine, "--start", "S[.P]", "skip the title and begin at page P of section S",
        [](const std::string& v, Options& o, std::string& e) {
            return parseStart(v, o) || fail(e, "--start must be S or S.P (section 1 to 8)");
        }},
    {OptionGroup::machine, "--continue", "",
        "begin where you stopped last time (as --start does); once\n"
        "you have come to the end, at the beginning again",
        [](const std::string&, Options& o, std::string&) { o.continueRun = true; return true; }},
    {OptionGroup::window, "--aspect", "4:3|square", "keep a 4:3 picture (default) or square pixels",
        [](const std::string& v, Options& o, std::string& e) {
            return choose(v, o.aspect, {{"4:3", Aspect::fourByThree}, {"square", Aspect::square}}) ||
                fail(e, "--aspect must be 4:3 or square");
        }},
    {OptionGroup::window, "--sharp", "",
        "scale by whole multiples only: crisp pixels, 4:3 only\n"
        "where a pair of multiples near it fits (the strip says so)",
        [](const std::string&, Options& o, std::string&) { o.sharpScaling = true; return true; }},
    {OptionGroup::window, "--fullscreen", "", "start in full screen",
        [](const std::string&, Options& o, std::string&) { o.fullscreen = true; return true; }},
    {OptionGroup::window, "--no-status", "", "hide the status strip below the screen",
        [](const std::string&, Options& o, std::string&) { o.statusStrip = false; return true; }},
    {OptionGroup::program, "--help", "", "show this help",
        [](const std::string&, Options& o, std::string&) { o.help = true; return true; }},
    {OptionGroup::program, "--version", "", "show the version",
        [](const std::string&, Options& o, std::string&) { o.version = true; return true; }},
};
// clang-format on

const OptionRule* findOption(const std::string& name)
{
    const std::string wanted = name == "-h" ? "--help" : name;
    for (const OptionRule& rule : optionRules) {
        if (wanted == rule.name) return &rule;
    }
    return nullptr;
}

constexpr size_t helpColumn = 24; // where an option's help begins

} // namespace

std::string helpText()
{
    std::string text =
        "Usage: zebprimer [OPTION]...\n"
        "An introduction to the ZEB microcomputer: its keyboard, its printer, DOS and BASIC.\n";
    const OptionRule* previous = nullptr;
    for (const OptionRule& rule : optionRules) {
        if (!previous || previous->group != rule.group) {
            const char* heading = groupHeadings[static_cast<int>(rule.group)];
            text += "\n";
            if (*heading) text += std::string(heading) + "\n";
        }
        previous = &rule;
        std::string line = std::string("  ") + rule.name;
        if (*rule.value) line += std::string(" ") + rule.value;
        // A long option and its value have a line to themselves, the help below them.
        if (line.size() + 2 > helpColumn) {
            text += line + "\n";
            line.clear();
        }
        std::string_view help = rule.help;
        for (;;) {
            const size_t end = help.find('\n');
            line.resize(helpColumn, ' ');
            text += line + std::string(help.substr(0, end)) + "\n";
            line.clear();
            if (end == std::string_view::npos) break;
            help.remove_prefix(end + 1);
        }
    }
    return text + R"(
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
        const OptionRule* rule = findOption(option);
        if (!rule) {
            error = "unknown option " + option;
            return false;
        }
        std::string value;
        if (*rule->value) {
            if (i + 1 >= arguments.size()) {
                error = option + " needs a value";
                return false;
            }
            value = arguments[++i];
        }
        if (!rule->apply(value, options, error)) return false;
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

void applyNoColour(Options& options)
{
    const char* noColour = std::getenv("NO_COLOR");
    if (!noColour || !*noColour || options.displayGiven) return;
    options.display = DisplayKind::monochrome80;
    options.ownColours = true;
}

} // namespace zeb
