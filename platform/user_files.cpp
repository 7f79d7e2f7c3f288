#include "user_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zeb {

namespace {

bool refuse(std::string& reason, const std::string& path, const std::string& what)
{
    reason = path + ": " + what;
    return false;
}

struct FdCloser {
    int fd;
    explicit FdCloser(int opened) : fd(opened) { }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    ~FdCloser()
    {
        if (fd >= 0) close(fd);
    }
};

} // namespace

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

std::string withHomeAsTilde(const std::string& path)
{
    std::string home = homeFolder();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (home.size() <= 1 || path.size() <= home.size() || path.compare(0, home.size(), home) != 0 ||
        path[home.size()] != '/')
        return path;
    return "~" + path.substr(home.size());
}

bool readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& reason)
{
    bytes.clear();
    const FdCloser file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) return refuse(reason, path, std::string("cannot open: ") + std::strerror(errno));
    struct stat status { };
    if (fstat(file.fd, &status) != 0)
        return refuse(reason, path, std::string("cannot read: ") + std::strerror(errno));
    if (S_ISDIR(status.st_mode)) return refuse(reason, path, "is a folder, not a file");
    if (!S_ISREG(status.st_mode)) return refuse(reason, path, "is not a regular file");
    if (static_cast<uint64_t>(status.st_size) > limit)
        return refuse(reason, path,
            "file is larger than the " + std::to_string(limit) + " bytes it may have (" +
                std::to_string(status.st_size) + ")");
    // One byte more than the file holds: a file that grows while it is read is seen to.
    bytes.resize(static_cast<size_t>(status.st_size) + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(reason, path, std::string("cannot read: ") + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > static_cast<size_t>(status.st_size)) return refuse(reason, path, "file grew while it was read");
    bytes.resize(got);
    return true;
}

bool readLimitedFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& reason)
{
    bytes.clear();
    const FdCloser file(open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) return refuse(reason, path, std::string("cannot open: ") + std::strerror(errno));
    struct stat status { };
    if (fstat(file.fd, &status) == 0 && S_ISDIR(status.st_mode))
        return refuse(reason, path, "is a folder, not a file");
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        const ssize_t n = read(file.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(reason, path, std::string("cannot read: ") + std::strerror(errno));
        if (n == 0) return true;
        if (static_cast<size_t>(n) > limit - bytes.size())
            return refuse(reason, path, "longer than the " + std::to_string(limit) + " bytes it may have");
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    }
}

int createNewFile(const std::string& path, mode_t mode)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
}

} // namespace zeb
