// The course compiler: reads the source of a table set (course/set<N>.txt, described in
// course/FORMAT.md) into a record of its display units and pages, and turns the parsed sets into
// the bytes of the course's data files. Relies on the code page 437 mapping and the file
// encoders of the platform library; it does no file input or output itself (coursec.cpp does).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/course_files.h"

namespace zeb {

struct UnitSource {
    int number = 0;
    int line = 0; // of its unit line
    int row = 1; // top row, 1..25
    int column = 1; // left column, 1..80
    int rows = 1;
    int columns = 1;
    int colourForeground = 7; // on the colour display
    int colourBackground = 1;
    int monoForeground = 7; // on the monochrome display
    int monoBackground = 0;
    std::string text; // code page 437, rows x columns, filled with blanks
};

// A text that a lesson types, served by the text module as the text of unit number + 1: its rows
// in code page 437, each but the last followed by the new-line code 1, then the end code 2.
constexpr uint8_t scriptNewLine = 1;
constexpr uint8_t scriptEnd = 2;
constexpr int scriptLineWidth = 66; // the typing area's, where a line wraps by word

struct ScriptSource {
    int number = 0; // 0..199
    int line = 0; // of its script line
    std::vector<std::string> rows; // code page 437
};

// The bytes of a script as the lesson reads them.
std::string scriptBytes(const ScriptSource& script);

struct PageSource {
    int number = 0;
    int line = 0;
    std::vector<int> units; // in drawing order, at most ten
};

struct SetSource {
    std::string fileName;
    int set = -1; // 0..7, -1 until the set line is read
    int setLine = 0;
    std::map<int, UnitSource> units; // by unit number
    std::map<int, PageSource> pages; // by page number
    std::map<int, ScriptSource> scripts; // by script number
};

// Reads a rows file named by a source's `rows NAME` line (a plain file name of the sources'
// folder); nothing when it cannot be read.
using RowsFileReader = std::function<std::optional<std::string>(const std::string& name)>;

// Parses one source into `source` (its fileName set to `fileName`). Every fault found is
// appended to `errors` as "file:line: message"; true when there was none. Without a reader, a
// `rows` line is a fault.
bool parseCourseSource(const std::string& fileName, std::string_view text, SetSource& source,
    std::vector<std::string>& errors, const RowsFileReader& readRows = {});

enum class DisplayKind { colour, monochrome };

// 10 words a page up to the highest page, unused slots 0.
std::vector<int16_t> pageTableWords(const SetSource& source);
// 7 words a unit up to the highest unit (row, column, rows, columns, foreground, background, 0),
// with the colours of `display`; an undefined unit is all zero.
std::vector<int16_t> unitTableWords(const SetSource& source, DisplayKind display);
// texts[u - 1] = the text of unit u, empty for an undefined unit; the bytes of script n are the
// text of unit n + 1.
TextSet setTexts(const SetSource& source);

struct OutputFile {
    std::string name; // file name within the data folder
    std::vector<uint8_t> bytes;
};

// The data files of the given sets: four table files for each set, the text library with every
// set given (the others marked not present) and the drawing module with the identity map.
// Faults between sources (a set given twice, a source named set<D>.txt declaring another set)
// are appended to `errors`; the files are built only when there is none.
std::vector<OutputFile> buildCourseFiles(
    const std::vector<SetSource>& sources, std::vector<std::string>& errors);

} // namespace zeb
