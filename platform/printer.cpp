// The first parallel printer: a text file, the print queue (the standard `lp` client, started
// without a shell), no device at all, or a simulated fault. Code page 437 goes out as UTF-8 unless
// the raw encoding is chosen; a form feed stays a form feed.
#include "printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cp437.h"
#include "errors.h"

extern char** environ;

namespace zeb {

namespace {

std::string encodeForPrinter(const Machine& m, std::string_view bytes)
{
    if (m.printer.encoding == PrinterEncoding::cp437) return std::string(bytes);
    std::string out;
    for (char raw : bytes) {
        const auto c = static_cast<uint8_t>(raw);
        if (c == 13 || c == 10 || c == 12 || c == 9) {
            out += raw;
        } else {
            appendUtf8(out, cp437ToUnicode(c));
        }
    }
    return out;
}

bool commandOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

// Hands the text to `lp` on its standard input; the arguments are passed as they are, no shell.
bool sendToQueue(const std::string& destination, const std::string& job)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {"lp", "-s"};
    if (!destination.empty()) {
        arguments.push_back("-d");
        arguments.push_back(destination);
    }
    arguments.push_back("--");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "lp", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    bool ok = spawned == 0;
    if (ok) {
        size_t written = 0;
        while (written < job.size()) {
            const ssize_t n = write(pipeEnds[1], job.data() + written, job.size() - written);
            if (n <= 0) {
                ok = false;
                break;
            }
            written += static_cast<size_t>(n);
        }
    }
    close(pipeEnds[1]);
    if (spawned == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

void writeToFile(Machine& m, const std::string& bytes)
{
    FILE* file = std::fopen(m.printer.path.c_str(), "ab");
    if (!file) raiseError(deviceFault);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !ok) raiseError(deviceFault);
    if (!m.printer.announced) {
        m.printer.announced = true;
        hostNotice(m, "Printer output: " + m.printer.path);
    }
}

} // namespace

void printerLine(Machine& m, std::string_view text)
{
    pollHost(m);
    switch (m.printer.kind) {
    case PrinterKind::none: raiseError(deviceUnavailable);
    case PrinterKind::fault:
        switch (m.printer.fault) {
        case PrinterFault::timeout: raiseError(deviceTimeout);
        case PrinterFault::fault: raiseError(deviceFault);
        case PrinterFault::paper: raiseError(outOfPaper);
        case PrinterFault::unavailable: raiseError(deviceUnavailable);
        }
        break;
    case PrinterKind::file: writeToFile(m, encodeForPrinter(m, text) + "\r\n"); break;
    case PrinterKind::printQueue:
        if (!commandOnPath("lp")) raiseError(deviceUnavailable);
        m.printer.pendingJob += encodeForPrinter(m, text) + "\r\n";
        if (text.find('\f') != std::string_view::npos) flushPrinter(m);
        break;
    }
    traceEvent(m, "print", cp437ToUtf8(text));
}

void flushPrinter(Machine& m)
{
    if (m.printer.kind != PrinterKind::printQueue || m.printer.pendingJob.empty()) return;
    const std::string job = std::move(m.printer.pendingJob);
    m.printer.pendingJob.clear();
    if (!sendToQueue(m.printer.path, job)) hostNotice(m, "The print queue did not take the printout");
}

void setPrinterTimeout(Machine& m, int count)
{
    if (count < 0 || count > 255) raiseError(illegalFunctionCall);
    m.bios.printerTimeout = static_cast<uint8_t>(count);
}

bool parsePrinterSetting(std::string_view text, PrinterSettings& settings)
{
    if (text == "none") {
        settings.kind = PrinterKind::none;
        return true;
    }
    if (text.starts_with("file:") && text.size() > 5) {
        settings.kind = PrinterKind::file;
        settings.path = std::string(text.substr(5));
        return true;
    }
    if (text == "lp" || text.starts_with("lp:")) {
        settings.kind = PrinterKind::printQueue;
        settings.path = text.size() > 3 ? std::string(text.substr(3)) : "";
        // A destination is a queue name, never an option of the client.
        if (!settings.path.empty() && settings.path.front() == '-') return false;
        return true;
    }
    if (text.starts_with("fault:")) {
        const std::string_view which = text.substr(6);
        settings.kind = PrinterKind::fault;
        if (which == "timeout")
            settings.fault = PrinterFault::timeout;
        else if (which == "fault")
            settings.fault = PrinterFault::fault;
        else if (which == "paper")
            settings.fault = PrinterFault::paper;
        else if (which == "unavailable")
            settings.fault = PrinterFault::unavailable;
        else
            return false;
        return true;
    }
    return false;
}

} // namespace zeb
