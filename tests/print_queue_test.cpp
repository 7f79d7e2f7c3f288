// The print queue through fake `lp` clients on PATH: one that refuses, one that fails, a slow
// one and one that hangs; signals while a client works; no client at all; a printout without a
// form feed, handed over when it ends; a client still at work when the run ends. Handing a job
// over never waits: the client's end is seen from the polls, and the printout's status and a
// notice say how it went.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fake_host.h"
#include "fake_queue.h"
#include "golden.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "system_helpers.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::FakeQueue;

// Prints a page of `lines` lines and ejects it; the error of the form feed, or 0.
int printPage(Machine& m, int lines)
{
    const std::string line(79, 'P');
    try {
        for (int i = 0; i < lines; ++i) printerLine(m, line);
        printerLine(m, "\f");
    } catch (const ZebError& e) {
        return e.number;
    }
    return 0;
}

// Polls, as the course does, until the latest printout is settled (or the limit has passed).
bool settled(Machine& m, std::chrono::milliseconds limit = 20s)
{
    return test::waitFor(
        [&] {
            pollHost(m);
            return printoutStatus(m).fate != PrintoutFate::underway;
        },
        limit, 2ms);
}

struct QueueMachine {
    test::EnvironmentValue path;
    Machine m;
    test::FakeHost host;
    explicit QueueMachine(const FakeQueue& queue) : path(queue.aloneOnPath())
    {
        test::attachFakeHost(m, host);
        EXPECT_TRUE(parsePrinterSetting("lp", m.printer));
    }
};

TEST(PrintQueue, EveryFailureIsToldOnceAndIsThePrintoutsStatus)
{
    struct Case {
        const char* name;
        const char* body;
        int lines; // 4000 lines: far more than a pipe holds
        int raised; // by the form feed: only a client that cannot be started at all
        int error;
        const char* told; // part of the notice
    };
    const Case cases[] = {
        {"refuses", "echo 'lp: Error - The printer or class does not exist.' >&2; exit 1", 4000, 0,
            deviceFault, "lp: Error - The printer or class does not exist."},
        {"reads nothing", "exit 0", 4000, 0, deviceFault, "before it had read the whole printout"},
        {"fails", "cat >/dev/null; exit 2", 4000, 0, deviceFault, "lp failed with status 2"},
        {"killed", "cat >/dev/null; kill -9 $$", 10, 0, deviceFault, "ended by signal 9"},
        {"hangs", "exec sleep 60", 4000, 0, deviceTimeout, "did not answer within 1 second"},
        {"hangs after reading", "cat >/dev/null; sleep 60", 10, 0, deviceTimeout, "did not answer"},
        {"not installed", "", 10, deviceUnavailable, deviceUnavailable, "lp command was not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeQueue queue(c.body);
        QueueMachine q(queue);
        q.m.printer.queueTimeoutMillis = 1000;
        EXPECT_EQ(printPage(q.m, c.lines), c.raised);
        EXPECT_EQ(printoutStatus(q.m).number, 1u);
        ASSERT_TRUE(settled(q.m)); // a hanging client is given up at its time-out
        const PrintoutStatus status = printoutStatus(q.m);
        EXPECT_EQ(status.fate, PrintoutFate::failed);
        EXPECT_EQ(status.error, c.error);
        ASSERT_EQ(q.host.notices.size(), 1u);
        EXPECT_NE(q.host.notices[0].find(c.told), std::string::npos) << q.host.notices[0];
        EXPECT_EQ(status.problem, q.host.notices[0]);
    }
}

// The client that ./setup test installs, with no print server to talk to: a printer error, told
// once in lp's own words however often the course prints.
TEST(PrintQueue, TheSystemClientWithoutAPrintServerIsAPrinterErrorToldOnce)
{
    const fs::path client = test::systemClient();
    if (client.empty()) GTEST_SKIP() << "no lp installed (./setup test installs cups-client)";
    const test::SystemQueueWithoutServer queue(client);
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    ASSERT_TRUE(parsePrinterSetting("lp", m.printer));
    m.printer.queueTimeoutMillis = 5000;
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(printPage(m, 3), 0);
        ASSERT_TRUE(settled(m));
        EXPECT_EQ(printoutStatus(m).error, deviceFault);
    }
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_NE(host.notices[0].find("): lp: "), std::string::npos) << host.notices[0];
}

// The form feed hands the job over and returns while the client is still at work; the client
// gets the whole job however long it takes to read it.
TEST(PrintQueue, TheJobIsHandedOverWithoutWaitingForTheClient)
{
    const FakeQueue queue(
        "while [ ! -e \"$OUT.go\" ]; do sleep 0.02; done; cat > \"$OUT\"; echo \"$@\" > \"$OUT.args\"");
    QueueMachine q(queue);
    EXPECT_EQ(printPage(q.m, 4000), 0);
    for (int i = 0; i < 20; ++i) pollHost(q.m);
    EXPECT_EQ(printoutStatus(q.m).fate, PrintoutFate::underway);
    EXPECT_FALSE(fs::exists(queue.received));
    std::ofstream(queue.received.string() + ".go").flush();
    ASSERT_TRUE(settled(q.m));
    EXPECT_EQ(printoutStatus(q.m).fate, PrintoutFate::printed);
    EXPECT_TRUE(q.host.notices.empty());
    EXPECT_EQ(fs::file_size(queue.received), 4000u * 81 + 3);
    EXPECT_EQ(test::readFile(queue.received.string() + ".args"), "-s --\n");
}

TEST(PrintQueue, TheSameProblemIsToldOnce)
{
    const FakeQueue queue("cat >/dev/null; exit 1");
    QueueMachine q(queue);
    ASSERT_TRUE(parsePrinterSetting("lp:office", q.m.printer)); // the notice names the queue
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(printPage(q.m, 3), 0);
        ASSERT_TRUE(settled(q.m));
        EXPECT_EQ(printoutStatus(q.m).fate, PrintoutFate::failed);
    }
    ASSERT_EQ(q.host.notices.size(), 1u);
    EXPECT_EQ(q.host.notices[0],
        "The print queue \"office\" did not take the printout (Device Fault): lp failed with status 1");
    printerLine(q.m, "left over");
    flushPrinter(q.m); // the end of the run: no error to raise, and nothing new to tell
    EXPECT_EQ(q.host.notices.size(), 1u);
}

// A screen copy or a listing has no form feed: its end makes it one job, then and there. Jobs
// handed over while a client is at work wait for it, and reach the queue in their order.
TEST(PrintQueue, APrintoutWithoutAFormFeedIsOneJobWhenItEnds)
{
    const FakeQueue queue(test::keepEachJob);
    QueueMachine q(queue);
    printerLine(q.m, "10 CLS");
    printerLine(q.m, "20 END");
    EXPECT_TRUE(queue.jobs().empty());
    endPrintout(q.m);
    endPrintout(q.m); // nothing new: no empty job
    printerLine(q.m, "RUN");
    endPrintout(q.m);
    EXPECT_EQ(printoutStatus(q.m).number, 2u);
    ASSERT_TRUE(settled(q.m));
    EXPECT_EQ(queue.jobs(), (std::vector<std::string>{"10 CLS\r\n20 END\r\n", "RUN\r\n"}));
    EXPECT_TRUE(q.host.notices.empty());
}

// The end of a printout raises an error only when no client can be started; a client's own
// failure is told when it comes. Either way the next attempt prints every line again.
TEST(PrintQueue, AFailingEndOfPrintoutIsToldWhenItComes)
{
    struct Case {
        const char* name;
        const char* body;
        bool removeClient; // lp is gone by the time the printout ends
        int raised;
        int error;
    };
    const Case cases[] = {
        {"refuses", "cat >/dev/null; echo 'lp: Error - no such queue' >&2; exit 1", false, 0, deviceFault},
        {"hangs", "exec sleep 60", false, 0, deviceTimeout},
        {"gone", "cat >/dev/null", true, deviceUnavailable, deviceUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeQueue queue(c.body);
        QueueMachine q(queue);
        q.m.printer.queueTimeoutMillis = 1000;
        printerLine(q.m, "a line");
        if (c.removeClient) fs::remove(queue.folder / "lp");
        int raised = 0;
        try {
            endPrintout(q.m);
        } catch (const ZebError& e) {
            raised = e.number;
        }
        EXPECT_EQ(raised, c.raised);
        EXPECT_TRUE(q.m.printer.pendingJob.empty());
        ASSERT_TRUE(settled(q.m));
        EXPECT_EQ(printoutStatus(q.m).error, c.error);
        EXPECT_EQ(q.host.notices.size(), 1u);
    }
}

// The run ends while a client is at work: the end does not wait for it, and the client still
// has the whole job to finish with. A printout handed over meanwhile gets a client of its own.
TEST(PrintQueue, TheEndOfTheRunLeavesTheClientsToFinish)
{
    // Clients at work side by side: each keeps its job in a file named by its process.
    const FakeQueue queue("while [ ! -e \"$OUT.go\" ]; do sleep 0.02; done; cat > \"$OUT.$$.part\"; "
                          "mv \"$OUT.$$.part\" \"$OUT.$$\"");
    const auto jobsKept = [&] {
        std::vector<std::string> jobs;
        for (const fs::directory_entry& entry : fs::directory_iterator(queue.folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("received.", 0) == 0 && name != "received.go" && !name.ends_with(".part"))
                jobs.push_back(test::readFile(entry.path().string()));
        }
        std::sort(jobs.begin(), jobs.end());
        return jobs;
    };
    QueueMachine q(queue);
    printerLine(q.m, "first");
    endPrintout(q.m);
    printerLine(q.m, "second");
    endPrintout(q.m);
    printerLine(q.m, "third, not yet ended");
    flushPrinter(q.m);
    EXPECT_TRUE(jobsKept().empty());
    EXPECT_EQ(printoutStatus(q.m).fate, PrintoutFate::underway);
    std::ofstream(queue.received.string() + ".go").flush();
    const std::vector<std::string> expected = {"first\r\n", "second\r\n", "third, not yet ended\r\n"};
    EXPECT_TRUE(test::waitFor([&] { return jobsKept() == expected; }, 20s));
    EXPECT_EQ(jobsKept(), expected);
}

TEST(PrintQueue, EndingAPrintoutLeavesTheOtherPrintersAlone)
{
    const std::string printed = test::privateTempPath("end-of-printout.txt");
    fs::remove(printed);
    Machine m;
    ASSERT_TRUE(parsePrinterSetting("file:" + printed, m.printer));
    m.printer.announced = true;
    printerLine(m, "one");
    endPrintout(m);
    EXPECT_EQ(test::readFile(printed), "one\r\n");
    fs::remove(printed);
    EXPECT_EQ(printoutStatus(m).fate, PrintoutFate::printed);
    for (const char* other : {"none", "fault:paper"}) {
        ASSERT_TRUE(parsePrinterSetting(other, m.printer));
        EXPECT_THROW(printerLine(m, "x"), ZebError);
        EXPECT_NO_THROW(endPrintout(m)) << other;
        EXPECT_EQ(printoutStatus(m).fate, PrintoutFate::failed) << other;
    }
    EXPECT_EQ(printoutStatus(m).error, outOfPaper);
}

// A disk that takes no more (here the file size limit, which fails a write the same way): the
// line it did not take is taken back out; a printout file the run made and left empty is
// removed, one of the user's left empty is said to be so. The printing runs in a child process
// of its own, the only one with the limit; its notices come back through a pipe.
TEST(PrinterFile, AFullDiskLeavesNoEmptyFileBehind)
{
    const std::string made = test::privateTempPath("full-disk-made.txt");
    const std::string kept = test::privateTempPath("full-disk-kept.txt");
    const std::string empty = test::privateTempPath("full-disk-empty.txt");
    for (const std::string& path : {made, kept, empty}) fs::remove(path);
    int notices[2];
    ASSERT_EQ(pipe(notices), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(notices[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit tenBytes{10, 10};
        setrlimit(RLIMIT_FSIZE, &tenBytes);
        int refused = 0;
        const std::pair<std::string, bool> printers[] = {{made, true}, {kept, false}, {empty, false}};
        for (const auto& [path, ours] : printers) {
            Machine m;
            test::FakeHost host;
            test::attachFakeHost(m, host);
            m.printer.kind = PrinterKind::file;
            m.printer.path = path;
            m.printer.gathered = ours;
            m.printer.announced = true;
            try {
                if (path == kept) printerLine(m, "short");
                printerLine(m, "a line longer than ten bytes");
            } catch (const ZebError&) {
                ++refused;
            }
            for (const std::string& notice : host.notices) {
                const std::string line = notice + "\n";
                if (write(notices[1], line.data(), line.size()) < 0) _exit(2);
            }
        }
        _exit(refused == 3 ? 0 : 1);
    }
    close(notices[1]);
    std::string told;
    char buffer[1024];
    for (ssize_t n = 0; (n = read(notices[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<size_t>(n));
    close(notices[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << told;
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(test::readFile(kept), "short\r\n");
    EXPECT_TRUE(fs::exists(empty));
    EXPECT_EQ(fs::file_size(empty), 0u);
    const std::string reason = std::strerror(EFBIG);
    EXPECT_EQ(told,
        "The printer file " + made + " cannot be written: " + reason + "; nothing was kept\n" +
            "The printer file " + kept + " cannot be written: " + reason + "\n" + "The printer file " +
            empty + " cannot be written: " + reason + "; the file is empty\n");
    for (const std::string& path : {made, kept, empty}) fs::remove(path);
}

void ignoreAlarm(int /*signal*/) { }

// The terminal host's handlers have no SA_RESTART: signals while a client works change nothing.
TEST(PrintQueue, SignalsWhileTheClientWorksChangeNothing)
{
    struct sigaction action { };
    action.sa_handler = ignoreAlarm;
    struct sigaction saved { };
    sigaction(SIGALRM, &action, &saved);
    itimerval every5ms{{0, 5000}, {0, 5000}};
    setitimer(ITIMER_REAL, &every5ms, nullptr);
    for (const auto& [body, fate] : {std::pair{"cat >/dev/null; sleep 0.3; exit 1", PrintoutFate::failed},
             std::pair{"sleep 0.3; cat >/dev/null", PrintoutFate::printed}}) {
        SCOPED_TRACE(body);
        const FakeQueue queue(body);
        QueueMachine q(queue);
        EXPECT_EQ(printPage(q.m, 4000), 0);
        ASSERT_TRUE(settled(q.m));
        EXPECT_EQ(printoutStatus(q.m).fate, fate);
    }
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &saved, nullptr);
}

} // namespace
} // namespace zeb
