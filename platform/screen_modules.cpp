// The drawing module (PRTSCNBT) and the text module (SCOREADU). The text module lays the selected
// set's texts into machine memory, so that callers can read a text byte by byte at the address it
// hands back; the drawing module draws a unit's text, blanks, recolours or scrolls a rectangle,
// clipped to the screen, and leaves the console's cursor where it was.
#include "screen_modules.h"

#include <algorithm>

#include "course_files.h"
#include "errors.h"

namespace zeb {

namespace {

constexpr uint32_t textAreaStart = 0x30000; // linear address of the text area
constexpr uint32_t textAreaEnd = 0xA0000;
constexpr uint32_t blankTextSize = 2000; // a blank text served for units without one

bool selectSet(Machine& m, ScreenModules& modules, int set)
{
    if (set < 0 || set >= static_cast<int>(modules.textSets.size()) || !modules.textSets[set]) return false;
    const std::vector<std::string>& texts = *modules.textSets[set];
    uint32_t size = blankTextSize;
    for (const std::string& text : texts) size += static_cast<uint32_t>(text.size());
    if (size > textAreaEnd - textAreaStart) return false;
    modules.textOffsets.clear();
    for (uint32_t i = 0; i < blankTextSize; ++i) m.memory[textAreaStart + i] = ' ';
    uint32_t at = blankTextSize;
    for (const std::string& text : texts) {
        modules.textOffsets.push_back(at);
        std::copy(text.begin(), text.end(), m.memory.begin() + textAreaStart + at);
        at += static_cast<uint32_t>(text.size());
    }
    modules.selectedSet = set;
    return true;
}

} // namespace

void loadScreenModules(Machine& m, ScreenModules& modules)
{
    std::string reason;
    if (!readDrawingModule(m.dataDirectory + "/PRTSCNBT.CIM", modules.characterMap, reason)) {
        m.lastFileProblem = reason;
        raiseError(fileNotFound);
    }
    modules.drawingLoaded = true;
    if (!readTextLibrary(m.dataDirectory + "/SCOREADU.CIM", modules.textSets, reason)) {
        m.lastFileProblem = reason;
        raiseError(fileNotFound);
    }
    modules.textsLoaded = true;
}

void callTextModule(Machine& m, ScreenModules& modules)
{
    TextModuleWords& words = modules.words;
    if (words.command == 1) {
        words.argument = modules.textsLoaded && selectSet(m, modules, words.argument) ? 0 : 1;
        return;
    }
    if (words.command == 255) {
        uint32_t linear = textAreaStart; // the blank text
        const int text = words.argument;
        if (modules.selectedSet >= 0 && text >= 0 && text < static_cast<int>(modules.textOffsets.size()) &&
            !(*modules.textSets[modules.selectedSet])[text].empty()) {
            linear = textAreaStart + modules.textOffsets[text];
        }
        words.command = static_cast<int>(linear & 0xF);
        words.argument = static_cast<int>(linear >> 4);
    }
}

void callDrawingModule(Machine& m, ScreenModules& modules, const ScreenParams& p)
{
    if (!modules.drawingLoaded) return;
    const int firstRow = std::max(p.row, 1);
    const int firstColumn = std::max(p.column, 1);
    const int lastColumn = std::min(p.column + p.columns - 1, screenColumns);
    const uint8_t attribute = textAttribute(p.foreground, p.background);

    if (p.unit == scrollUnit) {
        // Rows row..row+rows move up by the count in the foreground word; the last becomes blank.
        const int lastRow = std::min(p.row + p.rows, screenRows);
        const int count = std::max(p.foreground, 1);
        const uint8_t blank = textAttribute(7, p.background);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const int from = row + count;
                const Cell cell = from <= lastRow ? cellAt(m, from, column) : Cell{' ', blank};
                writeCell(m, row, column, cell.character, cell.attribute);
            }
        }
        return;
    }

    const int lastRow = std::min(p.row + p.rows - 1, screenRows);
    const std::string* text = nullptr;
    if (p.unit >= 1 && p.unit <= 200 && modules.selectedSet >= 0) {
        const std::vector<std::string>& texts = *modules.textSets[modules.selectedSet];
        if (p.unit <= static_cast<int>(texts.size())) text = &texts[p.unit - 1];
    } else if (p.unit != blankUnit && p.unit != recolourUnit && (p.unit < 1 || p.unit > 200)) {
        return; // not a request this module knows
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (p.unit == recolourUnit) {
                writeCell(m, row, column, cellAt(m, row, column).character, attribute);
                continue;
            }
            uint8_t character = ' ';
            if (text && p.columns > 0) {
                const size_t index = static_cast<size_t>(row - p.row) * p.columns + (column - p.column);
                if (index < text->size())
                    character = modules.characterMap[static_cast<uint8_t>((*text)[index])];
            }
            writeCell(m, row, column, character, attribute);
        }
    }
}

} // namespace zeb
