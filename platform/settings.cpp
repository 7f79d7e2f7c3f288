// Display type from the equipment byte (bits 4 and 5).
#include "settings.h"

namespace zeb {

void setDisplayKind(Machine& m, DisplayKind kind)
{
    uint8_t bits = 0x20; // 80x25 colour
    if (kind == DisplayKind::monochrome80) bits = 0x30;
    if (kind == DisplayKind::colour40) bits = 0x10;
    m.bios.equipmentByte = static_cast<uint8_t>((m.bios.equipmentByte & ~0x30) | bits);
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
