// The DOS practice's command words: the exact table look-up and the cutting of words out of a
// command line, as tables of cases.
#include <gtest/gtest.h>

#include <vector>

#include "lessons/dos/dos_commands.h"

namespace zeb {
namespace {

TEST(DosCommands, LookUpMatchesWholeWordsOnly)
{
    // clang-format off
    const struct {
        const char* word;
        int number;
    } cases[] = {
        {"", 0},          {"DIR", 1},     {"FORMAT", 2},    {"COPY", 3},   {"DISKCOPY", 4},
        {"DATE", 5},      {"TIME", 6},    {"RENAME", 7},    {"CLS", 8},    {"DISKCOMP", 15},
        {"GRAPHICS", 16}, {"VERIFY", 23}, {"DI", 24},       {"DIRX", 24},  {"DIR/W", 24},
        {"A:", 24},       {"dir", 24},    {"DISKCOPYX", 24}, {"VER", 22},  {" ", 24},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(lookUpDosCommand(c.word), c.number) << '"' << c.word << '"';
}

TEST(DosCommands, NextDosWordCutsBlankSeparatedWordsInUpperCase)
{
    // clang-format off
    const struct {
        const char* line;
        std::vector<std::string> words;     // successive calls from position 0
    } cases[] = {
        {"dir b:", {"DIR", "B:", ""}},
        {"   Copy  *.*   a:*.x", {"COPY", "*.*", "A:*.X", ""}},
        {"DIR ", {"DIR", ""}},                       // a trailing blank gives an empty word
        {"DIR   ", {"DIR", ""}},
        {"DIR/W,X", {"DIR/W,X", ""}},                // only blanks separate words
        {"x", {"X", ""}},
        {"", {""}},
        {"   ", {""}},
        {"a\xE9z", {"A\xE9Z"}},                      // only a to z change
    };
    // clang-format on
    for (const auto& c : cases) {
        int position = 0;
        for (const std::string& expected : c.words) {
            EXPECT_EQ(nextDosWord(c.line, position), expected) << '"' << c.line << '"';
        }
    }
}

TEST(DosCommands, UpperCaseWordChangesSmallLettersOnly)
{
    EXPECT_EQ(upperCaseWord("a:friends.1 {z}`"), "A:FRIENDS.1 {Z}`");
}

} // namespace
} // namespace zeb
