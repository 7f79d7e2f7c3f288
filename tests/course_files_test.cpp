// Tests of the code page 437 mapping, the UTF-8 coding beside it, and the course's data files:
// each file kind round-trips through its encoder and reader, and the readers refuse every
// truncated, extended, bit-flipped, oversized or inconsistent file without touching memory they
// should not (run under the sanitizer build to see the latter).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/course_files.h"
#include "platform/cp437.h"

namespace zeb {
namespace {

// A folder of its own for each test, removed at the end.
struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(const std::string& label = "")
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
            ("zeb_course_files_" + std::to_string(::getpid()) + "_" + test->name() + label);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

std::string writeFile(const ScratchFolder& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = (folder.path / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A reader under test: true when it accepts the file at the path.
using Reader = std::function<bool(const std::string& path, std::string& reason)>;

// Every prefix, one or two bytes more, and every single bit flipped: all refused with a reason.
void expectEveryDamageRefused(const std::vector<uint8_t>& good, const Reader& read)
{
    ScratchFolder folder("_damaged");
    std::string reason;
    ASSERT_TRUE(read(writeFile(folder, "good", good), reason)) << reason;
    const auto expectRefused = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
        std::string why;
        EXPECT_FALSE(read(writeFile(folder, "damaged", bytes), why)) << what;
        EXPECT_FALSE(why.empty()) << what;
    };
    for (size_t size = 0; size < good.size(); ++size)
        expectRefused({good.begin(), good.begin() + size}, "cut to " + std::to_string(size) + " bytes");
    for (size_t extra = 1; extra <= 2; ++extra) {
        std::vector<uint8_t> longer = good;
        longer.resize(good.size() + extra, 0);
        expectRefused(longer, std::to_string(extra) + " bytes more");
    }
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::vector<uint8_t> flipped = good;
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        expectRefused(flipped, "bit " + std::to_string(bit % 8) + " of byte " + std::to_string(bit / 8));
    }
    expectRefused({}, "empty");
    EXPECT_FALSE(read((folder.path / "missing").string(), reason));
    EXPECT_FALSE(read(folder.path.string(), reason)) << "a folder";
}

// ---- code page 437 and UTF-8 ----

TEST(Cp437, ShowsTheGlyphOfEveryCode)
{
    // Written out as the screen shows them: 0 blank, 1..31 and 127 as symbols, 255 no-break space.
    const std::string expected =
        " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
        " !\"#$%&'()*+,-./"
        "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂"
        "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
    std::string everyCode;
    for (int code = 0; code < 256; ++code) everyCode += static_cast<char>(code);
    EXPECT_EQ(cp437ToUtf8(everyCode), expected);
}

TEST(Cp437, EveryGlyphMapsBackToItsCode)
{
    for (int code = 1; code < 256; ++code) {
        const auto back = unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_EQ(unicodeToCp437(U' '), uint8_t{32}) << "a space is 32, never the blank code 0";
}

TEST(Cp437, HasNoCodeForControlsOrOtherCharacters)
{
    for (char32_t character :
        {U'\0', U'\t', U'\n', U'\r', char32_t{0x1B}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x9F}, U'€',
            U'β', U'—', U'’', char32_t{0x1F600}, char32_t{0xFFFD}, char32_t{0x110000}}) {
        EXPECT_FALSE(unicodeToCp437(character).has_value()) << static_cast<uint32_t>(character);
    }
}

TEST(Utf8, DecodesWellFormedTextAndStopsAtTheFirstFault)
{
    struct Case {
        std::string text;
        bool ok;
        std::u32string decoded; // all of it, or what comes before the fault
    };
    const std::vector<Case> cases = {
        {"", true, U""},
        {"A\xC3\xA9\xE2\x94\x80\xF0\x9F\x98\x80", true, U"Aé─\U0001F600"},
        {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true,
            U"\x7F\x80\u07FF\u0800\uFFFF\U0010FFFF"},
        {"ab\x80", false, U"ab"}, // a stray continuation byte
        {"a\xC3", false, U"a"}, // cut short
        {"a\xE2\x94", false, U"a"},
        {"a\xE2\x94z", false, U"a"}, // a continuation missing
        {"\xC0\xAF", false, U""}, // overlong
        {"\xE0\x80\xAF", false, U""},
        {"\xF0\x80\x80\xAF", false, U""},
        {"\xED\xA0\x80", false, U""}, // a surrogate
        {"\xF4\x90\x80\x80", false, U""}, // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false, U""},
        {"\xFF", false, U""},
    };
    for (const Case& c : cases) {
        std::u32string out = U"left over";
        EXPECT_EQ(decodeUtf8(c.text, out), c.ok) << testing::PrintToString(c.text);
        EXPECT_EQ(out, c.decoded) << testing::PrintToString(c.text);
    }
}

TEST(Utf8, WritesWhatItDecodesAndReplacesWhatItCannotCarry)
{
    for (char32_t character : {char32_t{0}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800},
             char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
        std::string text;
        appendUtf8(text, character);
        std::u32string back;
        EXPECT_TRUE(decodeUtf8(text, back));
        EXPECT_EQ(back, std::u32string(1, character)) << static_cast<uint32_t>(character);
    }
    for (char32_t character : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string text;
        appendUtf8(text, character);
        EXPECT_EQ(text, "\uFFFD");
    }
}

// ---- data files ----

TEST(CourseFiles, Crc32IsTheZlibOne)
{
    const std::string check = "123456789";
    EXPECT_EQ(crc32({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    EXPECT_EQ(crc32({}), 0u);
}

TEST(TableFile, RoundTripsAndZeroesTheRestOfTheRoom)
{
    ScratchFolder folder;
    const std::vector<int16_t> words = {1, 200, 7, 0, 0, 0, 0, 0, 0, 0, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    const std::string path = writeFile(folder, "C0PGTBL.COL", encodeTableFile(TableKind::pageTable, words));
    std::vector<int16_t> room(1100, 99);
    std::string reason;
    ASSERT_TRUE(readTableFile(path, TableKind::pageTable, room, reason)) << reason;
    EXPECT_TRUE(std::equal(words.begin(), words.end(), room.begin()));
    EXPECT_TRUE(std::all_of(room.begin() + 20, room.end(), [](int16_t w) { return w == 0; }));

    // An empty table and a table that fills its room exactly are both whole.
    room.assign(14, 99);
    ASSERT_TRUE(readTableFile(writeFile(folder, "empty", encodeTableFile(TableKind::unitTable, {})),
        TableKind::unitTable, room, reason));
    EXPECT_EQ(room, std::vector<int16_t>(14, 0));
    const std::vector<int16_t> full = {1, 1, 25, 80, 31, 15, 0, 25, 80, 1, 1, 0, 0, 0};
    ASSERT_TRUE(readTableFile(writeFile(folder, "full", encodeTableFile(TableKind::unitTable, full)),
        TableKind::unitTable, room, reason))
        << reason;
    EXPECT_EQ(room, full);
}

TEST(TableFile, RefusesEveryDamagedFileAndLeavesTheRoomZero)
{
    std::vector<int16_t> words(20);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<int16_t>(i * 10 + 1);
    std::vector<int16_t> room(30);
    expectEveryDamageRefused(
        encodeTableFile(TableKind::pageTable, words), [&](const std::string& path, std::string& reason) {
            room.assign(room.size(), 99);
            const bool ok = readTableFile(path, TableKind::pageTable, room, reason);
            if (!ok) {
                EXPECT_EQ(room, std::vector<int16_t>(30, 0)) << reason;
            }
            return ok;
        });
}

TEST(TableFile, RefusesWrongHeadersAndMoreWordsThanTheRoom)
{
    ScratchFolder folder;
    const auto header = [](std::string magic, uint16_t version, uint16_t kind,
                            const std::vector<int16_t>& words) {
        std::vector<uint8_t> file = encodeTableFile(TableKind::pageTable, words);
        std::copy(magic.begin(), magic.end(), file.begin());
        file[4] = static_cast<uint8_t>(version), file[5] = static_cast<uint8_t>(version >> 8);
        file[6] = static_cast<uint8_t>(kind), file[7] = static_cast<uint8_t>(kind >> 8);
        return file; // the checksum covers only the words, so it still holds
    };
    const std::vector<int16_t> tenWords(10, 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        size_t room;
    };
    const std::vector<Case> cases = {
        {"other magic", header("ZEBS", 1, 1, tenWords), 100},
        {"version 2", header("ZEBT", 2, 1, tenWords), 100},
        {"kind 0", header("ZEBT", 1, 0, tenWords), 100},
        {"kind 3", header("ZEBT", 1, 3, tenWords), 100},
        {"pages of 10 words, not 7", header("ZEBT", 1, 1, std::vector<int16_t>(7, 1)), 100},
        {"units of 7 words, not 10", header("ZEBT", 1, 2, tenWords), 100},
        {"more words than the room", header("ZEBT", 1, 1, std::vector<int16_t>(20, 1)), 19},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> room(c.room);
        std::string reason;
        const TableKind kind = c.file[6] == 2 ? TableKind::unitTable : TableKind::pageTable;
        EXPECT_FALSE(readTableFile(writeFile(folder, "table", c.file), kind, room, reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
    const std::vector<int16_t> unit = {1, 1, 1, 1, 1, 1, 0};
    std::vector<int16_t> room(19);
    std::string reason;
    EXPECT_TRUE(readTableFile(
        writeFile(folder, "table", header("ZEBT", 1, 2, unit)), TableKind::unitTable, room, reason))
        << "the same helper makes a good file: " << reason;
}

// A table of the other kind, and values the course compiler never writes, are refused whole.
TEST(TableFile, RefusesTheOtherKindAndValuesNoSourceCanGive)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        TableKind kind; // of the file; the reader asks for this kind unless swapped
        std::vector<int16_t> words;
        bool swapped = false;
    };
    const std::vector<Case> cases = {
        {"a unit table asked for as a page table", TableKind::unitTable, {1, 1, 1, 1, 7, 0, 0}, true},
        {"a page table asked for as a unit table", TableKind::pageTable, std::vector<int16_t>(70, 0), true},
        {"unit 201 on a page", TableKind::pageTable, {201, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a negative unit on a page", TableKind::pageTable, {1, -1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"row 32767", TableKind::unitTable, {32767, 1, 1, 1, 7, 0, 0}},
        {"row 0", TableKind::unitTable, {0, 1, 1, 1, 7, 0, 0}},
        {"32767 columns wide", TableKind::unitTable, {1, 1, 1, 32767, 7, 0, 0}},
        {"one column past the edge", TableKind::unitTable, {1, 2, 1, 80, 7, 0, 0}},
        {"one row below the screen", TableKind::unitTable, {2, 1, 25, 1, 7, 0, 0}},
        {"no rows", TableKind::unitTable, {1, 1, 0, 1, 7, 0, 0}},
        {"foreground 32", TableKind::unitTable, {1, 1, 1, 1, 32, 0, 0}},
        {"background 16", TableKind::unitTable, {1, 1, 1, 1, 7, 16, 0}},
        {"a negative colour", TableKind::unitTable, {1, 1, 1, 1, -1, 0, 0}},
        {"a last word not 0", TableKind::unitTable, {1, 1, 1, 1, 7, 0, 5}},
    };
    for (const Case& c : cases) {
        const TableKind asked = !c.swapped   ? c.kind
            : c.kind == TableKind::pageTable ? TableKind::unitTable
                                             : TableKind::pageTable;
        std::vector<int16_t> room(1400, 99);
        std::string reason;
        EXPECT_FALSE(
            readTableFile(writeFile(folder, "table", encodeTableFile(c.kind, c.words)), asked, room, reason))
            << c.what;
        EXPECT_NE(reason.find("table"), std::string::npos) << c.what << ": " << reason; // names the file
        EXPECT_EQ(room, std::vector<int16_t>(1400, 0)) << c.what;
    }
}

std::array<std::optional<TextSet>, courseSets> sampleLibrary()
{
    std::string everyByte;
    for (int code = 0; code < 256; ++code) everyByte += static_cast<char>(code);
    std::array<std::optional<TextSet>, courseSets> sets{};
    sets[0] = TextSet{"AB", "", everyByte};
    sets[3] = TextSet{}; // present, with no texts
    sets[7] = TextSet{"", "", std::string(2000, '\xDB')};
    return sets;
}

TEST(TextLibrary, RoundTripsPresentAndAbsentSets)
{
    ScratchFolder folder;
    const auto sets = sampleLibrary();
    std::vector<std::optional<TextSet>> read;
    std::string reason;
    ASSERT_TRUE(readTextLibrary(writeFile(folder, "SCOREADU.CIM", encodeTextLibrary(sets)), read, reason))
        << reason;
    ASSERT_EQ(read.size(), 8u);
    for (int set = 0; set < courseSets; ++set) EXPECT_EQ(read[set], sets[set]) << "set " << set;

    ASSERT_TRUE(readTextLibrary(writeFile(folder, "none", encodeTextLibrary({})), read, reason)) << reason;
    EXPECT_EQ(read, std::vector<std::optional<TextSet>>(8));
}

TEST(TextLibrary, RefusesEveryDamagedFile)
{
    // A small library keeps the number of flipped bits down.
    std::array<std::optional<TextSet>, courseSets> sets{};
    sets[1] = TextSet{"Hi", "", "\xC4\xC4"};
    sets[6] = TextSet{"x"};
    std::vector<std::optional<TextSet>> read;
    expectEveryDamageRefused(encodeTextLibrary(sets), [&](const std::string& path, std::string& reason) {
        const bool ok = readTextLibrary(path, read, reason);
        if (!ok) {
            EXPECT_EQ(read, std::vector<std::optional<TextSet>>(8)) << reason;
        }
        return ok;
    });
}

void putU32(std::vector<uint8_t>& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const std::vector<uint8_t>& file, size_t at)
{
    return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) |
        (static_cast<uint32_t>(file[at + 3]) << 24);
}

TEST(TextLibrary, RefusesInconsistentLayoutsEvenWithAGoodChecksum)
{
    ScratchFolder folder;
    const std::vector<uint8_t> good = encodeTextLibrary(sampleLibrary());
    const size_t set0 = 12, set1 = 24, set3 = 48; // directory entries
    const size_t block0 = getU32(good, set0 + 4); // set 0: texts "AB", "", every byte
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const std::vector<Case> cases = {
        {"7 sets", [](auto& f) { f[6] = 7; }},
        {"present flag 2", [&](auto& f) { putU32(f, set0, 2); }},
        {"absent set with a block", [&](auto& f) { putU32(f, set1 + 4, 108); }},
        {"block inside the directory", [&](auto& f) { putU32(f, set0 + 4, 12); }},
        {"block past the end", [&](auto& f) { putU32(f, set3 + 4, static_cast<uint32_t>(f.size())); }},
        {"block size past the end", [&](auto& f) { putU32(f, set0 + 8, 0xFFFFFFFFu); }},
        {"block offset that wraps", [&](auto& f) { putU32(f, set0 + 4, 0xFFFFFFF0u); }},
        {"block too short for its count", [&](auto& f) { putU32(f, set3 + 8, 3); }},
        {"201 texts", [&](auto& f) { putU32(f, block0, 201); }},
        {"more texts than the block holds", [&](auto& f) { putU32(f, block0, 100); }},
        {"text past its block", [&](auto& f) { putU32(f, block0 + 4, 0xFFFFFFFEu); }},
        {"text over the entries", [&](auto& f) { putU32(f, block0 + 4, 0); }},
        {"text longer than a screen", [&](auto& f) { putU32(f, block0 + 8, 2001); }},
        {"bytes after the last block", [](auto& f) { f.push_back(0); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        c.damage(file);
        putU32(file, 8, crc32(std::span<const uint8_t>(file).subspan(12)));
        std::vector<std::optional<TextSet>> read;
        std::string reason;
        EXPECT_FALSE(readTextLibrary(writeFile(folder, "lib", file), read, reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
}

TEST(TextLibrary, RefusesAFileLargerThanAnyLibraryWithoutReadingIt)
{
    ScratchFolder folder;
    std::vector<uint8_t> huge = encodeTextLibrary({});
    huge.resize(4u << 20, 0);
    std::vector<std::optional<TextSet>> read;
    std::string reason;
    EXPECT_FALSE(readTextLibrary(writeFile(folder, "huge", huge), read, reason));
    EXPECT_NE(reason.find("larger"), std::string::npos) << reason;
}

TEST(DrawingModule, RoundTripsAndRefusesEveryDamagedFile)
{
    std::array<uint8_t, 256> map{};
    for (int code = 0; code < 256; ++code) map[code] = static_cast<uint8_t>(255 - code);
    ScratchFolder folder;
    std::array<uint8_t, 256> read{};
    std::string reason;
    ASSERT_TRUE(readDrawingModule(writeFile(folder, "PRTSCNBT.CIM", encodeDrawingModule(map)), read, reason))
        << reason;
    EXPECT_EQ(read, map);

    expectEveryDamageRefused(encodeDrawingModule(map), [&](const std::string& path, std::string& why) {
        read.fill(1);
        const bool ok = readDrawingModule(path, read, why);
        if (!ok) {
            EXPECT_EQ(read, (std::array<uint8_t, 256>{})) << why;
        }
        return ok;
    });
}

} // namespace
} // namespace zeb
