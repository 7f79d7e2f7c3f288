// The first parallel printer: a text file, the print queue (the standard `lp` client, started
// without a shell), the host's own printer, no device at all, or a simulated fault. Code page 437
// goes out as UTF-8 unless the raw encoding is chosen; a form feed stays a form feed.
#include "printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cp437.h"
#include "errors.h"
#include "print_queue.h"
#include "user_files.h"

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

// What went wrong with the printer, told once: the same problem again says nothing new.
void tellOnce(Machine& m, const std::string& text)
{
    if (m.printer.lastProblem == text) return;
    m.printer.lastProblem = text;
    hostNotice(m, text);
}

// Hands the collected job to the queue or the host's printer; 0, or the printer error of what
// went wrong.
int handOverJob(Machine& m)
{
    const bool collects = m.printer.kind == PrinterKind::printQueue || m.printer.kind == PrinterKind::host;
    if (!collects || m.printer.pendingJob.empty()) return 0;
    const std::string job = std::move(m.printer.pendingJob);
    m.printer.pendingJob.clear();
    if (m.printer.kind == PrinterKind::host) {
        if (!m.host.printout) return deviceUnavailable;
        m.host.printout(m.host.self, job);
        return 0;
    }
    const QueueOutcome outcome = sendToPrintQueue(m.printer.path, job, m.printer.queueTimeoutMillis);
    if (outcome.error != 0) {
        tellOnce(m,
            "The print queue did not take the printout (" + errorText(outcome.error) +
                "): " + outcome.problem);
    }
    return outcome.error;
}

// The printout file of the user's own choice is appended to, made if need be; one the program
// names itself is made new on the first line and then appended to, never through a link.
int openPrintout(PrinterSettings& p)
{
    if (!p.newFile) return open(p.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (p.created) return open(p.path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    const int fd = createNewFile(p.path);
    p.created = fd >= 0;
    return fd;
}

void writeToFile(Machine& m, const std::string& bytes)
{
    const int fd = openPrintout(m.printer);
    if (fd < 0) {
        tellOnce(m, "The printer file " + m.printer.path + " cannot be written: " + std::strerror(errno));
        raiseError(deviceFault);
    }
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const int writeError = errno;
    if (close(fd) != 0 || written < bytes.size()) {
        tellOnce(
            m, "The printer file " + m.printer.path + " cannot be written: " + std::strerror(writeError));
        raiseError(deviceFault);
    }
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
        if (!commandOnPath("lp")) {
            tellOnce(m, "No print queue: the lp command was not found");
            raiseError(deviceUnavailable);
        }
        m.printer.pendingJob += encodeForPrinter(m, text) + "\r\n";
        if (text.find('\f') != std::string_view::npos) {
            if (const int error = handOverJob(m)) raiseError(error);
        }
        break;
    case PrinterKind::host:
        if (!m.host.printout) raiseError(deviceUnavailable);
        m.printer.pendingJob += encodeForPrinter(m, text) + "\r\n";
        if (text.find('\f') != std::string_view::npos) {
            if (const int error = handOverJob(m)) raiseError(error);
        }
        break;
    }
    traceEvent(m, "print", cp437ToUtf8(text));
}

void endPrintout(Machine& m)
{
    if (const int error = handOverJob(m)) raiseError(error);
}

void flushPrinter(Machine& m)
{
    handOverJob(m);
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
