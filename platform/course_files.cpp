// Encoders and readers of the course's data files (layouts in course/FORMAT.md). All numbers are
// little endian. A reader first reads the file whole (a regular file only, its size checked against what the
// file may hold at most before anything is read), then checks the header, the checksum and every length and offset (in 64-bit
// arithmetic, so that no sum can wrap) before it copies anything out.
#include "course_files.h"

#include "user_files.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace zeb {

namespace {

constexpr uint16_t formatVersion = 1;

constexpr size_t tableHeaderSize = 16;
constexpr size_t libraryHeaderSize = 12;
constexpr size_t libraryEntrySize = 12; // present, offset, size
constexpr size_t libraryDirectoryEnd = libraryHeaderSize + courseSets * libraryEntrySize;
constexpr size_t textEntrySize = 8; // offset, length
constexpr size_t drawingHeaderSize = 10;
constexpr size_t drawingFileSize = drawingHeaderSize + 256;

// The largest library the format allows: every set with 200 texts of a full screen each.
constexpr size_t largestLibrary =
    libraryDirectoryEnd + courseSets * (4 + maxUnits * (textEntrySize + maxTextBytes));

void putU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void setU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Callers check `at + 2` or `at + 4` against the size first.
uint16_t getU16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t getU32(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
        (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

bool hasMagic(std::span<const uint8_t> bytes, std::string_view magic)
{
    for (size_t i = 0; i < magic.size(); ++i)
        if (bytes[i] != static_cast<uint8_t>(magic[i])) return false;
    return true;
}

bool fail(std::string& what, std::string text)
{
    what = std::move(text);
    return false;
}

bool refuse(std::string& reason, const std::string& path, const std::string& what)
{
    reason = path + ": " + what;
    return false;
}

// Reads at most `limit` bytes of a regular file; a longer file is refused before it is read.
bool readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& reason)
{
    return readRegularFile(path, limit, bytes, reason);
}

// What the compiler refuses in a record is refused here too, so that no value a source could
// not give reaches the engine: units 1 to 200 on a page; a unit's rectangle on the 25x80 screen
// and its colours in range, or all zero for a unit the set does not define.
bool recordsValid(TableKind kind, std::span<const int16_t> words, std::string& what)
{
    const size_t record = kind == TableKind::pageTable ? pageWords : unitWords;
    for (size_t at = 0; at < words.size(); at += record) {
        const std::span<const int16_t> r = words.subspan(at, record);
        const std::string name =
            (kind == TableKind::pageTable ? "page " : "unit ") + std::to_string(at / record + 1);
        if (kind == TableKind::pageTable) {
            for (const int16_t unit : r)
                if (unit < 0 || unit > maxUnits)
                    return fail(what, name + " names unit " + std::to_string(unit) + ", not 0 to 200");
            continue;
        }
        if (std::all_of(r.begin(), r.end(), [](int16_t w) { return w == 0; })) continue;
        const int row = r[0], column = r[1], rows = r[2], columns = r[3];
        if (rows < 1 || columns < 1 || row < 1 || column < 1 || row > 25 - rows + 1 ||
            column > 80 - columns + 1)
            return fail(what,
                name + ": rectangle at " + std::to_string(row) + "," + std::to_string(column) + " size " +
                    std::to_string(rows) + "x" + std::to_string(columns) + " is off the 25x80 screen");
        if (r[4] < 0 || r[4] > 31 || r[5] < 0 || r[5] > 15)
            return fail(what,
                name + ": colours " + std::to_string(r[4]) + "/" + std::to_string(r[5]) + " out of range");
        if (r[6] != 0) return fail(what, name + ": its last word is not 0");
    }
    return true;
}

// Checks a header's checksum over everything from `from` to the end.
bool checksumMatches(std::span<const uint8_t> bytes, size_t checksumAt, size_t from)
{
    return getU32(bytes, checksumAt) == crc32(bytes.subspan(from));
}

} // namespace

uint32_t crc32(std::span<const uint8_t> bytes)
{
    // Bit by bit over a table of the 256 byte values, reflected, as zlib and PNG compute it.
    static constexpr std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// ---- table files ----

std::vector<uint8_t> encodeTableFile(TableKind kind, std::span<const int16_t> words)
{
    std::vector<uint8_t> body;
    body.reserve(words.size() * 2);
    for (int16_t word : words) putU16(body, static_cast<uint16_t>(word));
    std::vector<uint8_t> out{'Z', 'E', 'B', 'T'};
    putU16(out, formatVersion);
    putU16(out, static_cast<uint16_t>(kind));
    putU32(out, static_cast<uint32_t>(words.size()));
    putU32(out, crc32(body));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool readTableFile(const std::string& path, TableKind expected, std::span<int16_t> words, std::string& reason)
{
    std::fill(words.begin(), words.end(), int16_t{0});
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, tableHeaderSize + 2 * words.size(), bytes, reason)) return false;
    const std::span<const uint8_t> file(bytes);
    if (file.size() < tableHeaderSize) return refuse(reason, path, "file is shorter than its header");
    if (!hasMagic(file, "ZEBT")) return refuse(reason, path, "not a table file");
    if (getU16(file, 4) != formatVersion)
        return refuse(reason, path, "table format version " + std::to_string(getU16(file, 4)) + " is not 1");
    const uint16_t kind = getU16(file, 6);
    int recordWords = 0;
    if (kind == static_cast<uint16_t>(TableKind::pageTable)) recordWords = pageWords;
    if (kind == static_cast<uint16_t>(TableKind::unitTable)) recordWords = unitWords;
    if (recordWords == 0) return refuse(reason, path, "unknown table kind " + std::to_string(kind));
    if (kind != static_cast<uint16_t>(expected))
        return refuse(reason, path,
            expected == TableKind::pageTable ? "a unit table where a page table belongs"
                                             : "a page table where a unit table belongs");
    const uint64_t count = getU32(file, 8);
    const size_t bodySize = file.size() - tableHeaderSize;
    if (bodySize % 2 != 0) return refuse(reason, path, "odd number of bytes after the header");
    if (count * 2 != bodySize)
        return refuse(reason, path,
            "header gives " + std::to_string(count) + " words, the file holds " +
                std::to_string(bodySize / 2));
    if (count % recordWords != 0)
        return refuse(reason, path,
            std::to_string(count) + " words are not whole records of " + std::to_string(recordWords));
    if (count > words.size())
        return refuse(reason, path,
            std::to_string(count) + " words do not fit the table's room of " + std::to_string(words.size()));
    if (!checksumMatches(file, 12, tableHeaderSize)) return refuse(reason, path, "checksum does not match");
    std::vector<int16_t> read(count);
    for (size_t i = 0; i < count; ++i) read[i] = static_cast<int16_t>(getU16(file, tableHeaderSize + 2 * i));
    std::string what;
    if (!recordsValid(expected, read, what)) return refuse(reason, path, what);
    std::copy(read.begin(), read.end(), words.begin());
    return true;
}

// ---- the text library ----

std::vector<uint8_t> encodeTextLibrary(const std::array<std::optional<TextSet>, courseSets>& sets)
{
    std::vector<uint8_t> out{'Z', 'E', 'B', 'S'};
    putU16(out, formatVersion);
    putU16(out, static_cast<uint16_t>(courseSets));
    putU32(out, 0); // checksum, set at the end
    out.resize(libraryDirectoryEnd, 0);
    for (size_t set = 0; set < sets.size(); ++set) {
        if (!sets[set]) continue;
        const TextSet& texts = *sets[set];
        const size_t blockStart = out.size();
        putU32(out, static_cast<uint32_t>(texts.size()));
        uint32_t textAt = static_cast<uint32_t>(4 + texts.size() * textEntrySize);
        for (const std::string& text : texts) {
            putU32(out, textAt);
            putU32(out, static_cast<uint32_t>(text.size()));
            textAt += static_cast<uint32_t>(text.size());
        }
        for (const std::string& text : texts) out.insert(out.end(), text.begin(), text.end());
        const size_t entry = libraryHeaderSize + set * libraryEntrySize;
        setU32(out, entry, 1);
        setU32(out, entry + 4, static_cast<uint32_t>(blockStart));
        setU32(out, entry + 8, static_cast<uint32_t>(out.size() - blockStart));
    }
    setU32(out, 8, crc32(std::span<const uint8_t>(out).subspan(libraryHeaderSize)));
    return out;
}

namespace {

bool readTextBlock(std::span<const uint8_t> block, TextSet& texts, std::string& what)
{
    if (block.size() < 4) return fail(what, "block too short for its count of texts");
    const uint64_t count = getU32(block, 0);
    if (count > maxUnits) return fail(what, std::to_string(count) + " texts, more than 200");
    const uint64_t textsStart = 4 + count * textEntrySize;
    if (textsStart > block.size()) return fail(what, "block too short for its text entries");
    texts.clear();
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t offset = getU32(block, 4 + i * textEntrySize);
        const uint64_t length = getU32(block, 8 + i * textEntrySize);
        const std::string number = "text " + std::to_string(i + 1);
        if (length > maxTextBytes) return fail(what, number + " is longer than 2000 characters");
        if (offset < textsStart || offset + length > block.size())
            return fail(what, number + " lies outside its block");
        texts.emplace_back(block.begin() + offset, block.begin() + offset + length);
    }
    return true;
}

} // namespace

bool readTextLibrary(const std::string& path, std::vector<std::optional<TextSet>>& sets, std::string& reason)
{
    sets.assign(courseSets, std::nullopt);
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, largestLibrary, bytes, reason)) return false;
    const std::span<const uint8_t> file(bytes);
    if (file.size() < libraryHeaderSize) return refuse(reason, path, "file is shorter than its header");
    if (!hasMagic(file, "ZEBS")) return refuse(reason, path, "not a text library");
    if (getU16(file, 4) != formatVersion)
        return refuse(reason, path, "text library version " + std::to_string(getU16(file, 4)) + " is not 1");
    if (getU16(file, 6) != courseSets)
        return refuse(reason, path, std::to_string(getU16(file, 6)) + " sets instead of 8");
    if (file.size() < libraryDirectoryEnd)
        return refuse(reason, path, "file is shorter than its set directory");
    if (!checksumMatches(file, 8, libraryHeaderSize)) return refuse(reason, path, "checksum does not match");

    std::vector<std::optional<TextSet>> found(courseSets);
    uint64_t end = libraryDirectoryEnd;
    for (size_t set = 0; set < courseSets; ++set) {
        const size_t entry = libraryHeaderSize + set * libraryEntrySize;
        const uint32_t present = getU32(file, entry);
        const uint64_t offset = getU32(file, entry + 4);
        const uint64_t size = getU32(file, entry + 8);
        const std::string name = "set " + std::to_string(set) + ": ";
        if (present == 0) {
            if (offset != 0 || size != 0) return refuse(reason, path, name + "not present but has a block");
            continue;
        }
        if (present != 1) return refuse(reason, path, name + "bad present flag");
        if (offset < libraryDirectoryEnd || offset + size > file.size())
            return refuse(reason, path, name + "block lies outside the file");
        std::string what;
        TextSet texts;
        if (!readTextBlock(file.subspan(offset, size), texts, what)) return refuse(reason, path, name + what);
        found[set] = std::move(texts);
        end = std::max(end, offset + size);
    }
    if (end != file.size())
        return refuse(reason, path, std::to_string(file.size() - end) + " bytes after the last set block");
    sets = std::move(found);
    return true;
}

// ---- the drawing module ----

std::vector<uint8_t> encodeDrawingModule(const std::array<uint8_t, 256>& map)
{
    std::vector<uint8_t> out{'Z', 'E', 'B', 'P'};
    putU16(out, formatVersion);
    putU32(out, crc32(map));
    out.insert(out.end(), map.begin(), map.end());
    return out;
}

bool readDrawingModule(const std::string& path, std::array<uint8_t, 256>& map, std::string& reason)
{
    map.fill(0);
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, drawingFileSize, bytes, reason)) return false;
    const std::span<const uint8_t> file(bytes);
    if (file.size() < drawingHeaderSize) return refuse(reason, path, "file is shorter than its header");
    if (!hasMagic(file, "ZEBP")) return refuse(reason, path, "not a drawing module image");
    if (getU16(file, 4) != formatVersion)
        return refuse(
            reason, path, "drawing module version " + std::to_string(getU16(file, 4)) + " is not 1");
    if (file.size() != drawingFileSize) return refuse(reason, path, "file is shorter than its character map");
    if (!checksumMatches(file, 6, drawingHeaderSize)) return refuse(reason, path, "checksum does not match");
    std::copy(file.begin() + drawingHeaderSize, file.end(), map.begin());
    return true;
}

} // namespace zeb
