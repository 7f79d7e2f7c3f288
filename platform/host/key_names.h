// Key names of scripts ("PgDn", "Alt+PgDn", "A", "KP5") as the make events a keyboard would
// send, modifiers first. Shared by the headless host and the terminal host.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/resident.h"

namespace zeb {

// The make events of a key name, modifiers first; empty when the name is unknown.
std::vector<KeyEvent> keyEventsForName(std::string_view name);
// The make events that type one character on the 83-key layout (Shift where needed).
std::vector<KeyEvent> keyEventsForCharacter(uint8_t character);

} // namespace zeb
