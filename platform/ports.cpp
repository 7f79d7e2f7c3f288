// Port writes and their only effects on this machine: character blinking (mode control port of
// the colour adapter, attribute controller mode register) and the keyboard's lock lights.
#include "ports.h"

#include <cstdio>

namespace zeb {

namespace {

constexpr uint16_t modeControlPort = 0x3D8;
constexpr uint16_t inputStatusPort = 0x3DA;
constexpr uint16_t attributeWritePort = 0x3C0;
constexpr uint16_t attributeDataPort = 0x3C1;
constexpr uint16_t keyboardDataPort = 0x60;
constexpr uint8_t setIndicatorsCommand = 0xED;
constexpr uint8_t attributeModeRegister = 0x10;

void setBlink(Machine& m, bool on)
{
    if (m.video.blinkEnabled != on) {
        m.video.blinkEnabled = on;
        markChanged(m);
    }
}

void writeAttributeData(Machine& m, uint8_t value)
{
    if (m.ports.attributeIndex == attributeModeRegister) setBlink(m, (value & 0x08) != 0);
}

} // namespace

void outPort(Machine& m, uint16_t port, uint8_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%03X 0x%02X", port, value);
    traceEvent(m, "port", text);
    PortState& p = m.ports;
    switch (port) {
    case modeControlPort: setBlink(m, (value & 0x20) != 0); break;
    case attributeWritePort:
        if (p.attributeFlipFlopIsData) {
            writeAttributeData(m, value);
        } else {
            p.attributeIndex = value & 0x1F;
        }
        p.attributeFlipFlopIsData = !p.attributeFlipFlopIsData;
        break;
    case attributeDataPort: writeAttributeData(m, value); break;
    case keyboardDataPort:
        if (p.keyboardAwaitsLights) {
            p.keyboardAwaitsLights = false;
            p.lockLights = value & 7;
            markChanged(m);
            traceEvent(m, "lights", std::to_string(p.lockLights));
        } else if (value == setIndicatorsCommand) {
            p.keyboardAwaitsLights = true;
        }
        break;
    default: break;
    }
}

uint8_t inPort(Machine& m, uint16_t port)
{
    if (port == inputStatusPort) {
        m.ports.attributeFlipFlopIsData = false;
        return 0x09;
    }
    return 0xFF;
}

} // namespace zeb
