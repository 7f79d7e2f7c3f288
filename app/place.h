// Where the learner stopped: the section and page shown last, and the sections visited so far,
// kept between runs in the state folder ($XDG_STATE_HOME/zebprimer/place, by default
// ~/.local/state/zebprimer/place), so that --continue can start there and the course map can
// mark what was seen. The file is a line "S.P" and, when sections were visited, a line
// "visited 1 2 5". It is replaced whole (a new file renamed over the old one), and links planted
// at its place or at its folder's are not followed. Also how the program is started again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

struct Place {
    int section = 0;
    int page = 0;
    uint8_t visited = 0; // bit s - 1: section s
};

// The folder the place is kept in; empty when there is no home folder.
std::filesystem::path placeFolder();
// The place kept last, if there is one that names a page of the course. Without one, `problem`
// (when given) says why, in words for the learner, unless there is simply none kept: the place
// is damaged, or it or the state folder is a link (never followed), or it cannot be read.
std::optional<Place> loadPlace(std::string* problem = nullptr);
// Keeps `place`; false with the reason in `error` when it cannot be written.
bool savePlace(const Place& place, std::string& error);

// The command that runs the program again as it was started this time, for the line said at
// the end: `startedAs` when the set-up script says it started the program ("./setup start"),
// else the program as it was named on the command line ("./build/zebprimer"; the name alone
// when the shell found it on PATH), quoted for the shell where it has to be.
std::string commandAsStarted(std::string_view program, const char* startedAs);
// The line said at the end of a run that stopped at `place`: how to go on from there, or, once
// the closing page was reached, how to start again.
std::string wayBackLine(const Place& place, const std::string& command);

} // namespace zeb
