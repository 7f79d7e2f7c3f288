// The learner's place between runs (see place.h).
#include "place.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/course.h"
#include "platform/user_files.h"

namespace zeb {

namespace {

namespace fs = std::filesystem;

constexpr const char* placeFileName = "place";
constexpr std::string_view temporaryPrefix = "place.new-"; // and the writer's process number

// Opens the folder itself, never a link in its place.
int openFolder(const fs::path& folder)
{
    return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool parsePlace(std::string_view text, Place& place)
{
    int values[2] = {0, 0};
    int part = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9' && digits < 4) {
            values[part] = values[part] * 10 + (c - '0');
            ++digits;
        } else if (c == '.' && part == 0 && digits > 0) {
            part = 1;
            digits = 0;
        } else if (c == '\n' && part == 1 && digits > 0) {
            break;
        } else {
            return false;
        }
    }
    if (part != 1 || digits == 0 || !pageExists(values[0], values[1])) return false;
    place = {values[0], values[1]};
    return true;
}

// A run killed while it wrote leaves its temporary file behind: those of processes that are gone
// are taken away.
void removeStaleTemporaries(int folder)
{
    const int copy = dup(folder);
    DIR* entries = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!entries) {
        if (copy >= 0) close(copy);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, temporaryPrefix.size()) != temporaryPrefix) continue;
        const std::string digits(name.substr(temporaryPrefix.size()));
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(digits));
        if (pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH) unlinkat(folder, entry->d_name, 0);
    }
    closedir(entries);
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

fs::path placeFolder()
{
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    // XDG_STATE_HOME counts only when it is an absolute path; anything else is ignored.
    if (stateHome && stateHome[0] == '/') return fs::path(stateHome) / "zebprimer";
    const std::string home = homeFolder();
    if (home.empty()) return {};
    return fs::path(home) / ".local" / "state" / "zebprimer";
}

std::optional<Place> loadPlace()
{
    const fs::path path = placeFolder();
    if (path.empty()) return std::nullopt;
    const int folder = openFolder(path);
    if (folder < 0) return std::nullopt;
    const int file = openat(folder, placeFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    if (file < 0) return std::nullopt;
    char buffer[32];
    const ssize_t n = read(file, buffer, sizeof buffer);
    close(file);
    Place place;
    if (n <= 0 || !parsePlace(std::string_view(buffer, static_cast<size_t>(n)), place)) return std::nullopt;
    return place;
}

bool savePlace(const Place& place, std::string& error)
{
    const fs::path path = placeFolder();
    if (path.empty()) {
        error = "no home folder to keep it in";
        return false;
    }
    std::error_code code;
    fs::create_directories(path.parent_path(), code);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    const int folder = openFolder(path);
    if (folder < 0) {
        error = "cannot open the folder " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    // A new file of our own (O_EXCL: never one that is there already, nor a link's target),
    // renamed over the old place: a reader finds the old place or the new one, never half.
    removeStaleTemporaries(folder);
    const std::string temporary = std::string(temporaryPrefix) + std::to_string(getpid());
    unlinkat(folder, temporary.c_str(), 0);
    const int file =
        openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool saved = file >= 0;
    if (saved) {
        saved = writeAll(file, std::to_string(place.section) + "." + std::to_string(place.page) + "\n");
        saved = fsync(file) == 0 && saved;
        saved = close(file) == 0 && saved;
        saved = saved && renameat(folder, temporary.c_str(), folder, placeFileName) == 0;
    }
    if (!saved) {
        error = "cannot write " + (path / placeFileName).string() + ": " + std::strerror(errno);
        unlinkat(folder, temporary.c_str(), 0);
    }
    close(folder);
    return saved;
}

} // namespace zeb
