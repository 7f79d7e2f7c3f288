// Files read from the data folder and written for the user: only regular files are read, their
// size checked first; new files never go through an existing file or a planted link; the home
// folder comes from the user database when HOME is unset.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "fake_host.h"
#include "golden.h"
#include "platform/errors.h"
#include "platform/host/font.h"
#include "platform/host/png_writer.h"
#include "platform/printer.h"
#include "platform/user_files.h"
#include "system_helpers.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path path = test::privateTempPath("zeb-user-files");
    Scratch()
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { fs::remove_all(path); }
};

TEST(UserFiles, OnlyRegularFilesOfTheirSizeAreRead)
{
    Scratch scratch;
    const fs::path fifo = scratch.path / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(scratch.path / "big") << std::string(100, 'x');
    struct Case {
        std::string path;
        const char* reason; // empty: read
    };
    const Case cases[] = {
        {fifo.string(), "is not a regular file"}, // never waited on for a writer
        {scratch.path.string(), "is a folder"},
        {"/dev/zero", "is not a regular file"},
        {(scratch.path / "missing").string(), "cannot open"},
        {(scratch.path / "big").string(), "larger than the 99 bytes"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        std::string reason;
        EXPECT_FALSE(readRegularFile(c.path, 99, bytes, reason)) << c.path;
        EXPECT_EQ(reason.rfind(c.path + ": ", 0), 0u) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    EXPECT_TRUE(readRegularFile((scratch.path / "big").string(), 100, bytes, reason)) << reason;
    EXPECT_EQ(bytes.size(), 100u);
}

TEST(UserFiles, TheScreenFontIsCheckedBeforeItIsRead)
{
    Font font;
    std::string error;
    EXPECT_FALSE(loadFont("/dev/zero", font, error));
    EXPECT_NE(error.find("/dev/zero: is not a regular file"), std::string::npos) << error;
    Scratch scratch;
    const fs::path big = scratch.path / "ZEBFONT.BIN";
    std::ofstream(big, std::ios::binary) << std::string(256 * glyphRows, '\0');
    fs::resize_file(big, 1u << 30); // a sparse gigabyte: refused by its size, not read
    EXPECT_FALSE(loadFont(big.string(), font, error));
    EXPECT_NE(error.find("larger than the"), std::string::npos) << error;
    fs::resize_file(big, 256 * glyphRows);
    EXPECT_TRUE(loadFont(big.string(), font, error)) << error;
}

TEST(UserFiles, TheHomeFolderComesFromTheUserDatabaseWithoutHome)
{
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    {
        const test::EnvironmentValue home("HOME", "/somewhere/else");
        EXPECT_EQ(homeFolder(), "/somewhere/else");
    }
    const test::EnvironmentValue saved("HOME", "");
    unsetenv("HOME");
    EXPECT_EQ(homeFolder(), entry->pw_dir);
    const test::EnvironmentValue dataHome("XDG_DATA_HOME", "");
    unsetenv("XDG_DATA_HOME");
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    Options options = test::headlessOptions();
    options.printer.clear(); // the default: the printouts' file in the user's data folder
    configureMachine(m, options);
    EXPECT_EQ(m.printer.kind, PrinterKind::file);
    EXPECT_EQ(m.printer.path, std::string(entry->pw_dir) + "/.local/share/zebprimer/printouts.txt");
    EXPECT_EQ(withHomeAsTilde(m.printer.path), "~/.local/share/zebprimer/printouts.txt");
}

// Someone else's link, planted where a printout or a picture of ours is about to be made, is
// never followed: the file it points to stays as it was.
TEST(UserFiles, NewFilesNeverFollowAPlantedLink)
{
    Scratch scratch;
    const fs::path target = scratch.path / "victim";
    std::ofstream(target) << "precious";
    const fs::path printout = scratch.path / "printout.txt";
    fs::create_symlink(target, printout);
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    m.printer.kind = PrinterKind::file;
    m.printer.path = printout.string();
    m.printer.gathered = true;
    EXPECT_THROW(printerLine(m, "x"), ZebError);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_NE(host.notices[0].find("cannot be written"), std::string::npos);

    const fs::path picture = scratch.path / "zebprimer-1.png";
    fs::create_symlink(target, picture);
    Image image;
    image.width = 1;
    image.height = 1;
    image.pixels = {0};
    std::string error;
    EXPECT_FALSE(writePng(image, picture.string(), error, PngTarget::newFile));
    EXPECT_EQ(test::readFile(target.string()), "precious");

    // Without the link, the file is made (the user's alone) and appended to, its printout headed
    // with when it was printed.
    fs::remove(printout);
    printerLine(m, "one");
    printerLine(m, "two");
    const std::string printed = test::readFile(printout.string());
    EXPECT_EQ(printed.rfind("==== Printed ", 0), 0u) << printed;
    EXPECT_EQ(printed.substr(printed.find("====\r\n", 5)), "====\r\n\r\none\r\ntwo\r\n");
    EXPECT_EQ(
        fs::status(printout).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(CourseCompilerTool, AFolderOrAFifoIsAFileError)
{
    Scratch scratch;
    const fs::path fifo = scratch.path / "set0.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path errors = scratch.path / "errors";
    for (const fs::path& source : {scratch.path, fifo}) {
        const std::string command = std::string("'") + ZEB_COURSEC + "' '" + (scratch.path / "out").string() +
            "' '" + source.string() + "' 2>'" + errors.string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << source;
        EXPECT_EQ(
            test::readFile(errors.string()).rfind(source.string() + ":1: cannot read the source: ", 0), 0u)
            << test::readFile(errors.string());
    }
    EXPECT_FALSE(fs::exists(scratch.path / "out"));
}

} // namespace
} // namespace zeb
