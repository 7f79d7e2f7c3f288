// Display type from the equipment byte (bits 4 and 5).
#include "settings.h"

namespace zeb {

void setDisplayKind(Machine& m, DisplayKind kind)
{
    uint8_t bits = 0x20; // 80x25 colour
    if (kind == DisplayKind::monochrome80) bits = 0x30;
    if (kind == DisplayKind::colour40) bits = 0x10;
    m.bios.equipmentByte = static_cast<uint8_t>((m.bios.equipmentByte & ~0x30) | bits);
    // The monochrome display's cells have 14 scan lines: its cursor sits on the last two, as
    // the colour display's sits on the last two of its 8 (lessons that set no shape of their
    // own, the DOS practice's, look the same whichever section ran before).
    m.video.cursorStartLine = kind == DisplayKind::monochrome80 ? 12 : 6;
    m.video.cursorStopLine = kind == DisplayKind::monochrome80 ? 13 : 7;
}

bool isMonochrome(const Machine& m)
{
    return (m.bios.equipmentByte & 0x30) == 0x30;
}

bool isEightyColumn(const Machine& m)
{
    return (m.bios.equipmentByte & 0x20) != 0;
}

} // namespace zeb
