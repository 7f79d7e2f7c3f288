// The screen modules and page drawing on a small fixture set, the fatal stop from missing or
// damaged tables, and errors that no caller catches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/pages.h"
#include "engine/run.h"
#include "fake_host.h"
#include "golden.h"
#include "platform/console.h"
#include "platform/course_files.h"
#include "platform/errors.h"
#include "platform/resident.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A data folder with set 0: units 1..11 of one character each ('a'..'k') on row u, and pages
// 1 (slot 1 empty), 2 (ten units), 3 (a negative slot after unit 1).
struct PagesTest : ::testing::Test {
    Machine m;
    test::FakeHost host;
    Course course{m};
    fs::path data = test::privateTempPath("zeb-pages-test");

    void SetUp() override
    {
        fs::create_directories(data);
        std::vector<int16_t> units;
        TextSet texts;
        for (int u = 1; u <= 11; ++u) {
            units.insert(units.end(), {static_cast<int16_t>(u), 1, 1, 3, 14, 1, 0});
            texts.push_back(std::string(3, static_cast<char>('a' + u - 1)));
        }
        units.insert(units.end(), {2, 5, 2, 3, 15, 0, 0}); // unit 12: two rows, text "ABCDEF"
        texts.push_back("ABCDEF");
        std::vector<int16_t> pages(30, 0);
        for (int j = 0; j < 10; ++j) pages[10 + j] = static_cast<int16_t>(j + 1);
        pages[20] = 1;
        pages[22] = 2;
        for (const char* suffix : {"COL", "MON"}) {
            writeBytes(
                data / (std::string("C0PGTBL.") + suffix), encodeTableFile(TableKind::pageTable, pages));
            writeBytes(
                data / (std::string("C0DUTBL.") + suffix), encodeTableFile(TableKind::unitTable, units));
        }
        std::array<std::optional<TextSet>, courseSets> sets;
        sets[0] = texts;
        writeBytes(data / "SCOREADU.CIM", encodeTextLibrary(sets));
        std::array<uint8_t, 256> identity{};
        for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
        writeBytes(data / "PRTSCNBT.CIM", encodeDrawingModule(identity));

        test::attachFakeHost(m, host);
        installResidentModule(m, false);
        m.dataDirectory = data.string();
        course.engine.keyboardSegment = vectorSegment(m, 9);
        course.engine.keyboardOffset = vectorOffset(m, 9);
        course.engine.loaderSegment = vectorSegment(m, 0x68);
        course.engine.loaderOffset = vectorOffset(m, 0x68);
        loadScreenModules(m, course.modules);
        course.engine.section = 1;
        selectSectionTexts(course);
        loadSectionTables(course);
        // No table file holds a negative slot (the reader refuses one); the engine still ends a
        // page's list at one.
        course.tables.pageTable[21] = -3;
    }
    void TearDown() override { fs::remove_all(data); }
    std::string row(int r) { return test::rowText(m, r).substr(0, 8); }
};

TEST_F(PagesTest, DrawPageStopsAtTheFirstEmptyOrNegativeSlotAndReadsTenAtMost)
{
    course.engine.page = 1;
    drawPage(course);
    EXPECT_EQ(row(1), "        ");
    course.engine.page = 3;
    drawPage(course);
    EXPECT_EQ(row(1), "aaa     ");
    EXPECT_EQ(row(2), "        "); // unit 2 comes after the negative slot
    course.engine.page = 2;
    drawPage(course);
    EXPECT_EQ(row(10), "jjj     ");
    EXPECT_EQ(row(11), "        "); // unit 11 would be an eleventh slot
    EXPECT_EQ(cellAt(m, 10, 1).attribute, 0x1E);
}

TEST_F(PagesTest, DrawingModuleRequests)
{
    showUnit(course, 12);
    EXPECT_EQ(test::rowText(m, 2).substr(4, 3), "ABC");
    EXPECT_EQ(test::rowText(m, 3).substr(4, 3), "DEF");
    drawRequest(course, 2, 5, 2, 2, recolourUnit, 0, 7); // colours only
    EXPECT_EQ(cellAt(m, 2, 5).character, 'A');
    EXPECT_EQ(cellAt(m, 2, 5).attribute, 0x70);
    EXPECT_EQ(cellAt(m, 2, 7).attribute, 0x0F);
    drawRequest(course, 2, 5, 1, 3, scrollUnit, 1, 0); // rows 2..3 up by one, row 3 blank
    EXPECT_EQ(test::rowText(m, 2).substr(4, 3), "DEF");
    EXPECT_EQ(test::rowText(m, 3).substr(4, 3), "   ");
    drawRequest(course, 2, 5, 1, 3, blankUnit, 7, 1);
    EXPECT_EQ(test::rowText(m, 2).substr(4, 3), "   ");
    EXPECT_EQ(cellAt(m, 2, 5).attribute, 0x17);
    locate(m, 7, 9);
    showUnit(course, 1);
    EXPECT_EQ(m.video.cursorRow, 7); // drawing leaves the cursor alone
    EXPECT_EQ(m.video.cursorColumn, 9);
    drawRequest(course, 24, 79, 2, 3, 12, 7, 0); // clipped at the screen's edge
    EXPECT_EQ(test::rowText(m, 24).substr(78), "AB");
    EXPECT_EQ(test::rowText(m, 25).substr(78), "DE");
}

TEST_F(PagesTest, TextModuleServesATextAddressThatReadsByteByByte)
{
    course.tables.unitNumber = 12;
    prepareMessage(course);
    EXPECT_EQ(course.tables.messageLines, (std::vector<std::string>{"ABC", "DEF"}));
    course.modules.words = {1, 5}; // a set that is not there
    callTextModule(m, course.modules);
    EXPECT_NE(course.modules.words.argument, 0);
}

TEST_F(PagesTest, MissingPageTableStopsWithThePreparedMessage)
{
    course.tables.unitNumber = 12;
    prepareMessage(course);
    fs::remove(data / "C0PGTBL.COL");
    host.pollLimit = 20000; // the stop polls for ever: end it
    EXPECT_THROW(loadSectionTables(course), std::runtime_error);
    host.pollLimit = 1000;
    EXPECT_EQ(test::rowText(m, 1).substr(0, 4), "ABC ");
    EXPECT_EQ(test::rowText(m, 2).substr(0, 4), "DEF ");
    EXPECT_EQ(readSharedByte(m, modeByte), 6);
    EXPECT_EQ(host.trace.back(), "fatal");
}

TEST_F(PagesTest, DamagedUnitTableStopsToo)
{
    std::string bytes = test::readFile((data / "C0DUTBL.COL").string());
    bytes[20] ^= 0x40;
    std::ofstream(data / "C0DUTBL.COL", std::ios::binary) << bytes;
    // The host ends the run (F12 Q, the script's end): a non-zero status, and which file was
    // refused and why.
    host.onPoll = [](Machine&, int64_t) { throw RunEnded{0}; };
    try {
        loadSectionTables(course);
        ADD_FAILURE() << "no fatal stop";
    } catch (const FatalStopped& stopped) {
        EXPECT_EQ(stopped.exitStatus, fatalStopStatus);
        EXPECT_EQ(stopped.reason, (data / "C0DUTBL.COL").string() + ": checksum does not match");
    }
    EXPECT_EQ(host.trace.back(), "fatal");
}

TEST(StartUp, MissingScreenModuleIsFileNotFoundAndEndsTheRun)
{
    const fs::path empty = test::privateTempPath("zeb-empty-data");
    fs::create_directories(empty);
    Options options = test::headlessOptions();
    options.dataDirectory = empty.string();
    const HeadlessResult run = runHeadlessScript(options, "wait 1\n");
    EXPECT_EQ(run.status, uncaughtErrorStatus);
    EXPECT_NE(run.errors.find("File not found"), std::string::npos);
    EXPECT_NE(run.trace.find("error 53 File not found"), std::string::npos);
}

TEST(StartUp, MissingTitleTablesGiveABlankFatalStop)
{
    const fs::path data = test::privateTempPath("zeb-no-title");
    fs::create_directories(data);
    for (const char* name : {"SCOREADU.CIM", "PRTSCNBT.CIM"}) {
        fs::copy_file(fs::path(ZEB_BUILD_DATA_DIR) / name, data / name, fs::copy_options::overwrite_existing);
    }
    Options options = test::headlessOptions();
    options.dataDirectory = data.string();
    const HeadlessResult run = runHeadlessScript(options, "wait 2\nscreen\n");
    EXPECT_EQ(run.status, fatalStopStatus);
    EXPECT_NE(run.errors.find("zebprimer: the course stopped: " + (data / "C7PGTBL.COL").string() +
                  ": cannot open: No such file or directory"),
        std::string::npos)
        << run.errors;
    EXPECT_NE(run.trace.find("fatal"), std::string::npos);
    EXPECT_EQ(run.screens.find_first_not_of(" \n", run.screens.find('\n')), run.screens.rfind("---"));
}

TEST(StartUp, MalformedScriptsAndOptions)
{
    EXPECT_EQ(runHeadlessScript(test::headlessOptions(), "wiat 3\n").status, 2);
    EXPECT_EQ(runHeadlessScript(test::headlessOptions(), "press NoSuchKey\n").status, 2);
    EXPECT_EQ(runHeadlessScript(test::headlessOptions(), "expect 26 1 x\n").status, 2);
    const HeadlessResult run =
        runHeadlessScript(test::headlessOptions(), "wait 1\nexpect 1 1 nothing like this\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("script line 2"), std::string::npos);
    Options options;
    std::string error;
    EXPECT_FALSE(parseOptions({"--display", "vga"}, options, error));
    EXPECT_FALSE(parseOptions({"--clock", "1985-13-01 00:00:00"}, options, error));
    EXPECT_FALSE(parseOptions({"--printer", "lp:-oraw"}, options, error));
    EXPECT_TRUE(parseOptions({"--host", "headless", "--script", "x", "--start", "6.18"}, options, error));
    EXPECT_EQ(options.startSection, 6);
    EXPECT_EQ(options.startPage, 18);
}

TEST(Run, AnUncaughtErrorShowsItsTextAndEndsTheRun)
{
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    Course course(m);
    std::string message;
    m.dataDirectory = "/nonexistent";
    installResidentModule(m, false);
    EXPECT_EQ(runCourse(course, message), uncaughtErrorStatus);
    // The screen keeps the error's text; standard error also hears which file.
    EXPECT_EQ(message, "File not found: /nonexistent/PRTSCNBT.CIM: cannot open: No such file or directory");
    EXPECT_EQ(test::rowText(m, 1).substr(0, 15), "File not found ");
}

// Course files of the data folder that are not what they should be: a damaged text library, a
// FIFO in place of a table, and the two tables of a set swapped. Each is named on standard
// error; the screen stays as the course shows it.
TEST(StartUp, ABadDataFileIsNamedOnStandardError)
{
    const fs::path data = test::privateTempPath("zeb-bad-data");
    fs::remove_all(data);
    fs::copy(ZEB_BUILD_DATA_DIR, data);
    Options options = test::headlessOptions();
    options.dataDirectory = data.string();

    std::string library = test::readFile((data / "SCOREADU.CIM").string());
    library[100] ^= 1;
    std::ofstream(data / "SCOREADU.CIM", std::ios::binary | std::ios::trunc) << library;
    HeadlessResult run = runHeadlessScript(options, "wait 1\n");
    EXPECT_EQ(run.status, uncaughtErrorStatus);
    EXPECT_NE(
        run.errors.find("File not found: " + (data / "SCOREADU.CIM").string() + ": checksum does not match"),
        std::string::npos)
        << run.errors;
    fs::copy_file(fs::path(ZEB_BUILD_DATA_DIR) / "SCOREADU.CIM", data / "SCOREADU.CIM",
        fs::copy_options::overwrite_existing);

    // A FIFO is refused at once, never waited on.
    fs::rename(data / "C7DUTBL.COL", data / "saved");
    ASSERT_EQ(mkfifo((data / "C7DUTBL.COL").c_str(), 0600), 0);
    run = runHeadlessScript(options, "wait 1\n");
    EXPECT_EQ(run.status, fatalStopStatus);
    EXPECT_NE(run.errors.find((data / "C7DUTBL.COL").string() + ": is not a regular file"), std::string::npos)
        << run.errors;
    fs::remove(data / "C7DUTBL.COL");
    fs::rename(data / "saved", data / "C7DUTBL.COL");

    // Section 6's tables swapped: the fatal stop, not a blank page.
    fs::rename(data / "C5PGTBL.COL", data / "saved");
    fs::rename(data / "C5DUTBL.COL", data / "C5PGTBL.COL");
    fs::rename(data / "saved", data / "C5DUTBL.COL");
    options.startSection = 6;
    options.startPage = 1;
    run = runHeadlessScript(options, "wait 3\nscreen\n");
    EXPECT_EQ(run.status, fatalStopStatus);
    EXPECT_NE(run.errors.find((data / "C5PGTBL.COL").string() + ": a unit table where a page table belongs"),
        std::string::npos)
        << run.errors;
    EXPECT_NE(run.trace.find("fatal"), std::string::npos);

    // A text library without the section's texts.
    std::vector<std::optional<TextSet>> read;
    std::string reason;
    ASSERT_TRUE(readTextLibrary((data / "SCOREADU.CIM").string(), read, reason)) << reason;
    std::array<std::optional<TextSet>, courseSets> sets;
    std::copy(read.begin(), read.end(), sets.begin());
    sets[5].reset();
    writeBytes(data / "SCOREADU.CIM", encodeTextLibrary(sets));
    run = runHeadlessScript(options, "wait 3\n");
    EXPECT_EQ(run.status, fatalStopStatus);
    EXPECT_NE(run.errors.find((data / "SCOREADU.CIM").string() + ": no texts of set 5"), std::string::npos)
        << run.errors;
    fs::remove_all(data);
}

} // namespace
} // namespace zeb
