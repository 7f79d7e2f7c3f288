// The print queue through fake `lp` clients on PATH: one that refuses, one that fails, a slow
// one and one that hangs; a signal during the wait; no client at all; a printout without a form
// feed, handed over when it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <chrono>
#include <filesystem>

#include "fake_host.h"
#include "fake_queue.h"
#include "golden.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "system_helpers.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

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

struct QueueRun {
    int error = 0;
    std::vector<std::string> notices;
    std::chrono::milliseconds took{};
};

QueueRun runQueue(const FakeQueue& queue, int lines, int timeoutMillis)
{
    const test::EnvironmentValue path = queue.aloneOnPath();
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    EXPECT_TRUE(parsePrinterSetting("lp", m.printer));
    m.printer.queueTimeoutMillis = timeoutMillis;
    const auto start = std::chrono::steady_clock::now();
    QueueRun run;
    run.error = printPage(m, lines);
    run.took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    run.notices = host.notices;
    return run;
}

TEST(PrintQueue, EveryFailureIsAPrinterErrorWithOneNotice)
{
    struct Case {
        const char* name;
        const char* body;
        int lines; // 4000 lines: far more than a pipe holds
        int error;
        const char* told; // part of the notice
    };
    const Case cases[] = {
        {"refuses", "echo 'lp: Error - The printer or class does not exist.' >&2; exit 1", 4000, deviceFault,
            "lp: Error - The printer or class does not exist."},
        {"reads nothing", "exit 0", 4000, deviceFault, "before it had read the whole printout"},
        {"fails", "cat >/dev/null; exit 2", 4000, deviceFault, "lp failed with status 2"},
        {"killed", "cat >/dev/null; kill -9 $$", 10, deviceFault, "ended by signal 9"},
        {"hangs", "exec sleep 60", 4000, deviceTimeout, "did not answer within 1 second"},
        {"hangs after reading", "cat >/dev/null; sleep 60", 10, deviceTimeout, "did not answer"},
        {"not installed", "", 10, deviceUnavailable, "lp command was not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeQueue queue(c.body);
        const QueueRun run = runQueue(queue, c.lines, 1000);
        EXPECT_EQ(run.error, c.error);
        ASSERT_EQ(run.notices.size(), 1u);
        EXPECT_NE(run.notices[0].find(c.told), std::string::npos) << run.notices[0];
        EXPECT_LT(run.took.count(), 5000); // a hanging client is given up, not waited for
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
    EXPECT_EQ(printPage(m, 3), deviceFault);
    EXPECT_EQ(printPage(m, 3), deviceFault);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_NE(host.notices[0].find("): lp: "), std::string::npos) << host.notices[0];
}

TEST(PrintQueue, ASlowClientGetsTheWholeJob)
{
    const FakeQueue queue("sleep 1; cat > \"$OUT\"; echo \"$@\" > \"$OUT.args\"");
    const QueueRun run = runQueue(queue, 4000, 10'000);
    EXPECT_EQ(run.error, 0);
    EXPECT_TRUE(run.notices.empty());
    EXPECT_EQ(fs::file_size(queue.received), 4000u * 81 + 3);
    EXPECT_EQ(test::readFile(queue.received.string() + ".args"), "-s --\n");
}

TEST(PrintQueue, TheSameProblemIsToldOnce)
{
    const FakeQueue queue("cat >/dev/null; exit 1");
    const test::EnvironmentValue path = queue.aloneOnPath();
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    ASSERT_TRUE(parsePrinterSetting("lp", m.printer));
    EXPECT_EQ(printPage(m, 3), deviceFault);
    EXPECT_EQ(printPage(m, 3), deviceFault);
    EXPECT_EQ(host.notices.size(), 1u);
    printerLine(m, "left over");
    flushPrinter(m); // the end of the run: no error to raise, and nothing new to tell
    EXPECT_EQ(host.notices.size(), 1u);
}

// A screen copy or a listing has no form feed: its end makes it one job, then and there.
TEST(PrintQueue, APrintoutWithoutAFormFeedIsOneJobWhenItEnds)
{
    const FakeQueue queue(test::keepEachJob);
    const test::EnvironmentValue path = queue.aloneOnPath();
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    ASSERT_TRUE(parsePrinterSetting("lp", m.printer));
    printerLine(m, "10 CLS");
    printerLine(m, "20 END");
    EXPECT_TRUE(queue.jobs().empty());
    endPrintout(m);
    EXPECT_EQ(queue.jobs(), std::vector<std::string>{"10 CLS\r\n20 END\r\n"});
    endPrintout(m); // nothing new: no empty job
    printerLine(m, "RUN");
    endPrintout(m);
    flushPrinter(m);
    EXPECT_EQ(queue.jobs(), (std::vector<std::string>{"10 CLS\r\n20 END\r\n", "RUN\r\n"}));
    EXPECT_TRUE(host.notices.empty());
}

TEST(PrintQueue, AFailingEndOfPrintoutIsThePrinterErrorOfAFormFeed)
{
    struct Case {
        const char* name;
        const char* body;
        bool removeClient; // lp is gone by the time the printout ends
        int error;
    };
    const Case cases[] = {
        {"refuses", "cat >/dev/null; echo 'lp: Error - no such queue' >&2; exit 1", false, deviceFault},
        {"hangs", "exec sleep 60", false, deviceTimeout},
        {"gone", "cat >/dev/null", true, deviceUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeQueue queue(c.body);
        const test::EnvironmentValue path = queue.aloneOnPath();
        Machine m;
        test::FakeHost host;
        test::attachFakeHost(m, host);
        ASSERT_TRUE(parsePrinterSetting("lp", m.printer));
        m.printer.queueTimeoutMillis = 1000;
        printerLine(m, "a line");
        if (c.removeClient) fs::remove(queue.folder / "lp");
        try {
            endPrintout(m);
            ADD_FAILURE() << "no error";
        } catch (const ZebError& e) {
            EXPECT_EQ(e.number, c.error);
        }
        EXPECT_EQ(host.notices.size(), 1u);
        EXPECT_TRUE(m.printer.pendingJob.empty()); // a new attempt prints every line again
    }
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
    for (const char* other : {"none", "fault:paper"}) {
        ASSERT_TRUE(parsePrinterSetting(other, m.printer));
        EXPECT_NO_THROW(endPrintout(m)) << other;
    }
}

void ignoreAlarm(int /*signal*/) { }

// The terminal host's handlers have no SA_RESTART: a signal must not cut the wait short.
TEST(PrintQueue, SignalsDuringTheWaitChangeNothing)
{
    struct sigaction action { };
    action.sa_handler = ignoreAlarm;
    struct sigaction saved { };
    sigaction(SIGALRM, &action, &saved);
    itimerval every5ms{{0, 5000}, {0, 5000}};
    setitimer(ITIMER_REAL, &every5ms, nullptr);
    for (const auto& [body, error] : {std::pair{"cat >/dev/null; sleep 0.3; exit 1", int(deviceFault)},
             std::pair{"sleep 0.3; cat >/dev/null", 0}}) {
        SCOPED_TRACE(body);
        const FakeQueue queue(body);
        EXPECT_EQ(runQueue(queue, 4000, 5000).error, error);
    }
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &saved, nullptr);
}

} // namespace
} // namespace zeb
