// The address's options: "?start=5.6&display=mono" takes what the command line takes where it
// makes sense in a page, checked by the command line's own rules, and says what it refuses in the
// address's words ("start=9: ...").
#include <array>
#include <string_view>

#include "app/session.h"
#include "web_host.h"

namespace zeb {

namespace {

constexpr std::array<std::string_view, 6> pageOptionNames = {
    "start", "display", "phosphor", "sound", "clock", "volume"};

// The search goes on after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would be found at each position and the loop would
// not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

bool parsePageOptions(const std::vector<std::string>& pairs, Options& options, std::string& error)
{
    std::vector<std::string> arguments;
    for (const std::string& pair : pairs) {
        const size_t equals = pair.find('=');
        // Without "=", `equals` is npos and the whole pair becomes the name, with an empty value
        // that is refused below.
        const std::string name = pair.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
        bool known = false;
        for (std::string_view option : pageOptionNames) known = known || option == name;
        if (!known) {
            error = "the address has an option this page does not know: \"" + name +
                "\" (it takes start, display, phosphor, sound, clock and volume)";
            return false;
        }
        // Each pair is first parsed alone into a throwaway Options, so that a refusal can be put
        // down to its pair and the caller's options stay untouched until each pair has passed.
        // "start=" gives "start=: start needs a value".
        Options single;
        std::string reason;
        if (value.empty() || !parseOptions({"--" + name, value}, single, reason)) {
            if (value.empty()) reason = "--" + name + " needs a value";
            replaceAll(reason, "--" + name, name);
            error = name + "=" + value + ": " + reason;
            return false;
        }
        arguments.push_back("--" + name);
        arguments.push_back(value);
    }
    if (!parseOptions(arguments, options, error)) return false;
    std::string notice;
    if (resolveStartPoint(options, error, notice)) return true;
    // The space belongs to the pattern: "--start 5.6" becomes "start=5.6".
    replaceAll(error, "--start ", "start=");
    return false;
}

} // namespace zeb
