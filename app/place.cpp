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

// "visited 1 2 5": the sections visited, each once, 1 to 8; anything else gives none.
uint8_t parseVisited(std::string_view line)
{
    constexpr std::string_view word = "visited";
    if (line.substr(0, word.size()) != word) return 0;
    uint8_t visited = 0;
    for (size_t at = word.size(); at < line.size(); at += 2) {
        const char c = at + 1 < line.size() ? line[at + 1] : '\0';
        if (line[at] != ' ' || c < '1' || c > '8') return 0;
        visited = static_cast<uint8_t>(visited | (1u << (c - '1')));
    }
    return visited;
}

bool parsePlace(std::string_view text, Place& place)
{
    int values[2] = {0, 0};
    int part = 0;
    size_t digits = 0;
    const size_t lineEnd = text.find('\n');
    if (lineEnd != std::string_view::npos) {
        std::string_view second = text.substr(lineEnd + 1);
        if (!second.empty() && second.back() == '\n') second.remove_suffix(1);
        place.visited = parseVisited(second);
        text = text.substr(0, lineEnd + 1);
    }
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
    place.section = values[0];
    place.page = values[1];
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

// Why a folder or file of ours could not be opened (errno says), naming a link as the reason:
// "the state folder PATH is a link, which is not followed".
std::string whyNotOpened(const fs::path& path, const std::string& what)
{
    const int error = errno;
    struct stat status { };
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        return what + path.string() + " is a link, which is not followed";
    return what + path.string() + " cannot be read: " + std::strerror(error);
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

std::optional<Place> loadPlace(std::string* problem)
{
    std::string ignored;
    std::string& why = problem ? *problem : ignored;
    why.clear();
    const fs::path path = placeFolder();
    if (path.empty()) return std::nullopt;
    const int folder = openFolder(path);
    if (folder < 0) {
        if (errno != ENOENT) why = whyNotOpened(path, "the state folder ");
        return std::nullopt;
    }
    const int file = openat(folder, placeFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int openError = errno;
    close(folder);
    const fs::path placePath = path / placeFileName;
    if (file < 0) {
        errno = openError;
        if (openError != ENOENT) why = whyNotOpened(placePath, "the place kept in ");
        return std::nullopt;
    }
    char buffer[64];
    const ssize_t n = read(file, buffer, sizeof buffer);
    close(file);
    Place place;
    if (n <= 0 || !parsePlace(std::string_view(buffer, static_cast<size_t>(n)), place)) {
        why = "the place kept in " + placePath.string() + " is damaged";
        return std::nullopt;
    }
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
        error = whyNotOpened(path, "the state folder ");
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
        std::string text = std::to_string(place.section) + "." + std::to_string(place.page) + "\n";
        if (place.visited != 0) {
            text += "visited";
            for (int section = 1; section <= sectionCount; ++section) {
                if (place.visited & (1u << (section - 1))) text += " " + std::to_string(section);
            }
            text += "\n";
        }
        saved = writeAll(file, text);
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

namespace {

// A word the shell reads as it stands; anything else goes in single quotes. Control characters,
// which would drive the terminal the line is shown on, become '?'.
std::string shellWord(std::string_view text)
{
    std::string shown;
    bool plain = !text.empty();
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7F ? '?' : c;
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("_-./+:=@%,").find(c) != std::string_view::npos;
        plain = plain && safe;
    }
    if (plain) return shown;
    std::string quoted = "'";
    for (char c : shown) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string commandAsStarted(std::string_view program, const char* startedAs)
{
    if (startedAs && *startedAs) {
        std::string command;
        for (char c : std::string_view(startedAs)) {
            const auto byte = static_cast<unsigned char>(c);
            command += byte < 0x20 || byte == 0x7F ? '?' : c;
        }
        return command;
    }
    if (program.empty()) return "zebprimer";
    return shellWord(program);
}

std::string wayBackLine(const Place& place, const std::string& command)
{
    if (place.section == sectionCount)
        return "you have come to the end; " + command + " --continue starts the course again";
    return "to go on where you stopped: " + command + " --continue";
}

} // namespace zeb
