// Code page 437, the character set of the course's screen and printer, and the UTF-8 it is
// written in outside the machine (course sources, terminal output, printer files, traces).
// Pure functions over constant tables; relies on the standard library only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

// The Unicode character that code `code` shows on the screen. Codes 1 to 31 and 127 are their
// graphical symbols (☺ ... ▼, ⌂), as the screen draws them; 0 is a blank (U+0020) so that screen
// dumps stay plain text, and 255 is the no-break space U+00A0.
char32_t cp437ToUnicode(uint8_t code);

// The code that shows `character`, or nothing when code page 437 has no such glyph. The reverse
// of cp437ToUnicode: U+0020 gives 32 (never 0), and control characters (U+0000 to U+001F,
// U+007F) have no code, since the codes 1 to 31 and 127 stand for their symbols.
std::optional<uint8_t> unicodeToCp437(char32_t character);

// Code page 437 bytes as UTF-8 text, code by code through cp437ToUnicode.
std::string cp437ToUtf8(std::string_view bytes);

// Appends `character` in UTF-8. A surrogate or a value above U+10FFFF, which UTF-8 cannot
// carry, is written as U+FFFD.
void appendUtf8(std::string& out, char32_t character);

// Decodes well-formed UTF-8 into `out` (cleared first). False at the first fault (a truncated or
// overlong sequence, a stray continuation byte, a surrogate, a value above U+10FFFF); `out` then
// holds the characters before the fault, so that callers can say where it is.
bool decodeUtf8(std::string_view text, std::u32string& out);

} // namespace zeb
