// Where the learner stopped: the section and page shown last, kept between runs in the state
// folder ($XDG_STATE_HOME/zebprimer/place, by default ~/.local/state/zebprimer/place), so that
// --continue can start there. The file is one line, "S.P". It is replaced whole (a new file
// renamed over the old one), and links planted at its place or at its folder's are not followed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zeb {

struct Place {
    int section = 0;
    int page = 0;
};

// The folder the place is kept in; empty when there is no home folder.
std::filesystem::path placeFolder();
// The place kept last, if there is one that names a page of the course.
std::optional<Place> loadPlace();
// Keeps `place`; false with the reason in `error` when it cannot be written.
bool savePlace(const Place& place, std::string& error);

} // namespace zeb
