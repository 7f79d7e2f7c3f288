// Drawing on the keyboard picture, and the lock lights through the keyboard controller's port.
#include "keys_lesson_screen.h"

#include "engine/pages.h"
#include "key_lighting.h"
#include "platform/ports.h"
#include "platform/screen_modules.h"

namespace zeb {

namespace {

constexpr uint16_t keyboardDataPort = 0x60;
constexpr uint8_t setIndicatorsCommand = 0xED;

int pageBackground(const Course& c)
{
    return c.engine.isMonochrome ? 0 : 1;
}

constexpr int headingUnit = 13;
constexpr int keyPageHeadingRow = 15;
constexpr int keyPageColumn = 4;
constexpr int keyPageColumns = 74;

const uint8_t litAttribute = textAttribute(7, 0);

bool partShowsLit(const Course& c, const KeyParts& parts, int part)
{
    const CellPlace own = ownCell(parts, part);
    return cellAt(c.machine, own.row, own.column).attribute == litAttribute;
}

void shadeRun(Course& c, int row, int column, int columns, bool lit)
{
    drawRequest(c, row, column, 1, columns, recolourUnit, lit ? 7 : 0, lit ? 0 : 7);
}

// Lights the parts named (and whatever the picture shows lit already) over the rectangle: each
// of its cells as cellLit decides, in runs of one row.
void lightParts(
    Course& c, const KeyRect& area, const KeyParts& parts, const std::array<bool, keyPartCount>& lighting)
{
    const auto partLit = [&](int part) { return lighting[part] || partShowsLit(c, parts, part); };
    for (int row = area.row; row < area.row + area.rows; ++row) {
        int runStart = area.column;
        bool runLit = cellLit(parts, row, runStart, partLit);
        for (int column = area.column + 1; column <= area.column + area.columns; ++column) {
            const bool end = column == area.column + area.columns;
            const bool lit = !end && cellLit(parts, row, column, partLit);
            if (end || lit != runLit) {
                shadeRun(c, row, runStart, column - runStart, runLit);
                runStart = column;
                runLit = lit;
            }
        }
    }
}

void lightPart(Course& c, int part)
{
    const KeyParts parts = keyPictureParts(c.title.keyboardRects);
    std::array<bool, keyPartCount> lighting{};
    lighting[part] = true;
    lightParts(c, parts[part], parts, lighting);
}

void shadePart(Course& c, int part, KeyShade shade)
{
    if (shade == KeyShade::lit) {
        lightPart(c, part);
        return;
    }
    const KeyRect r = keyPictureParts(c.title.keyboardRects)[part];
    drawRequest(c, r.row, r.column, r.rows, r.columns, recolourUnit, 0, 7);
}

} // namespace

void clearKeyArea(Course& c)
{
    // In the page colours: 7 on 1 in colour, 7 on 0 on a monochrome display, like its pages.
    drawRequest(c, 14, 1, 11, 80, blankUnit, 7, pageBackground(c));
}

void restoreKeyboard(Course& c)
{
    drawRequest(c, 1, 1, 13, 80, keyboardUnit, 0, 7);
}

void shadeRect(Course& c, int row, int column, int rows, int columns, KeyShade shade)
{
    if (shade == KeyShade::normal) {
        drawRequest(c, row, column, rows, columns, recolourUnit, 0, 7);
        return;
    }
    // The keys that lie wholly in the rectangle are lit; its other cells follow their keys.
    const KeyRect area{row, column, rows, columns};
    const KeyParts parts = keyPictureParts(c.title.keyboardRects);
    std::array<bool, keyPartCount> lighting{};
    for (int part = 1; part < keyPartCount; ++part) {
        const KeyRect& r = parts[part];
        lighting[part] = rectContains(area, r.row, r.column) &&
            rectContains(area, r.row + r.rows - 1, r.column + r.columns - 1);
    }
    lightParts(c, area, parts, lighting);
}

void shadeKey(Course& c, int scan, KeyShade shade)
{
    shadePart(c, scan, shade);
}

void shadeEnterLowerPart(Course& c, KeyShade shade)
{
    shadePart(c, enterLowerPart, shade);
}

void highlightKey(Course& c, int scan)
{
    shadeKey(c, scan, KeyShade::lit);
}

void unhighlightKey(Course& c, int scan)
{
    shadeKey(c, scan, KeyShade::normal);
}

void highlightFunctionBlock(Course& c)
{
    shadeRect(c, 3, 1, 11, 7, KeyShade::lit);
}

void restoreFunctionBlock(Course& c)
{
    shadeRect(c, 3, 1, 11, 7, KeyShade::normal);
}

void drawKeyPage(Course& c)
{
    drawPage(c);
    // The key's name on the page's first row, in the colours of the lesson's headings (unit 13,
    // page 2's), so that a key's page reads as the lesson's pages do.
    c.tables.unitNumber = headingUnit;
    loadUnit(c);
    const int foreground = c.tables.params.foreground;
    const int background = c.tables.params.background;
    drawRequest(c, keyPageHeadingRow, keyPageColumn, 1, keyPageColumns, recolourUnit, foreground, background);
}

void setLockLights(Course& c, const SpecialKeysState& state)
{
    // The keyboard takes the light bits as the byte after its indicator command. The keyboard
    // of this machine answers at once, so no delay is needed between the two writes.
    outPort(c.machine, keyboardDataPort, setIndicatorsCommand);
    outPort(c.machine, keyboardDataPort, static_cast<uint8_t>(state.lockLights & 7));
}

} // namespace zeb
