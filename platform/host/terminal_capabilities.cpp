// What the terminal can do, found out without waiting for it: the queries (the kitty keyboard
// flags, mode 2026, a palette entry, the device attributes) go out before the first frame, which
// is drawn at once with what the environment says (COLORTERM, TERM); each answer is taken when
// it comes, among the keys, and changes the run from then on. A terminal that never answers keeps
// the first guess. The kitty flags are asked for when the terminal shows that it speaks the
// protocol, and read back: one that grants less than the host needs is given its old flags back.
#include <cstdlib>
#include <string>

#include "terminal_host.h"

namespace zeb {

namespace {

bool hasColourTerm()
{
    const char* colourTerm = std::getenv("COLORTERM");
    if (!colourTerm) return false;
    const std::string value = colourTerm;
    return value == "truecolor" || value == "24bit";
}

std::string pushKittyFlags()
{
    return "\x1b[>" + std::to_string(kittyRequestedFlags) + "u";
}

} // namespace

void askCapabilities(TerminalHost& h)
{
    const char* term = std::getenv("TERM");
    const std::string termName = term ? term : "";
    h.linuxConsole = termName == "linux";
    std::array<uint32_t, 16> palette = colourPalette;
    if (h.look.monochrome) {
        // The phosphor's two intensities in the entries the monochrome attributes use.
        palette[7] = phosphorColour(h.look.phosphor, false);
        palette[15] = phosphorColour(h.look.phosphor, true);
    }
    h.encoder.palette = terminalPaletteOrder(palette);
    h.encoder.boldInk = phosphorColour(h.look.phosphor, true);
    if (h.ownColours) {
        h.encoder.colours = ColourMode::none;
    } else if (hasColourTerm()) {
        h.encoder.colours = ColourMode::direct;
    } else if (termName.find("256") != std::string::npos) {
        h.encoder.colours = ColourMode::indexed256; // until the terminal says it takes a palette
    } else {
        h.encoder.colours = ColourMode::palette16; // the terminal's own 16 colours, until then
    }
    std::string queries = "\x1b[?u\x1b[?2026$p";
    if (!h.linuxConsole) queries += "\x1b]4;1;?\x1b\\"; // the console reads ESC ] as its own
    queries += "\x1b[c";
    writeAll(h, queries);
    h.kittyAnswer = KittyAnswer::awaited;
}

bool takeAnswer(TerminalHost& h, const InputItem& answer)
{
    switch (answer.kind) {
    case InputKind::keyboardFlags:
        if (h.kittyAnswer == KittyAnswer::awaited) {
            // It speaks the protocol: ask for the flags and read back what it granted. Keys are
            // read as the protocol sends them from now on.
            writeAll(h, pushKittyFlags() + "\x1b[?u");
            h.kitty = true;
            h.decoder.mode = InputMode::kitty;
            h.kittyAnswer = KittyAnswer::granting;
        } else if (h.kittyAnswer == KittyAnswer::granting) {
            h.kittyAnswer = KittyAnswer::settled;
            if ((answer.value & kittyRequiredFlags) != kittyRequiredFlags) {
                writeAll(h, "\x1b[<u");
                h.kitty = false;
                h.decoder.mode = InputMode::legacy;
            }
        }
        break;
    case InputKind::modeReport:
        if (answer.value != 2026 || (answer.state != 1 && answer.state != 2)) return true;
        h.encoder.synchronizedOutput = true;
        break;
    case InputKind::paletteColour:
        if (h.encoder.colours == ColourMode::direct || h.encoder.colours == ColourMode::none || h.loadPalette)
            return true;
        // It takes palette entries: the machine's 16 colours, exactly, in place of a guess.
        h.encoder.colours = ColourMode::palette16;
        h.loadPalette = true;
        writeAll(h, paletteLoadSequence(h.encoder.palette));
        h.shown.valid = false;
        break;
    case InputKind::deviceAttributes:
        // The last answer to the first queries: one that has not spoken the protocol by now
        // never will.
        if (h.kittyAnswer == KittyAnswer::awaited) h.kittyAnswer = KittyAnswer::settled;
        return true;
    default: return false;
    }
    refreshEmergencyReset(h);
    h.drawnGeneration = ~0ull; // drawn again: the screen dump says how the keys come now
    return true;
}

} // namespace zeb
