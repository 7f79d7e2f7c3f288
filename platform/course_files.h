// The course's data files: the page and display-unit tables (C<N>PGTBL/C<N>DUTBL), the text
// library served by the text module (SCOREADU.CIM) and the drawing module's image
// (PRTSCNBT.CIM). The encoders are used by the course compiler, the readers by the loader and the
// screen modules at run time. The byte layouts are described in course/FORMAT.md.
//
// The readers never trust a file: every length and offset is checked before it is used, and a
// file that is short, long, damaged or of the wrong kind is refused whole with a reason.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zeb {

constexpr int courseSets = 8; // table sets 0 to 7
constexpr int maxUnits = 200; // display units 1 to 200
constexpr int maxPages = 110; // pages 1 to 110
constexpr int pageWords = 10; // unit slots of a page
constexpr int unitWords = 7; // row, column, rows, columns, foreground, background, 0
constexpr int maxTextBytes = 25 * 80; // the largest unit is the whole screen

// CRC-32 with the zlib polynomial (the check value of "123456789" is 0xCBF43926).
uint32_t crc32(std::span<const uint8_t> bytes);

enum class TableKind : uint16_t { pageTable = 1, unitTable = 2 };

std::vector<uint8_t> encodeTableFile(TableKind kind, std::span<const int16_t> words);

// Reads a table file of the expected kind whole into `words`: zeroes all of `words`, then copies
// the file's words to its start. False with a reason (and `words` all zero) when the file is
// missing or unreadable, not a regular file, malformed, damaged, of the other kind, holds more
// words than `words` has room for, or holds a value the course compiler would not write (a unit
// number above 200, a rectangle off the screen, a colour out of range).
bool readTableFile(
    const std::string& path, TableKind expected, std::span<int16_t> words, std::string& reason);

// The texts of one set: texts[u - 1] is the text of display unit u in code page 437, rows x
// columns characters row by row; an undefined unit has an empty text.
using TextSet = std::vector<std::string>;

// A set left empty (nullopt) is marked not present.
std::vector<uint8_t> encodeTextLibrary(const std::array<std::optional<TextSet>, courseSets>& sets);

// Reads the text library: `sets` becomes 8 entries, nullopt for a set not present. False with a
// reason (and every entry nullopt) when the file is missing, malformed or damaged, holds more
// than 200 texts in a set or a text longer than 2000 characters.
bool readTextLibrary(const std::string& path, std::vector<std::optional<TextSet>>& sets, std::string& reason);

std::vector<uint8_t> encodeDrawingModule(const std::array<uint8_t, 256>& map);

// Reads the drawing module's character map (the character written for each code). False with a
// reason (and `map` all zero) when the file is missing, malformed or damaged.
bool readDrawingModule(const std::string& path, std::array<uint8_t, 256>& map, std::string& reason);

} // namespace zeb
