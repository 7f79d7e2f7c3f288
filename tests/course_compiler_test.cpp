// Tests of the course compiler: what a source becomes (units, texts in code page 437, pages, the
// table words for both displays), every fault it rejects with its line, and the data files it
// builds as the run-time readers see them, including the ones the build made from course/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/course_files.h"
#include "tools/course_compiler.h"

namespace zeb {
namespace {

const char* const formatExample =
    R"(# A comment runs from '#' at the start of a line (after blanks) to its end.
set 7

# unit NUMBER at ROW,COL size ROWSxCOLS colour FG/BG mono FG/BG   [# what it is for]
unit 1 at 3,10 size 2x60 colour 14/1 mono 15/0   # the course's name
|  Z E B   P R I M E R
|
unit 2 at 6,1 size 1x80 colour 7/1 mono 7/0
|An introduction to the ZEB microcomputer

# page NUMBER = UNIT UNIT ...   (at most ten units, drawn in this order)
page 1 = 1 2
)";

SetSource parseClean(const std::string& text)
{
    SetSource source;
    std::vector<std::string> errors;
    EXPECT_TRUE(parseCourseSource("test.txt", text, source, errors));
    EXPECT_EQ(errors, std::vector<std::string>{});
    return source;
}

std::string padded(const std::string& text, size_t size)
{
    return text + std::string(size - text.size(), ' ');
}

TEST(CourseCompiler, ReadsUnitsPagesAndTexts)
{
    const SetSource source = parseClean(formatExample);
    EXPECT_EQ(source.set, 7);
    ASSERT_EQ(source.units.size(), 2u);
    const UnitSource& title = source.units.at(1);
    EXPECT_EQ(title.line, 5);
    EXPECT_EQ((std::array{title.row, title.column, title.rows, title.columns}), (std::array{3, 10, 2, 60}));
    EXPECT_EQ((std::array{title.colourForeground, title.colourBackground, title.monoForeground,
                  title.monoBackground}),
        (std::array{14, 1, 15, 0}));
    EXPECT_EQ(title.text, padded("  Z E B   P R I M E R", 120))
        << "rows filled with blanks, the empty row too";
    EXPECT_EQ(source.units.at(2).text, padded("An introduction to the ZEB microcomputer", 80));
    ASSERT_EQ(source.pages.size(), 1u);
    EXPECT_EQ(source.pages.at(1).units, (std::vector<int>{1, 2}));

    EXPECT_EQ(pageTableWords(source), (std::vector<int16_t>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(unitTableWords(source, DisplayKind::colour),
        (std::vector<int16_t>{3, 10, 2, 60, 14, 1, 0, 6, 1, 1, 80, 7, 1, 0}));
    EXPECT_EQ(unitTableWords(source, DisplayKind::monochrome),
        (std::vector<int16_t>{3, 10, 2, 60, 15, 0, 0, 6, 1, 1, 80, 7, 0, 0}));
}

TEST(CourseCompiler, MapsTextToCodePage437AndLeavesGapsEmpty)
{
    const SetSource source = parseClean("set 2\n"
                                        "unit 3 at 1,1 size 3x4 colour 7/1 mono 7/0\n"
                                        "|┌──┐\n"
                                        "|│☺♪│\n"
                                        "|└──┘\n"
                                        "unit 1 at 25,80 size 1x1 colour 31/15 mono 0/7\n"
                                        "|█\n"
                                        "page 4 = 3 1 3\n");
    EXPECT_EQ(source.units.at(3).text, "\xDA\xC4\xC4\xBF\xB3\x01\x0D\xB3\xC0\xC4\xC4\xD9");
    EXPECT_EQ(setTexts(source), (TextSet{"\xDB", "", "\xDA\xC4\xC4\xBF\xB3\x01\x0D\xB3\xC0\xC4\xC4\xD9"}));
    // Pages 1 to 3 are not defined: their slots are 0, and so is unit 2's record.
    std::vector<int16_t> pages(40, 0);
    pages[30] = 3, pages[31] = 1, pages[32] = 3;
    EXPECT_EQ(pageTableWords(source), pages);
    const std::vector<int16_t> units = unitTableWords(source, DisplayKind::colour);
    ASSERT_EQ(units.size(), 21u);
    EXPECT_EQ(std::vector<int16_t>(units.begin() + 7, units.begin() + 14), std::vector<int16_t>(7, 0));
}

TEST(CourseCompiler, AcceptsTheLayoutsAuthorsUse)
{
    const std::string unit = "unit 1 at 1,1 size 3x5 colour 7/1 mono 7/0\n";
    struct Case {
        const char* what;
        std::string source;
        std::string text; // of unit 1
    };
    const std::vector<Case> cases = {
        {"blank lines and comments between rows", "set 0\n" + unit + "|ab\n\n  # note\n|cd\n",
            padded("ab   cd", 15)},
        {"indented bars, trailing blanks kept", "set 0\n" + unit + "  |ab  \n\t|  x\n",
            padded("ab     x", 15)},
        {"a hash in a row is text", "set 0\n" + unit + "|#1 #\n", padded("#1 #", 15)},
        {"full width rows", "set 0\n" + unit + "|12345\n|12345\n|12345\n", "123451234512345"},
        {"CRLF line ends", "set 0\r\n" + unit.substr(0, unit.size() - 1) + "\r\n|ab\r\n|c\r\n",
            padded("ab   c", 15)},
        {"a byte-order mark", "\xEF\xBB\xBFset 0\n" + unit + "|ab", padded("ab", 15)},
        {"extra blanks between words",
            "set   0  # the set\nunit  1  at 1,1   size 3x5 colour 7/1 mono 7/0\n|a\n", padded("a", 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SetSource source = parseClean(c.source);
        ASSERT_TRUE(source.units.contains(1));
        EXPECT_EQ(source.units.at(1).text, c.text);
    }
    // A page may list no unit (its handler draws it), or ten.
    const SetSource pages = parseClean("set 0\n" + unit + "page 1 =\npage 2 = 1 1 1 1 1 1 1 1 1 1\n");
    EXPECT_TRUE(pages.pages.at(1).units.empty());
    EXPECT_EQ(pages.pages.at(2).units.size(), 10u);
}

// A source with one fault: the line it is reported on and a part of its message.
struct FaultCase {
    std::string source;
    int line;
    std::string message;
};

void expectOneFaultEach(const std::vector<FaultCase>& cases)
{
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.source);
        SetSource source;
        std::vector<std::string> errors;
        EXPECT_FALSE(parseCourseSource("case.txt", c.source, source, errors));
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        const std::string where = "case.txt:" + std::to_string(c.line) + ": ";
        EXPECT_TRUE(errors[0].starts_with(where)) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
}

TEST(CourseCompiler, RejectsEveryFaultWithItsLine)
{
    const std::string unit1 = "unit 1 at 1,1 size 2x4 colour 7/1 mono 7/0\n";
    const std::vector<FaultCase> cases = {
        // characters and rows
        {"set 7\n" + unit1 + "|5 €\n", 3, "character U+20AC '€' in column 3 is not in code page 437"},
        {"set 7\n" + unit1 + "|a\tb\n", 3, "character U+0009 in column 2 is not in code page 437"},
        {"set 7\n" + unit1 + "|ab\xC3\n", 3, "not valid UTF-8 at column 3"},
        {"set 7\n" + unit1 + "|12345\n", 3, "text row of 5 characters is wider than unit 1's 4 columns"},
        {"set 7\n" + unit1 + "|a\n|b\n|c\n|d\n", 5, "unit 1 has more text rows than its 2"},
        {"set 7\n|hello\n", 2, "text row outside a unit"},
        {"set 7\n" + unit1 + "page 1 = 1\n|late\n", 4, "text row outside a unit"},
        // rectangles
        {"set 7\nunit 1 at 25,1 size 2x4 colour 7/1 mono 7/0\n", 2,
            "rectangle at 25,1 size 2x4 is off the 25x80 screen"},
        {"set 7\nunit 1 at 1,78 size 1x4 colour 7/1 mono 7/0\n", 2, "off the 25x80 screen"},
        {"set 7\nunit 1 at 0,1 size 1x4 colour 7/1 mono 7/0\n", 2, "off the 25x80 screen"},
        {"set 7\nunit 1 at 1,0 size 1x4 colour 7/1 mono 7/0\n", 2, "off the 25x80 screen"},
        {"set 7\nunit 1 at 1,1 size 0x4 colour 7/1 mono 7/0\n", 2, "size 0x4 is empty"},
        {"set 7\nunit 1 at 1,1 size 26x1 colour 7/1 mono 7/0\n", 2, "off the 25x80 screen"},
        // numbers and colours
        {"set 7\nunit 0 at 1,1 size 1x1 colour 7/1 mono 7/0\n", 2, "unit number 0 out of range 1..200"},
        {"set 7\nunit 201 at 1,1 size 1x1 colour 7/1 mono 7/0\n", 2, "unit number 201 out of range 1..200"},
        {"set 7\nunit 1 at 1,1 size 1x1 colour 32/1 mono 7/0\n", 2,
            "unit 1: colour foreground 32 out of range 0..31"},
        {"set 7\nunit 1 at 1,1 size 1x1 colour -1/1 mono 7/0\n", 2,
            "colour foreground -1 out of range 0..31"},
        {"set 7\nunit 1 at 1,1 size 1x1 colour 7/16 mono 7/0\n", 2,
            "colour background 16 out of range 0..15"},
        {"set 7\nunit 1 at 1,1 size 1x1 colour 7/1 mono 7/16\n", 2, "mono background 16 out of range 0..15"},
        {"set 7\nunit 1 at 1,1 size 1x1 colour 7/1 mono 99/0\n", 2, "mono foreground 99 out of range 0..31"},
        {"set 8\n", 1, "set 8 out of range 0..7"},
        {"set 7\n" + unit1 + "page 0 = 1\n", 3, "page number 0 out of range 1..110"},
        {"set 7\n" + unit1 + "page 111 = 1\n", 3, "page number 111 out of range 1..110"},
        {"set 7\n" + unit1 + "page 1 = 1 201\n", 3, "page 1: unit number 201 out of range 1..200"},
        {"set 7\n" + unit1 + "page 1 = 1 0\n", 3, "page 1: unit number 0 out of range 1..200"},
        // pages
        {"set 7\n" + unit1 + "page 1 = 1 1 1 1 1 1 1 1 1 1 1\n", 3, "page 1 lists 11 units, more than ten"},
        {"set 7\n" + unit1 + "page 1 = 1 2\n", 3, "page 1 names unit 2, which is not defined"},
        // duplicates
        {"set 7\n" + unit1 + "|ab\n" + unit1, 4, "unit 1 is already defined at line 2"},
        {"set 7\n" + unit1 + "page 1 = 1\n\npage 1 = 1\n", 5, "page 1 is already defined at line 3"},
        {"set 7\nset 6\n", 2, "second set line (the set is given at line 1)"},
        // malformed lines
        {"set 7\nunit 1 at 1,1 size 1x1 colour 7/1\n", 2, "malformed unit line"},
        {"set 7\nunit 1 at 1;1 size 1x1 colour 7/1 mono 7/0\n", 2, "malformed unit line"},
        {"set 7\nunit 1 at 1,1 size 1by1 colour 7/1 mono 7/0\n", 2, "malformed unit line"},
        {"set 7\nunit one at 1,1 size 1x1 colour 7/1 mono 7/0\n", 2, "malformed unit line"},
        {"set 7\nunit 1 at 1,1 size 1x1 color 7/1 mono 7/0\n", 2, "malformed unit line"},
        {"set 7\nunit 1 at 1,1 size 1x1 colour 7/1 mono 7/0 extra\n", 2, "malformed unit line"},
        {"set 7\nunit 1 at 1,1 size 1x1 colour 7/1 mono 7/0x\n", 2, "malformed unit line"},
        {"set 7\nunit 1 at 1,1 size 1x1 colour 7/1 mono 7/99999999999\n", 2, "malformed unit line"},
        {"set 7\n" + unit1 + "page 1 1\n", 3, "malformed page line"},
        {"set 7\n" + unit1 + "page = 1\n", 3, "malformed page line"},
        {"set 7\n" + unit1 + "page 1 = 1 two\n", 3, "malformed page line: 'two' is not a unit number"},
        {"set 7\nunits 1\n", 2, "malformed line"},
        {"set 7\nhello there\n", 2, "malformed line"},
        {"set\n", 1, "malformed set line"},
        {"set 1 2\n", 1, "malformed set line"},
        // the set line
        {"", 1, "missing 'set N' line"},
        {"# only a comment\n", 1, "missing 'set N' line"},
        {"\n" + unit1, 2, "missing 'set N' line before the first unit or page"},
        {"page 1 =\n", 1, "missing 'set N' line before the first unit or page"},
    };
    expectOneFaultEach(cases);
}

TEST(CourseCompiler, ReportsEveryFaultOnceInLineOrder)
{
    // A unit left out for its fault takes its rows and the pages naming it along silently.
    const std::string text = "set 3\n"
                             "page 1 = 1 2 9\n" // 2: unit 9 is not defined
                             "unit 1 at 24,1 size 3x3 colour 7/1 mono 7/0\n" // 3: off the screen
                             "|a€\n"
                             "|abcdefgh\n"
                             "unit 2 at 1,1 size 1x3 colour 40/1 mono 7/20\n" // 6: two colours
                             "|ok\n"
                             "unit 3 at 1,1 size 1x3 colour 7/1 mono 7/0\n"
                             "|ab€d\n"; // 9: character
    SetSource source;
    std::vector<std::string> errors;
    EXPECT_FALSE(parseCourseSource("set3.txt", text, source, errors));
    ASSERT_EQ(errors.size(), 5u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("set3.txt:2: page 1 names unit 9")) << errors[0];
    EXPECT_TRUE(errors[1].starts_with("set3.txt:3: unit 1: rectangle")) << errors[1];
    EXPECT_TRUE(errors[2].starts_with("set3.txt:6: unit 2: colour foreground 40")) << errors[2];
    EXPECT_TRUE(errors[3].starts_with("set3.txt:6: unit 2: mono background 20")) << errors[3];
    EXPECT_TRUE(errors[4].starts_with("set3.txt:9: character U+20AC")) << errors[4];
}

TEST(CourseCompiler, ReadsScriptsAsTheTextsOfTheUnitAfterTheirNumber)
{
    const SetSource source = parseClean("set 4\n"
                                        "script 3   # the third\n"
                                        "|Type ░ here.\n"
                                        "\n"
                                        "  # a comment between rows\n"
                                        "|\n"
                                        "|  Indented, with a trailing blank \n"
                                        "script 0\n"
                                        "|x\n"
                                        "unit 2 at 1,1 size 1x1 colour 7/1 mono 7/0\n");
    ASSERT_EQ(source.scripts.size(), 2u);
    EXPECT_EQ(source.scripts.at(3).line, 2);
    EXPECT_EQ(source.scripts.at(3).rows,
        (std::vector<std::string>{"Type \xB0 here.", "", "  Indented, with a trailing blank "}));
    EXPECT_EQ(
        scriptBytes(source.scripts.at(3)), "Type \xB0 here.\x01\x01  Indented, with a trailing blank \x02");
    EXPECT_EQ(setTexts(source),
        (TextSet{"x\x02", " ", "", "Type \xB0 here.\x01\x01  Indented, with a trailing blank \x02"}));
    // A row longer than a line is typed on, wrapped by word, as long as it does not end just
    // where a line wraps.
    const std::string longRow = std::string(61, 'a') + " bbbb" + std::string(20, 'c');
    EXPECT_EQ(
        parseClean("set 4\nscript 1\n|" + longRow + "\n|" + std::string(65, 'd') + "\n").scripts.at(1).rows,
        (std::vector<std::string>{longRow, std::string(65, 'd')}));
    // Script 3 is text 3 (unit 4), with the texts between empty.
    const SetSource apart =
        parseClean("set 4\nunit 1 at 1,1 size 1x2 colour 7/1 mono 7/0\n|ab\nscript 3\n|Hi\n");
    EXPECT_EQ(setTexts(apart), (TextSet{"ab", "", "", "Hi\x02"}));
    // The script's unit has no rectangle: its table record is all zero.
    const std::vector<int16_t> units = unitTableWords(apart, DisplayKind::colour);
    EXPECT_EQ(units.size(), 7u) << "the table ends with the highest unit";
}

TEST(CourseCompiler, RejectsEveryFaultOfAScriptWithItsLine)
{
    const std::string longRow(66, 'x');
    const std::string longScript = [] {
        std::string rows;
        for (int i = 0; i < 31; ++i) rows += "|" + std::string(65, 'a') + "\n"; // 31 x 66 bytes
        return rows;
    }();
    const std::vector<FaultCase> cases = {
        {"set 4\nscript 6\n|" + longRow + "\n", 3,
            "script row's last character falls on the typing area's last column"},
        {"set 4\nscript 6\n|" + std::string(65, 'a') + " \n", 3, "falls on the typing area's last column"},
        // A word carried down at column 66 starts the next line: "bbbb" then 62 more.
        {"set 4\nscript 6\n|" + std::string(61, 'a') + " bbbb" + std::string(62, 'c') + "\n", 3,
            "falls on the typing area's last column"},
        {"set 4\nscript 6\n|a ☺\n", 3,
            "character U+263A '☺' in column 3 cannot be typed: its code 1 is a script's new line"},
        {"set 4\nscript 6\n|☻\n", 3,
            "character U+263B '☻' in column 1 cannot be typed: its code 2 is a script's end"},
        {"set 4\nscript 6\n|5 €\n", 3, "character U+20AC '€' in column 3 is not in code page 437"},
        {"set 4\nscript 6\n|a\tb\n", 3, "character U+0009 in column 2 is not in code page 437"},
        {"set 4\nscript 6\n", 2, "script 6 has no text rows"},
        {"set 4\nscript 6\n" + longScript, 2, "script 6 takes 2046 bytes, more than 2000"},
        {"set 4\nscript 6\n|a\nunit 7 at 1,1 size 1x1 colour 7/1 mono 7/0\n", 2,
            "script 6 is served as the text of unit 7, which is defined at line 4"},
        {"set 4\nscript 6\n|a\nscript 6\n|b\n", 4, "script 6 is already defined at line 2"},
        {"set 4\nscript 200\n|a\n", 2, "script number 200 out of range 0..199"},
        {"set 4\nscript -1\n|a\n", 2, "script number -1 out of range 0..199"},
        {"set 4\nscript\n|a\n", 2, "malformed script line: expected 'script N'"},
        {"set 4\nscript 6 7\n|a\n", 2, "malformed script line"},
        {"set 4\nscript six\n|a\n", 2, "malformed script line"},
        {"script 6\n|a\n", 1, "missing 'set N' line before the first unit or page"},
        {"set 4\nscript 6\n|a\npage 1 =\n|b\n", 5, "text row outside a unit"},
    };
    expectOneFaultEach(cases);
}

SetSource parsed(const std::string& fileName, const std::string& text)
{
    SetSource source;
    std::vector<std::string> errors;
    EXPECT_TRUE(parseCourseSource(fileName, text, source, errors)) << testing::PrintToString(errors);
    return source;
}

TEST(CourseCompiler, RejectsASetGivenTwiceOrAFileNamedForAnotherSet)
{
    const std::vector<SetSource> twice = {parsed("a/one.txt", "set 2\n"), parsed("b/two.txt", "\nset 2\n")};
    std::vector<std::string> errors;
    EXPECT_TRUE(buildCourseFiles(twice, errors).empty());
    EXPECT_EQ(errors, (std::vector<std::string>{"b/two.txt:2: set 2 is also given by a/one.txt:1"}));

    errors.clear();
    EXPECT_TRUE(buildCourseFiles({parsed("course/set4.txt", "set 5\n")}, errors).empty());
    EXPECT_EQ(errors,
        (std::vector<std::string>{"course/set4.txt:1: the file is named for set 4 but declares set 5"}));
}

struct ScratchFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zeb_course_compiler_" + std::to_string(::getpid()));
    ScratchFolder() { std::filesystem::create_directories(path); }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

TEST(CourseCompiler, BuildsFilesTheReadersTakeBack)
{
    const std::vector<SetSource> sources = {
        parsed("course/set7.txt", formatExample),
        parsed("course/set0.txt", "set 0\nunit 2 at 5,5 size 1x2 colour 15/4 mono 0/7\n|Hi\npage 2 = 2\n"),
    };
    std::vector<std::string> errors;
    const std::vector<OutputFile> files = buildCourseFiles(sources, errors);
    ASSERT_EQ(errors, std::vector<std::string>{});
    std::vector<std::string> names;
    ScratchFolder folder;
    for (const OutputFile& file : files) {
        names.push_back(file.name);
        std::ofstream(folder.path / file.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()),
                static_cast<std::streamsize>(file.bytes.size()));
    }
    EXPECT_EQ(names,
        (std::vector<std::string>{"C0PGTBL.COL", "C0PGTBL.MON", "C0DUTBL.COL", "C0DUTBL.MON", "C7PGTBL.COL",
            "C7PGTBL.MON", "C7DUTBL.COL", "C7DUTBL.MON", "SCOREADU.CIM", "PRTSCNBT.CIM"}));
    const auto path = [&](const char* name) { return (folder.path / name).string(); };
    std::string reason;

    std::vector<int16_t> pages(1100), units(1400);
    ASSERT_TRUE(readTableFile(path("C0PGTBL.MON"), TableKind::pageTable, pages, reason)) << reason;
    EXPECT_EQ(std::vector<int16_t>(pages.begin(), pages.begin() + 21),
        (std::vector<int16_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(readTableFile(path("C0DUTBL.COL"), TableKind::unitTable, units, reason)) << reason;
    EXPECT_EQ(std::vector<int16_t>(units.begin(), units.begin() + 15),
        (std::vector<int16_t>{0, 0, 0, 0, 0, 0, 0, 5, 5, 1, 2, 15, 4, 0, 0}));
    ASSERT_TRUE(readTableFile(path("C0DUTBL.MON"), TableKind::unitTable, units, reason)) << reason;
    EXPECT_EQ(units[11], 0);
    EXPECT_EQ(units[12], 7);

    std::vector<std::optional<TextSet>> sets;
    ASSERT_TRUE(readTextLibrary(path("SCOREADU.CIM"), sets, reason)) << reason;
    for (int set : {1, 2, 3, 4, 5, 6}) EXPECT_FALSE(sets[set].has_value()) << "set " << set;
    EXPECT_EQ(sets[0], (TextSet{"", "Hi"}));
    EXPECT_EQ(sets[7], setTexts(sources[0]));

    std::array<uint8_t, 256> map{};
    ASSERT_TRUE(readDrawingModule(path("PRTSCNBT.CIM"), map, reason)) << reason;
    for (int code = 0; code < 256; ++code) EXPECT_EQ(map[code], code);

    // With no source at all there are still both module images, with no set present.
    const std::vector<OutputFile> bare = buildCourseFiles({}, errors);
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0].name, "SCOREADU.CIM");
    EXPECT_EQ(bare[1].name, "PRTSCNBT.CIM");
}

TEST(CourseCompiler, CourseDataOfTheBuildReadsBack)
{
    // What the build compiled from course/: every set present in the library has its four
    // tables, and the tables fit the rooms of the page and unit tables.
    const std::string data = ZEB_BUILD_DATA_DIR;
    std::string reason;
    std::vector<std::optional<TextSet>> sets;
    ASSERT_TRUE(readTextLibrary(data + "/SCOREADU.CIM", sets, reason)) << reason;
    std::array<uint8_t, 256> map{};
    ASSERT_TRUE(readDrawingModule(data + "/PRTSCNBT.CIM", map, reason)) << reason;
    for (int set = 0; set < courseSets; ++set) {
        if (!sets[set]) continue;
        const std::string n = std::to_string(set);
        for (const char* display : {"COL", "MON"}) {
            std::vector<int16_t> pages(maxPages * pageWords), units(maxUnits * unitWords);
            EXPECT_TRUE(
                readTableFile(data + "/C" + n + "PGTBL." + display, TableKind::pageTable, pages, reason))
                << reason;
            EXPECT_TRUE(
                readTableFile(data + "/C" + n + "DUTBL." + display, TableKind::unitTable, units, reason))
                << reason;
        }
    }
}

} // namespace
} // namespace zeb

namespace zeb {
namespace {

TEST(CourseCompiler, RowsFilesGiveAUnitTheRowsThatSeveralSetsShare)
{
    const RowsFileReader reader = [](const std::string& name) -> std::optional<std::string> {
        if (name == "picture.rows") return std::string("# a shared picture\n|┌┐\n\n|└┘\r\n");
        if (name == "wide.rows") return std::string("|abc\nnot a row\n");
        return std::nullopt;
    };
    const std::string good = "set 1\nunit 2 at 1,1 size 3x2 colour 7/0 mono 7/0\n|ab\nrows picture.rows\n";
    SetSource source;
    std::vector<std::string> errors;
    ASSERT_TRUE(parseCourseSource("set1.txt", good, source, errors, reader))
        << testing::PrintToString(errors);
    EXPECT_EQ(source.units.at(2).text, "ab\xDA\xBF\xC0\xD9");

    const std::string bad = "set 1\n"
                            "unit 2 at 1,1 size 1x2 colour 7/0 mono 7/0\n"
                            "rows wide.rows\n"
                            "rows missing.rows\n"
                            "rows ../set0.txt\n"
                            "rows picture.rows\n";
    errors.clear();
    EXPECT_FALSE(parseCourseSource("set1.txt", bad, source, errors, reader));
    ASSERT_EQ(errors.size(), 5u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("set1.txt:3: wide.rows:1: text row of 3 characters")) << errors[0];
    EXPECT_EQ(errors[1], "set1.txt:3: wide.rows:2: expected a '|' text row or a '#' comment");
    EXPECT_EQ(errors[2], "set1.txt:4: rows file 'missing.rows' cannot be read");
    EXPECT_TRUE(errors[3].starts_with("set1.txt:5: rows file '../set0.txt': a plain file name")) << errors[3];
    EXPECT_TRUE(errors[4].starts_with("set1.txt:6: picture.rows:2: unit 2 has more text rows")) << errors[4];
}

} // namespace
} // namespace zeb
