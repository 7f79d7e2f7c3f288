// The simulated diskettes: file specifications turned into patterns, and which files of the
// first contents each DIR parameter selects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lessons/dos/diskettes.h"

namespace zeb {
namespace {

TEST(DosDiskettes, ParseFileSpecGivesDriveAndPattern)
{
    // clang-format off
    const struct {
        const char* word;
        const char* drive;
        const char* pattern;
    } cases[] = {
        {"", "A", ""},
        {"A:", "A", ""},
        {"B:", "B", ""},
        {":", "", ""},
        {"AB:X", "AB", "X           "},
        {"FRIENDS", "A", "FRIENDS     "},
        {"FRIENDS.", "A", "FRIENDS     "},          // a dot with nothing after it
        {"UFOS.1", "A", "UFOS     1  "},
        {"B:UFOS.*", "B", "UFOS     ???"},
        {"*", "A", "????????    "},
        {"*.*", "A", "????????????"},
        {"F*S", "A", "F?S?????    "},            // characters after a '*' keep their places
        {"F**", "A", "F?*?????    "},            // only the first '*' is replaced
        {"????????.???", "A", "???????? ???"},
        {"?????.?", "A", "?????    ?  "},
        {"LONGERNAME.TEXT", "A", "LONGERNA TEX"},   // cut to 8 and 3
        {"ABCDEFGHI", "A", "ABCDEFGH    "},
        {"*.X", "A", "?????????X  "},
        {"X.*", "A", "X        ???"},
        {"A:FRIEND2", "A", "FRIEND2     "},
        {".X", "A", "         X  "},
        {"A.B.C", "A", "A        B.C"},           // the first dot counts
    };
    // clang-format on
    for (const auto& c : cases) {
        const FileSpec spec = parseFileSpec(c.word);
        EXPECT_EQ(spec.drive, c.drive) << c.word;
        EXPECT_EQ(spec.pattern, c.pattern) << c.word;
    }
}

// The names of drive A's first files that a DIR parameter lists.
std::vector<std::string> listed(const char* word)
{
    Diskettes d;
    resetDiskettes(d);
    FileSpec spec = parseFileSpec(word);
    if (spec.pattern.empty()) spec.pattern = std::string(patternLength, '?');
    std::vector<std::string> names;
    for (int from = 1;;) {
        const FoundEntry found = findEntry(d, spec.drive, spec.pattern, from);
        if (!found.found) break;
        names.push_back(found.entry.substr(0, patternLength));
        from = found.position + slotLength;
    }
    return names;
}

TEST(DosDiskettes, PatternsSelectTheFilesDirLists)
{
    const std::string friends = "FRIENDS     ", ufos1 = "UFOS     1  ", ufos2 = "UFOS     2  ";
    // clang-format off
    const struct {
        const char* word;
        std::vector<std::string> names;
    } cases[] = {
        {"", {friends, ufos1, ufos2}},
        {"A:", {friends, ufos1, ufos2}},
        {"*.*", {friends, ufos1, ufos2}},
        {"????????.???", {friends, ufos1, ufos2}},  // '?' also matches a blank
        {"UFOS", {}},                               // no extension: only files without one
        {"UFOS.*", {ufos1, ufos2}},
        {"*", {friends}},
        {"?????.?", {ufos1, ufos2}},
        {"F*", {friends}},
        {"*.1", {ufos1}},
        {"FRIENDS.", {friends}},
        {"FRIENDSHIP", {}},                         // cut to FRIENDSH
        {"F**", {}},
        {"B:", {}},                                 // drive B starts empty
        // The wildcards page's examples (DIR *.1, F* and *.* above), as it says they list.
        {"UFOS.?", {ufos1, ufos2}},
        {"????.?", {ufos1, ufos2}},                 // FRIENDS has more than 4 letters
        {"F*S", {}},                                // * comes last: the S is no help
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(listed(c.word), c.names) << c.word;
}

TEST(DosDiskettes, FirstContentsSlotsAndIcons)
{
    Diskettes d;
    d.freeBytesA = 1;
    resetDiskettes(d);
    EXPECT_EQ(d.freeBytesA, 4412);
    EXPECT_EQ(d.freeBytesB, 10240);
    EXPECT_EQ(d.directoryB, std::string(160, ' '));
    EXPECT_EQ(slotAt(d.directoryA, 33), "UFOS     1  1974 12-25-79 12:00a");
    EXPECT_EQ(findFreeSlot(d, "A"), 97);
    EXPECT_EQ(findFreeSlot(d, "B"), 1);
    EXPECT_EQ(findEntry(d, "A", "????????????", 65).position, 65); // searches from a slot on
    EXPECT_EQ(findEntry(d, "A", "UFOS     2  ", 1).position, 65);
    EXPECT_FALSE(findEntry(d, "A", "????????????", 130).found);
    EXPECT_EQ(fileIcon(slotAt(d.directoryA, 1)), "\x02\x01\x02\x01\x02\x01");
    EXPECT_EQ(fileIcon(slotAt(d.directoryA, 33)), "\xEA\xEF\xEA\xEF\xEA\xEF");
    d.directoryA.replace(0, 32, std::string(32, ' '));
    EXPECT_EQ(findFreeSlot(d, "A"), 1);
    EXPECT_FALSE(matchesPattern("", "FRIENDS     "));
}

} // namespace
} // namespace zeb
