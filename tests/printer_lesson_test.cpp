// The printer lesson on the headless host: page 2's printer at work (the head's places, the
// feeds, the clicks), a printing page with a short line list, a page left while it prints, the
// monochrome display that writes no port, the sound switched off, and the screen copy of page 9
// with its printer file, its way out, its printer faults and the print queue. Each run keeps its screens and
// trace as golden files; the checks name what each run must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fake_queue.h"
#include "golden.h"
#include "host_watch.h"
#include "platform/course_files.h"
#include "platform/printer.h"
#include "platform/resident.h"
#include "printer_faults.h"
#include "scripted_course.h"
#include "system_helpers.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;
using test::eventsOf;
using test::traceEvents;

constexpr const char* headGlyph = "\xDB\xDB \xDB\xDB";

Options printerPage(int page, DisplayKind display = DisplayKind::colour80)
{
    return test::pageOptions(4, page, display);
}

// Stands between the machine and its host and looks at the screen at every poll: where the
// head is on row 25, and which key the course awaits.
struct Watch {
    Host host{};
    Machine* machine = nullptr;
    std::vector<int> headColumns; // each new place of the head, in order
    std::vector<AwaitedKey> awaited; // each change of the awaited key
    bool blinkEnabled = true; // as the last poll saw it
    // Called at every poll, for tests that change the machine during the run.
    std::function<void(Machine&)> onPoll;

    void look(Machine& m)
    {
        int column = 0;
        for (int x = 1; x <= 76 && column == 0; ++x) {
            bool here = true;
            for (int i = 0; i < 5; ++i)
                here = here && cellAt(m, 25, x + i).character == uint8_t(headGlyph[i]);
            if (here) column = x;
        }
        if (column != 0 && (headColumns.empty() || headColumns.back() != column))
            headColumns.push_back(column);
        if (awaited.empty() || awaited.back() != m.awaitedKey) awaited.push_back(m.awaitedKey);
        blinkEnabled = m.video.blinkEnabled;
        if (onPoll) onPoll(m);
    }
};

void watchMachine(Course& c, Watch& w)
{
    w.machine = &c.machine;
    test::watchHost(c.machine, w);
}

HeadlessResult runWatched(const Options& options, const std::string& script, Watch& watch)
{
    return test::runScriptedCourse(options, script, [&watch](Course& c) { watchMachine(c, watch); });
}

void keepGolden(const std::string& name, const HeadlessResult& run)
{
    test::expectGoldenRun("printer_" + name, run);
}

// The screens a run printed, each as its 25 rows.
std::vector<std::vector<std::string>> screensOf(const std::string& screens)
{
    std::vector<std::vector<std::string>> all;
    std::istringstream lines(screens);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("--- screen", 0) == 0) {
            all.emplace_back();
        } else if (line != "---" && !all.empty() && all.back().size() < 25) {
            all.back().push_back(line);
        }
    }
    return all;
}

// A row of a screen dump from its 1-based column, `count` characters (the dump is UTF-8).
std::string cells(const std::string& row, int column, int count)
{
    std::u32string wide;
    for (size_t i = 0; i < row.size();) {
        const auto c = static_cast<unsigned char>(row[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        wide += static_cast<char32_t>(c < 0x80 ? c : 0x25A0); // the tests compare plain text only
        i += length;
    }
    std::string out;
    for (int i = column - 1; i < column - 1 + count && i < static_cast<int>(wide.size()); ++i) {
        out += wide[i] < 0x80 ? static_cast<char>(wide[i]) : '#';
    }
    return out;
}

size_t countOf(
    const std::vector<test::TraceEvent>& events, const std::string& kind, const std::string& args = "")
{
    return eventsOf(events, kind, args).size();
}

TEST(PrinterAtWorkPage, AKeyWhileTheSheetComesOutTurnsThePageAfterIt)
{
    // The polls of the closing frames after the key find nothing new: the key still counts.
    const HeadlessResult run = runHeadlessScript(printerPage(2), R"(
until The page is printed. within 30
press PgDn
wait 3
)");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<test::TraceEvent> events = traceEvents(run.trace);
    ASSERT_EQ(countOf(events, "cmd", "1"), 1u);
    const std::vector<test::TraceEvent> turned = eventsOf(events, "page", "4 3");
    ASSERT_EQ(turned.size(), 1u);
    // Only once the sheet is out: seven more steps of a fifth of a second.
    EXPECT_GT(turned[0].at - eventsOf(events, "cmd", "1")[0].at, 1.3);
}

class PrinterAtWork : public ::testing::TestWithParam<DisplayKind> { };

TEST_P(PrinterAtWork, TwentyFourPassesBothWaysThenTheSheetComesOut)
{
    const bool mono = GetParam() == DisplayKind::monochrome80;
    Watch watch;
    const HeadlessResult run = runWatched(printerPage(2, GetParam()), R"(
wait 6
screen
wait 11
screen
attrs 1
)",
        watch);
    ASSERT_EQ(run.status, 0) << run.errors;
    keepGolden(mono ? "at_work_mono" : "at_work", run);

    // 24 passes of 8 places, the first left to right, then the head parked on the right.
    std::vector<int> expected;
    for (int pass = 0; pass < 24; ++pass) {
        for (int step = 0; step < 8; ++step)
            expected.push_back(pass % 2 == 0 ? 1 + 10 * step : 75 - 10 * step);
    }
    expected.push_back(71);
    EXPECT_EQ(watch.headColumns, expected);

    // A click for each place of the head and for each frame of the closing: 192 + 1 + 12.
    const std::vector<test::TraceEvent> events = traceEvents(run.trace);
    EXPECT_EQ(countOf(events, "tone", "37 0.5"), 205u);
    EXPECT_EQ(countOf(events, "tone"), 205u);

    // One feed before the passes and 23 between them: pass p ends on row p, and the opening
    // frame's bottom row on row 1.
    const std::vector<std::string> last = screensOf(run.screens).back();
    EXPECT_EQ(cells(last[13], 8, 19), "THE PRINTER AT WORK"); // pass 14
    EXPECT_EQ(cells(last[10], 46, 26), "The ZEB dot-matrix printer"); // pass 11
    // The sheet: holes on every other row, the words on rows 5, 7 and 9.
    EXPECT_EQ(cells(last[6], 20, 20), "Press PgDn to go on.");
    EXPECT_EQ(cells(last[0], 16, 28), " #                        # ");
    EXPECT_EQ(cells(last[1], 16, 28), std::string(28, ' '));

    // Blinking off on colour, so that bit 7 of the sheet is a bright background; no port at all
    // on monochrome.
    EXPECT_EQ(countOf(events, "port") > 0, !mono);
    EXPECT_EQ(run.trace.find("port 0x3D8 0x09") != std::string::npos, !mono);
    EXPECT_EQ(watch.blinkEnabled, mono);
}

INSTANTIATE_TEST_SUITE_P(Displays, PrinterAtWork,
    ::testing::Values(DisplayKind::colour80, DisplayKind::monochrome80),
    [](const ::testing::TestParamInfo<DisplayKind>& info) {
        return info.param == DisplayKind::monochrome80 ? "monochrome" : "colour";
    });

// A copy of the built course data whose page 9 prints only its first three lines.
std::string dataWithThreeLinesOnPageNine()
{
    const fs::path dir = test::privateTempPath("printer-data");
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(ZEB_BUILD_DATA_DIR)) {
        fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    for (const char* name : {"C3PGTBL.COL", "C3PGTBL.MON"}) {
        std::vector<int16_t> words(1100);
        std::string reason;
        EXPECT_TRUE(readTableFile((dir / name).string(), TableKind::pageTable, words, reason)) << reason;
        const int listPage = 9 + 29;
        for (int slot = 4; slot <= 10; ++slot) words[10 * (listPage - 1) + (slot - 1)] = 0;
        words.resize(44 * 10);
        const std::vector<uint8_t> bytes = encodeTableFile(TableKind::pageTable, words);
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return dir.string();
}

TEST(PrintingPage, ThreeLinesEndOnRows4To8AndTheCopyPrintsFourRowsDoubleSpaced)
{
    Options options = printerPage(9);
    options.dataDirectory = dataWithThreeLinesOnPageNine();
    const std::string printed = test::privateTempPath("copy.txt");
    fs::remove(printed);
    options.printer = "file:" + printed;
    Watch watch;
    const HeadlessResult run = runWatched(options, R"(
wait 12
screen
press Shift+PrtSc
wait 1
screen
)",
        watch);
    ASSERT_EQ(run.status, 0) << run.errors;
    keepGolden("three_lines", run);

    const std::vector<std::string> screen = screensOf(run.screens).front();
    EXPECT_EQ(cells(screen[3], 10, 18), "COPYING THE SCREEN");
    EXPECT_NE(cells(screen[5], 10, 50), std::string(50, ' '));
    EXPECT_NE(cells(screen[7], 10, 50), std::string(50, ' '));
    for (int row = 9; row <= 24; ++row)
        EXPECT_EQ(cells(screen[row - 1], 10, 60), std::string(60, ' ')) << row;

    // Rows 4, 6, 8 and 10, columns 10 to 59, each followed by a line of one blank.
    std::string expected;
    for (int row = 4; row <= 10; row += 2) expected += cells(screen[row - 1], 10, 50) + "\r\n \r\n";
    EXPECT_EQ(test::readFile(printed), expected);
    EXPECT_EQ(watch.awaited,
        (std::vector<AwaitedKey>{AwaitedKey::none, AwaitedKey::printScreen, AwaitedKey::none}));
    const std::vector<test::TraceEvent> events = traceEvents(run.trace);
    EXPECT_EQ(countOf(events, "print"), 8u);
    EXPECT_EQ(countOf(events, "mode", "5"), 1u);
    EXPECT_EQ(countOf(events, "mode", "1"), 2u); // at start-up, and back after the copy
    fs::remove_all(options.dataDirectory);
    fs::remove(printed);
}

TEST(PrintingPage, AKeyWhilePrintingEndsTheGroupFeedsOnAndTurnsThePage)
{
    // The key comes while the head prints page 3's second line, left to right.
    const HeadlessResult run = runHeadlessScript(printerPage(3), R"(
wait 3.15
screen
press PgDn
wait 0.4
screen
wait 14
screen
)");
    ASSERT_EQ(run.status, 0) << run.errors;
    keepGolden("key_while_printing", run);
    const std::vector<std::vector<std::string>> screens = screensOf(run.screens);
    ASSERT_EQ(screens.size(), 3u);
    const std::string full = "Switch the printer off and lift its lid.";
    ASSERT_EQ(cells(screens[0][24], 10, 10), full.substr(0, 10));

    // The line in hand stops at the end of a group of five and climbs: two or three feeds
    // after the key, and one more for page 4's opening frame.
    int row = 0;
    for (int r = 1; r <= 25; ++r) {
        if (cells(screens[1][r - 1], 10, 10) == full.substr(0, 10)) row = r;
    }
    ASSERT_TRUE(row >= 21 && row <= 22) << row;
    std::string printed = cells(screens[1][row - 1], 10, 60);
    printed.erase(printed.find_last_not_of(' ') + 1);
    EXPECT_LT(printed.size(), full.size());
    EXPECT_EQ(printed, full.substr(0, printed.size()));
    EXPECT_EQ(printed.size() % 5, 0u) << printed;

    const std::vector<test::TraceEvent> events = traceEvents(run.trace);
    const std::vector<test::TraceEvent> key = eventsOf(events, "cmd", "1");
    const std::vector<test::TraceEvent> turned = eventsOf(events, "page", "4 4");
    ASSERT_EQ(key.size(), 1u);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_LT(turned[0].at - key[0].at, 0.3);
    // Page 4 prints on the same paper: its heading below what is left of page 3.
    EXPECT_EQ(cells(screens[2][3], 10, 17), "THE CONTROL PANEL");
}

TEST(PrintingPage, AKeyWithTheHeadAtColumn25RightToLeftStopsTheLineToo)
{
    // Page 3's third line runs right to left; the key comes when the head has reached column
    // 25, with the text from column 30 on printed.
    Watch watch;
    bool posted = false;
    watch.onPoll = [&](Machine& m) {
        if (posted || watch.headColumns.empty() || watch.headColumns.back() != 25) return;
        std::string right;
        for (int x = 30; x <= 69; ++x) right += static_cast<char>(cellAt(m, 25, x).character);
        if (right.find("roller") == std::string::npos) return;
        writeSharedByte(m, commandByte, 1); // as the keyboard filter posts PgDn
        posted = true;
    };
    const HeadlessResult run = runWatched(printerPage(3), "wait 8\nscreen\n", watch);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_TRUE(posted);
    EXPECT_NE(run.trace.find("page 4 4"), std::string::npos);
    const std::vector<std::string> screen = screensOf(run.screens).front();
    int found = 0;
    for (const std::string& row : screen) {
        if (row.find("free the roller.") == std::string::npos) continue;
        ++found;
        EXPECT_EQ(cells(row, 10, 20), std::string(20, ' ')) << row; // nothing left of column 30
    }
    EXPECT_EQ(found, 1);
}

// What to do next stands on the line at the head once the page is printed, never on the sheet:
// the next page blanks it before the paper moves, so pressing it while that page prints is
// never asked for.
TEST(PrintingPage, WhatToDoNextStandsAtTheHeadAndNeverClimbsWithTheSheet)
{
    const HeadlessResult run = runHeadlessScript(printerPage(3), R"(
until PgUp takes you back. within 40
screen
press PgDn
wait 4
screen
until PgUp takes you back. within 40
screen
)");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::vector<std::string>> screens = screensOf(run.screens);
    ASSERT_EQ(screens.size(), 3u);
    const auto showsInstruction = [](const std::vector<std::string>& screen) {
        int rows = 0;
        for (const std::string& row : screen) rows += row.find("Press PgDn to go on.") != std::string::npos;
        return rows;
    };
    EXPECT_NE(screens[0][24].find("Press PgDn to go on. PgUp takes you back."), std::string::npos);
    EXPECT_EQ(showsInstruction(screens[0]), 1);
    EXPECT_EQ(showsInstruction(screens[1]), 0) << "page 4 prints with no instruction on its paper";
    EXPECT_EQ(showsInstruction(screens[1]), 0);
    bool sheetClimbs = false;
    for (const std::string& row : screens[1])
        sheetClimbs |= row.find("Push the lever back") != std::string::npos;
    EXPECT_TRUE(sheetClimbs) << "page 3's sheet is still on the paper above";
    EXPECT_EQ(showsInstruction(screens[2]), 1);
    EXPECT_NE(screens[2][24].find("Press PgDn to go on."), std::string::npos);
}

TEST(PrintingPage, WithTheSoundOffTheClicksAreSilentAndThePausesStay)
{
    const std::string script = R"(
until PgUp takes you back. within 40
screen
)";
    const HeadlessResult withSound = runHeadlessScript(printerPage(3), script);
    Options quiet = printerPage(3);
    quiet.soundOn = false;
    const HeadlessResult silent = runHeadlessScript(quiet, script);
    ASSERT_EQ(withSound.status, 0) << withSound.errors;
    ASSERT_EQ(silent.status, 0) << silent.errors;
    EXPECT_GT(countOf(traceEvents(withSound.trace), "tone", "37 0.5"), 100u);
    EXPECT_EQ(countOf(traceEvents(silent.trace), "tone"), 0u);
    const auto finishedAt = [](const HeadlessResult& run) {
        return std::stod(run.screens.substr(std::string("--- screen ").size()));
    };
    // The pauses alone make most of the page: 0.2 s before and after each line, 0.13 s for
    // each step of the empty pass, a tick for each group printed left to right.
    EXPECT_GT(finishedAt(silent), 7.0);
    EXPECT_EQ(screensOf(silent.screens), screensOf(withSound.screens));
}

TEST(PrintingPage, StartingOnALaterPageShowsThePaperThePageBeforeLeft)
{
    const HeadlessResult run = runHeadlessScript(printerPage(5), R"(
wait 0.1
screen
)");
    ASSERT_EQ(run.status, 0) << run.errors;
    keepGolden("start_on_page_5", run);
    // Page 4's lines have climbed one row with the opening feed of page 5.
    const std::vector<std::string> screen = screensOf(run.screens).front();
    EXPECT_EQ(cells(screen[2], 10, 17), "THE CONTROL PANEL");
    // Nothing of the replay is heard: the clicks so far are page 5's first frames.
    EXPECT_LE(countOf(traceEvents(run.trace), "tone"), 3u);
}

// Page 9 printed to its end, then waiting for Shift+PrtSc.
const char* const pageNinePrinted = "until then try again. within 40\nwait 4\n";

TEST(ScreenCopy, APageKeyWhileWaitingPrintsNothingAndRestoresTheMode)
{
    Options options = printerPage(9);
    const std::string printed = test::privateTempPath("never.txt");
    fs::remove(printed);
    options.printer = "file:" + printed;
    Watch watch;
    const HeadlessResult run = runWatched(options, std::string(pageNinePrinted) + R"(
press PgDn
wait 0.5
press Shift+PrtSc
wait 0.5
)",
        watch);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<test::TraceEvent> events = traceEvents(run.trace);
    EXPECT_EQ(countOf(events, "print"), 0u);
    EXPECT_FALSE(fs::exists(printed));
    const std::vector<test::TraceEvent> modes = eventsOf(events, "mode");
    ASSERT_EQ(modes.size(), 4u) << run.trace; // the last: the typing lesson's first page
    EXPECT_EQ(modes[1].arguments, "5");
    EXPECT_EQ(modes[2].arguments, "1");
    EXPECT_NE(run.trace.find("page 5 1"), std::string::npos); // on to the next section
    EXPECT_EQ(watch.awaited.back(), AwaitedKey::none);
}

// Each fault is said in a line of its own below the copied rows; the exercise goes back to
// waiting, and a new request takes the line away until it fails again.
TEST(ScreenCopy, EachPrinterFaultIsSaidAndSendsTheExerciseBackToWaiting)
{
    for (const test::PrinterFault& fault : test::printerFaults) {
        Options options = printerPage(9);
        options.printer = fault.printer;
        const std::string script = std::string(pageNinePrinted) + R"(
press Shift+PrtSc
wait 0.5
screen
press Shift+PrtSc
wait 0.5
press PgDn
wait 0.5
)";
        const HeadlessResult run = fault.printer == std::string("none")
            ? test::runAndKeep("printer_copy_without_printer", options, script)
            : runHeadlessScript(options, script);
        ASSERT_EQ(run.status, 0) << fault.printer << run.errors;
        const std::vector<test::TraceEvent> events = traceEvents(run.trace);
        EXPECT_EQ(countOf(events, "print"), 0u) << fault.printer;
        std::string modes;
        for (const test::TraceEvent& e : eventsOf(events, "mode")) modes += e.arguments;
        // Start-up, then two failed copies, the way out and the typing lesson's first page.
        EXPECT_EQ(modes, "15151511") << fault.printer;
        EXPECT_NE(run.trace.find("page 5 1"), std::string::npos) << fault.printer;
        const std::string line = std::string("The printer did not answer ") + fault.said;
        const size_t at = run.screens.find(line);
        ASSERT_NE(at, std::string::npos) << fault.printer << run.screens;
        // Row 23, never one of the copied rows, in the course's reverse video.
        const size_t rowStart = run.screens.rfind('\n', at) + 1;
        EXPECT_EQ(std::count(run.screens.begin() + static_cast<long>(run.screens.find("--- screen")),
                      run.screens.begin() + static_cast<long>(rowStart), '\n'),
            23);
    }
}

TEST(ScreenCopy, AfterAFailureTheNextRequestPrintsEveryLineFromTheFirst)
{
    Options options = printerPage(9);
    options.printer = "fault:paper";
    const std::string printed = test::privateTempPath("second.txt");
    fs::remove(printed);
    Watch watch;
    // Paper is loaded once the first request has failed.
    int requests = 0;
    watch.onPoll = [&](Machine& m) {
        if (m.awaitedKey == AwaitedKey::printScreen && watch.awaited.size() >= 4 && requests == 0) {
            requests = 1;
            m.printer.kind = PrinterKind::file;
            m.printer.path = printed;
        }
    };
    const HeadlessResult run = runWatched(options, std::string(pageNinePrinted) + R"(
press Shift+PrtSc
wait 0.5
press Shift+PrtSc
wait 0.5
)",
        watch);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string copy = test::readFile(printed);
    EXPECT_EQ(copy.rfind("COPYING THE SCREEN", 0), 0u) << copy;
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), 2 * 8); // seven lines and the row after
    fs::remove(printed);
}

// Each copy is one job, handed over when the copy is done; the lesson goes on at once. A queue
// that refuses the copy is told when its client has ended, not by a printer error of the copy.
TEST(ScreenCopy, ThePrintQueueGetsEachCopyAsOneJobWhenItIsDone)
{
    for (const std::string& body : {std::string(test::keepEachJob),
             std::string(test::keepEachJob) + "; echo 'lp: Error - no such queue' >&2; exit 1"}) {
        SCOPED_TRACE(body);
        const test::FakeQueue queue(body);
        const test::EnvironmentValue path = queue.aloneOnPath();
        Options options = printerPage(9);
        options.printer = "lp";
        Watch watch;
        uint64_t printoutsWhileRunning = 0;
        watch.onPoll = [&](Machine& m) {
            if (watch.awaited.size() >= 3) printoutsWhileRunning = printoutStatus(m).number;
        };
        const HeadlessResult run = runWatched(options, std::string(pageNinePrinted) + R"(
press Shift+PrtSc
wait 0.5
press Shift+PrtSc
wait 0.5
press PgDn
wait 0.5
)",
            watch);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(printoutsWhileRunning, 1u);
        // The client is left at work when the run ends: its file is whole once it has seven lines.
        const auto whole = [&] {
            const std::vector<std::string> jobs = queue.jobs();
            return jobs.size() == 1 && std::count(jobs[0].begin(), jobs[0].end(), '\n') >= 2 * 8;
        };
        ASSERT_TRUE(test::waitFor(whole, std::chrono::seconds(20))) << queue.jobs().size();
        const std::string job = queue.jobs()[0];
        EXPECT_EQ(job.rfind("COPYING THE SCREEN", 0), 0u) << job;
        EXPECT_EQ(std::count(job.begin(), job.end(), '\n'), 2 * 8); // seven lines and the row after
        std::string modes;
        for (const test::TraceEvent& e : eventsOf(traceEvents(run.trace), "mode")) modes += e.arguments;
        EXPECT_EQ(modes.substr(0, 3), "151");
    }
}

// The system's print client with no print server: each copy is handed over and the exercise
// goes on as after a copy; lp's complaint is told at most once (a headless run may end before
// the client does).
TEST(ScreenCopy, TheSystemClientWithoutAPrintServerNeverHoldsTheCourse)
{
    const fs::path client = test::systemClient();
    if (client.empty()) GTEST_SKIP() << "no lp installed (./setup test installs cups-client)";
    const test::SystemQueueWithoutServer queue(client);
    Options options = printerPage(9);
    options.printer = "lp";
    const HeadlessResult run = runHeadlessScript(options, std::string(pageNinePrinted) + R"(
press Shift+PrtSc
wait 0.5
press Shift+PrtSc
wait 0.5
press PgDn
wait 0.5
)");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<test::TraceEvent> events = traceEvents(run.trace);
    std::string modes;
    for (const test::TraceEvent& e : eventsOf(events, "mode")) modes += e.arguments;
    EXPECT_EQ(modes.substr(0, 3), "151");
    EXPECT_NE(run.trace.find("page 5 1"), std::string::npos);
    size_t told = 0;
    for (size_t at = run.errors.find("): lp: "); at != std::string::npos;
         at = run.errors.find("): lp: ", at + 1))
        ++told;
    EXPECT_LE(told, 1u) << run.errors;
}

} // namespace
} // namespace zeb
