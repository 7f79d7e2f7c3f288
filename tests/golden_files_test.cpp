// The golden screens themselves: every screen kept is 25 rows of 80 characters. An editor or a
// tool that strips trailing blanks shortens the rows; this names the file and the row, where
// the run's comparison would only show a diff of blanks.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "read_file.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

// Characters of a UTF-8 line (the dumps write the screen's glyphs as UTF-8).
size_t characters(const std::string& line)
{
    size_t count = 0;
    for (const char byte : line) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

TEST(GoldenFiles, EveryScreenIsTwentyFiveRowsOfEightyCharacters)
{
    int screens = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZEB_TEST_DIR) / "golden")) {
        if (entry.path().extension() != ".screens") continue;
        const std::string name = entry.path().filename().string();
        std::istringstream lines(test::readFile(entry.path().string()));
        int rows = -1; // outside a screen
        int lineNumber = 0;
        int wrongRows = 0, firstWrong = 0;
        for (std::string line; std::getline(lines, line);) {
            ++lineNumber;
            if (line.rfind("--- screen", 0) == 0) {
                EXPECT_EQ(rows, -1) << name << ":" << lineNumber << ": a screen inside a screen";
                rows = 0;
                ++screens;
            } else if (line == "---") {
                EXPECT_EQ(rows, 25) << name << ":" << lineNumber << ": rows of the screen";
                rows = -1;
            } else if (rows >= 0) {
                ++rows;
                if (characters(line) != 80 && wrongRows++ == 0) firstWrong = lineNumber;
            }
        }
        EXPECT_EQ(wrongRows, 0) << name << ":" << firstWrong
                                << ": rows not 80 characters wide (trailing blanks lost?)";
        EXPECT_EQ(rows, -1) << name << ": the last screen has no end";
    }
    EXPECT_GT(screens, 0) << "no golden screens found";
}

} // namespace
} // namespace zeb
