// Drawing on the keyboard picture, and the lock lights through the keyboard controller's port.
#include "keys_lesson_screen.h"

#include "engine/pages.h"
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
    const bool lit = shade == KeyShade::lit;
    drawRequest(c, row, column, rows, columns, recolourUnit, lit ? 7 : 0, lit ? 0 : 7);
}

void shadeKey(Course& c, int scan, KeyShade shade)
{
    const KeyRect& r = c.title.keyboardRects[scan];
    shadeRect(c, r.row, r.column, r.rows, r.columns, shade);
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

void setLockLights(Course& c, const SpecialKeysState& state)
{
    // The keyboard takes the light bits as the byte after its indicator command. The keyboard
    // of this machine answers at once, so no delay is needed between the two writes.
    outPort(c.machine, keyboardDataPort, setIndicatorsCommand);
    outPort(c.machine, keyboardDataPort, static_cast<uint8_t>(state.lockLights & 7));
}

} // namespace zeb
