// The first parallel printer: a text file, the print queue (the standard `lp` client, started
// without a shell), the host's own printer, no device at all, or a simulated fault. Code page 437
// goes out as UTF-8 unless the raw encoding is chosen; a form feed stays a form feed.
#include "printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

// What went wrong with the printer, told once: the same problem again says nothing new. The
// latest printout's status keeps the words.
void tellOnce(Machine& m, const std::string& text)
{
    m.printer.latest.problem = text;
    if (m.printer.lastProblem == text) return;
    m.printer.lastProblem = text;
    hostNotice(m, text);
}

void beginPrintout(Machine& m)
{
    if (m.printer.printoutOpen) return;
    m.printer.printoutOpen = true;
    m.printer.headerDue = true;
    m.printer.latest = PrintoutStatus{m.printer.latest.number + 1, PrintoutFate::underway, 0, ""};
}

// The printout of that number has gone as `outcome` says; the latest one's status shows it.
void settlePrintout(Machine& m, uint64_t number, int error)
{
    if (number != m.printer.latest.number) return;
    m.printer.latest.fate = error == 0 ? PrintoutFate::printed : PrintoutFate::failed;
    m.printer.latest.error = error;
    if (error == 0) m.printer.latest.problem.clear();
    if (error != 0 && m.printer.latest.problem.empty()) m.printer.latest.problem = errorText(error);
}

void endPrintoutOf(Machine& m, int error)
{
    if (!m.printer.printoutOpen) return;
    m.printer.printoutOpen = false;
    // A print-queue job is settled when its client ends.
    if (error != 0 || m.printer.kind != PrinterKind::printQueue)
        settlePrintout(m, m.printer.latest.number, error);
}

void tellQueueFailure(Machine& m, uint64_t number, const QueueOutcome& outcome)
{
    if (outcome.error != 0) {
        tellOnce(m,
            "The print queue " + (m.printer.path.empty() ? "" : "\"" + m.printer.path + "\" ") +
                "did not take the printout (" + errorText(outcome.error) + "): " + outcome.problem);
    }
    settlePrintout(m, number, outcome.error);
}

void watchPrintQueue(Machine& m);

// Gives the next waiting printout to a client when none is at work; the printer error of a
// client that cannot start (its printout failed), else 0.
int startNextPrintout(Machine& m)
{
    PrinterSettings& p = m.printer;
    while (p.client.pid < 0 && !p.queuedPrintouts.empty()) {
        QueuedPrintout next = std::move(p.queuedPrintouts.front());
        p.queuedPrintouts.pop_front();
        QueueOutcome failure;
        if (startQueueClient(p.path, next.job, p.queueTimeoutMillis, p.client, failure)) {
            p.clientPrintout = next.number;
            p.watch = watchPrintQueue;
            return 0;
        }
        tellQueueFailure(m, next.number, failure);
        if (p.queuedPrintouts.empty()) return failure.error;
    }
    return 0;
}

// Looks at the client at most every few milliseconds (a cheap poll comes far more often): when
// it has ended, its failure is told and the next printout goes to a new client.
void watchPrintQueue(Machine& m)
{
    PrinterSettings& p = m.printer;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (now < p.nextLookNanos) return;
    p.nextLookNanos = now + 5'000'000;
    QueueOutcome outcome;
    if (queueClientEnded(p.client, outcome)) {
        tellQueueFailure(m, p.clientPrintout, outcome);
        startNextPrintout(m);
    }
    if (p.client.pid < 0 && p.queuedPrintouts.empty()) p.watch = nullptr;
}

// Hands the collected job to the host's printer, or to the queue: there it waits for the client
// before it, if any, and goes on to a client of its own without the course waiting. 0, or the
// printer error of a host without a printer or of a client that cannot be started.
int handOverJob(Machine& m)
{
    const bool collects = m.printer.kind == PrinterKind::printQueue || m.printer.kind == PrinterKind::host;
    if (!collects || m.printer.pendingJob.empty()) return 0;
    std::string job = std::move(m.printer.pendingJob);
    m.printer.pendingJob.clear();
    if (m.printer.kind == PrinterKind::host) {
        if (!m.host.printout) return deviceUnavailable;
        m.host.printout(m.host.self, job);
        return 0;
    }
    m.printer.queuedPrintouts.push_back({m.printer.latest.number, std::move(job)});
    return startNextPrintout(m);
}

// The printout file of the user's own choice is appended to, made if need be. The gathered
// printouts too, but a link in their place is never followed, and a file made is the user's
// alone.
int openPrintout(PrinterSettings& p)
{
    if (!p.gathered) return open(p.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    const int made = createNewFile(p.path, 0600);
    if (made >= 0) {
        p.created = true;
        return made;
    }
    if (errno != EEXIST) return -1;
    return open(p.path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

// The line that heads each printout in the gathered file: when it was printed, by the host's
// clock (the machine's calendar is the learner's to change), and a blank line.
std::string printoutHeader()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return std::string("==== Printed ") + stamp + " ====\r\n\r\n";
}

// A line the file did not take whole (a full disk, say) is taken back out, so that the file
// holds whole lines only; a file this run made that is left empty is removed, and one of the
// user's left empty is said to be so.
std::string undoFailedLine(PrinterSettings& p, int fd, off_t sizeBefore)
{
    if (sizeBefore < 0 || ftruncate(fd, sizeBefore) != 0 || sizeBefore > 0) return "";
    if (p.gathered && p.created && unlink(p.path.c_str()) == 0) {
        p.created = false;
        return "; nothing was kept";
    }
    return "; the file is empty";
}

void writeToFile(Machine& m, const std::string& bytes)
{
    const int fd = openPrintout(m.printer);
    if (fd < 0) {
        tellOnce(m, "The printer file " + m.printer.path + " cannot be written: " + std::strerror(errno));
        raiseError(deviceFault);
    }
    const off_t sizeBefore = lseek(fd, 0, SEEK_END);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool whole = written == bytes.size();
    const int writeError = errno;
    const std::string leftBehind = whole ? "" : undoFailedLine(m.printer, fd, sizeBefore);
    const bool closed = close(fd) == 0;
    if (!whole || !closed) {
        tellOnce(m,
            "The printer file " + m.printer.path +
                " cannot be written: " + std::strerror(whole ? errno : writeError) + leftBehind);
        raiseError(deviceFault);
    }
    if (!m.printer.announced) {
        m.printer.announced = true;
        hostNotice(m, "Printer output: " + withHomeAsTilde(m.printer.path));
    }
}

// A line for a printer that takes each printout whole (the print queue, the host's own): it joins
// the job, and a form feed hands the job over.
void addToJob(Machine& m, std::string_view text)
{
    m.printer.pendingJob += encodeForPrinter(m, text) + "\r\n";
    if (text.find('\f') == std::string_view::npos) return;
    const int error = handOverJob(m);
    endPrintoutOf(m, error);
    if (error != 0) raiseError(error);
}

void printLineOn(Machine& m, std::string_view text)
{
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
    case PrinterKind::file:
        writeToFile(m,
            (m.printer.gathered && m.printer.headerDue ? printoutHeader() : "") + encodeForPrinter(m, text) +
                "\r\n");
        m.printer.headerDue = false;
        if (text.find('\f') != std::string_view::npos) endPrintoutOf(m, 0);
        break;
    case PrinterKind::printQueue:
        if (!commandOnPath("lp")) {
            tellOnce(m, "No print queue: the lp command was not found");
            raiseError(deviceUnavailable);
        }
        addToJob(m, text);
        break;
    case PrinterKind::host:
        if (!m.host.printout) raiseError(deviceUnavailable);
        addToJob(m, text);
        break;
    }
}

} // namespace

void printerLine(Machine& m, std::string_view text)
{
    pollHost(m);
    beginPrintout(m);
    try {
        printLineOn(m, text);
    } catch (const ZebError& error) {
        m.printer.pendingJob.clear(); // a new attempt prints every line again
        endPrintoutOf(m, error.number);
        throw;
    }
    traceEvent(m, "print", cp437ToUtf8(text));
}

void endPrintout(Machine& m)
{
    const int error = handOverJob(m);
    endPrintoutOf(m, error);
    if (error != 0) raiseError(error);
}

void flushPrinter(Machine& m)
{
    endPrintoutOf(m, handOverJob(m));
    PrinterSettings& p = m.printer;
    if (p.watch) {
        p.nextLookNanos = 0;
        watchPrintQueue(m); // one that has just ended still tells how it went
    }
    // The run ends now: every printout handed over goes to a client of its own, left to finish.
    while (p.client.pid >= 0 || !p.queuedPrintouts.empty()) {
        leaveQueueClient(p.client);
        startNextPrintout(m);
    }
    p.watch = nullptr;
}

PrintoutStatus printoutStatus(const Machine& m)
{
    return m.printer.latest;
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
