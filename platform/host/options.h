// The command line of zebprimer: which host, the machine's settings, and the headless options.
#pragma once

#include <string>
#include <vector>

#include "platform/host/render.h"
#include "platform/machine.h"
#include "platform/settings.h"

namespace zeb {

enum class HostKind { automatic, window, terminal, headless };
enum class Aspect { fourByThree, square };
constexpr const char* headlessClockStart = "1985-03-14 10:00:00";

struct Options {
    HostKind host = HostKind::automatic;
    DisplayKind display = DisplayKind::colour80;
    bool displayGiven = false; // --display on the command line
    bool ownColours = false; // the terminal draws in its own colours: bold, underline, reverse
    Phosphor phosphor = Phosphor::green;
    bool soundOn = true; // the resident module's sound-off byte at start
    bool audio = true; // open the audio device (Esc can switch the sound on even after --sound off)
    int volume = 70; // 0..100
    Aspect aspect = Aspect::fourByThree;
    bool sharpScaling = false;
    bool fullscreen = false;
    bool statusStrip = true;
    std::string printer; // empty: a new file in the user's data folder
    PrinterEncoding printerEncoding = PrinterEncoding::utf8;
    std::string dataDirectory; // empty: found beside the program
    // The machine's calendar at start: --clock "..." (clockGiven), --clock now (clockNow), or
    // neither: the host's clock for the window and the terminal, headlessClockStart headless,
    // so that a script gives the same trace every time.
    bool clockGiven = false;
    bool clockNow = false;
    int64_t clockCivilSeconds = 0;
    std::string script; // headless: a file, or "-" for standard input
    std::string trace; // headless: the trace file
    int startSection = 0; // --start S[.P]; 0 plays the title
    int startPage = 1;
    bool continueRun = false; // --continue: start where the learner last stopped
    bool help = false;
    bool version = false;
};

// Parses argv; false with a message for a bad option (the caller exits with status 2).
bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);
std::string helpText();
// NO_COLOR set (and not empty), no --display given: the terminal shows the monochrome display in
// its own colours (ownColours), no colour codes. A --display on the command line wins.
void applyNoColour(Options& options);

} // namespace zeb
