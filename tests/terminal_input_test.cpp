// The terminal host's key decoder: legacy and kitty-protocol bytes as the make and break events
// the keyboard filter gets, as one table. Events are written "+30'a'" (make of scan code 30
// with the character 'a'), "-81e" (break of extended 81), "~-30" (a made-up break, due a hold
// time later), "p+30'a'" (a key of pasted text), "quit", "map", "flags 11", "attributes", "palette", "mode 2026 2".
#include <gtest/gtest.h>

#include "platform/host/terminal_input.h"

namespace zeb {
namespace {

std::string describe(const std::vector<InputItem>& items)
{
    std::string out;
    for (const InputItem& item : items) {
        if (!out.empty()) out += ' ';
        switch (item.kind) {
        case InputKind::key: {
            const KeyEvent& e = item.event;
            if (item.pasted) out += 'p';
            if (item.afterHold) out += '~';
            out += (e.release ? '-' : '+') + std::to_string(e.scanCode);
            if (e.extended) out += 'e';
            if (e.character >= 32 && e.character < 127)
                out += "'" + std::string(1, static_cast<char>(e.character)) + "'";
            else if (e.character >= 0)
                out += "'" + std::to_string(e.character) + "'";
            break;
        }
        case InputKind::quit: out += "quit"; break;
        case InputKind::courseMap: out += "map"; break;
        case InputKind::keyboardFlags: out += "flags " + std::to_string(item.value); break;
        case InputKind::deviceAttributes: out += "attributes"; break;
        case InputKind::paletteColour: out += "palette"; break;
        case InputKind::modeReport:
            out += "mode " + std::to_string(item.value) + " " + std::to_string(item.state);
            break;
        }
    }
    return out;
}

struct Case {
    const char* name;
    InputMode mode;
    std::string bytes;
    std::string expected;
};

const InputMode legacy = InputMode::legacy;
const InputMode kitty = InputMode::kitty;

const Case cases[] = {
    // Legacy characters: Shift inferred, the character carried, breaks made up.
    {"letter", legacy, "a", "+30'a' ~-30"},
    {"capital", legacy, "A", "+42 +30'A' ~-30 ~-42"},
    {"shifted symbol", legacy, "!", "+42 +2'!' ~-2 ~-42"},
    {"two keys", legacy, "ab", "+30'a' ~-30 +48'b' ~-48"},
    {"Enter", legacy, "\r", "+28 ~-28"},
    {"Backspace as DEL", legacy, "\x7f", "+14 ~-14"},
    {"Tab", legacy, "\t", "+15 ~-15"},
    {"Ctrl+C", legacy, "\x03", "+29 +46 ~-46 ~-29"},
    {"Alt+x", legacy, "\x1bx", "+56 +45 ~-45 ~-56"},
    {"code page character off the layout", legacy, "\xc3\xa9", "+0'130' ~-0"},
    {"character outside the code page", legacy, "\xe2\x82\xac", ""},
    // Legacy function keys, with the modifier parameter.
    {"PgDn", legacy, "\x1b[6~", "+81e ~-81e"},
    {"Alt+PgDn", legacy, "\x1b[6;3~", "+56 +81e ~-81e ~-56"},
    {"Alt+PgDn as ESC and CSI", legacy, "\x1b\x1b[6~", "+56 +81e ~-81e ~-56"},
    {"Ctrl+PgUp", legacy, "\x1b[5;5~", "+29 +73e ~-73e ~-29"},
    {"Up", legacy, "\x1b[A", "+72e ~-72e"},
    {"Shift+Left", legacy, "\x1b[1;2D", "+42 +75e ~-75e ~-42"},
    {"Home", legacy, "\x1b[H", "+71e ~-71e"},
    {"Del", legacy, "\x1b[3~", "+83e ~-83e"},
    {"F1 as SS3", legacy, "\x1bOP", "+59 ~-59"},
    {"F5", legacy, "\x1b[15~", "+63 ~-63"},
    {"F10", legacy, "\x1b[21~", "+68 ~-68"},
    {"F1 of the Linux console", legacy, "\x1b[[A", "+59 ~-59"},
    {"Shift+Tab", legacy, "\x1b[Z", "+42 +15 ~-15 ~-42"},
    {"unknown sequence", legacy, "\x1b[99~a", "+30'a' ~-30"},
    // The keypad in the application keypad mode: its own keys, for the machine's Num Lock.
    {"keypad keys as SS3", legacy, "\x1bOt\x1bOp\x1bOn\x1bOk\x1bOo",
        "+75 ~-75 +82 ~-82 +83 ~-83 +78 ~-78 +53e ~-53e"},
    // Bracketed paste: its keys marked; a line's end is one Enter, whether CR, LF or both.
    {"bracketed paste", legacy, "\x1b[200~aB\r\nx\ny\x1b[201~c",
        "p+30'a' p~-30 p+42 p+48'B' p~-48 p~-42 p+28 p~-28 p+45'x' p~-45 p+28 p~-28 p+21'y' p~-21 +46'c' "
        "~-46"},
    {"paste in a kitty terminal", kitty, "\x1b[200~ab\x1b[201~", "p+30'a' p~-30 p+48'b' p~-48"},
    // The F12 prefix.
    {"F12 B: Break", legacy, "\x1b[24~b", "+29 +70e ~-70e ~-29"},
    {"F12 P: Print Screen", legacy, "\x1b[24~P", "+55e ~-55e"},
    {"F12 C: Caps Lock", legacy, "\x1b[24~c", "+58 ~-58"},
    {"F12 N: Num Lock", legacy, "\x1b[24~n", "+69 ~-69"},
    {"F12 S: Scroll Lock", legacy, "\x1b[24~s", "+70 ~-70"},
    {"F12 D: Ctrl+Alt+Del", legacy, "\x1b[24~d", "+29 +56 +83e ~-83e ~-56 ~-29"},
    {"F12 Q: quit", legacy, "\x1b[24~q", "quit"},
    {"F12 M: the course map, and a digit for it", legacy, "\x1b[24~m6", "map +7'6' ~-7"},
    {"F12 then another key", legacy, "\x1b[24~x", "+45'x' ~-45"},
    // Focus and the answers to the start-up queries.
    {"focus out, nothing held", legacy, "\x1b[O", ""},
    {"focus in", legacy, "\x1b[I", ""},
    {"keyboard flags", legacy, "\x1b[?11u", "flags 11"},
    {"device attributes", legacy, "\x1b[?62;22c", "attributes"},
    {"mode report", legacy, "\x1b[?2026;2$y", "mode 2026 2"},
    {"palette answer", legacy, "\x1b]4;1;rgb:aaaa/0000/0000\x1b\\", "palette"},
    {"palette answer ended by BEL", legacy, "\x1b]4;1;rgb:aaaa/0000/0000\x07", "palette"},
    {"a key among the answers", legacy, "\x1b[?0ua\x1b[?1;2c", "flags 0 +30'a' ~-30 attributes"},
    // The kitty protocol: presses and releases as they happen.
    {"Shift press and release", kitty, "\x1b[57441;2u\x1b[57441;2:3u", "+42 -42"},
    {"right Shift", kitty, "\x1b[57447;2u", "+54"},
    {"Caps Lock press and release", kitty, "\x1b[57358u\x1b[57358;65:3u", "+58 -58"},
    {"Num Lock and Scroll Lock", kitty, "\x1b[57360u\x1b[57359u", "+69 +70"},
    {"letter with its text", kitty, "\x1b[97;;97u\x1b[97;1:3u", "+30'a' -30"},
    {"shifted letter", kitty, "\x1b[97:65;2;65u", "+30'A'"},
    {"letter without text", kitty, "\x1b[97u", "+30"},
    {"key of another layout by its base key", kitty, "\x1b[1092::97u", "+30"},
    {"key repeat", kitty, "\x1b[97;1:2u", "+30"},
    {"Esc", kitty, "\x1b[27u", "+1"},
    {"Enter", kitty, "\x1b[13u", "+28"},
    {"right Ctrl and Alt", kitty, "\x1b[57448u\x1b[57449u", "+29e +56e"},
    {"keypad 0 and Enter", kitty, "\x1b[57399u\x1b[57414u", "+82 +28e"},
    {"keypad 4 with its text: Num Lock is the machine's", kitty, "\x1b[57403;;52u", "+75"},
    {"Print Screen", kitty, "\x1b[57361u", "+55e"},
    {"Super is not a key here", kitty, "\x1b[57444u", ""},
    {"PgDn press and release", kitty, "\x1b[6~\x1b[6;1:3~", "+81e -81e"},
    {"Up repeat", kitty, "\x1b[1;1:2A", "+72e"},
    {"F1 release", kitty, "\x1b[1;1:3P", "-59"},
    {"F12 prefix keeps its keys", kitty, "\x1b[24~\x1b[24;1:3~\x1b[99u\x1b[99;1:3u", "+58 ~-58"},
    {"modifier inside the prefix", kitty, "\x1b[24~\x1b[57441;2u\x1b[113;2u", "+42 quit"},
    {"focus out releases held keys", kitty, "\x1b[57441;2u\x1b[97;2u\x1b[O", "+42 +30 -30 -42"},
    {"text outside key events", kitty, "b", "+48'b' ~-48"},
};

TEST(TerminalDecoder, SequencesGiveKeyEvents)
{
    for (const Case& c : cases) {
        KeyDecoder decoder;
        decoder.mode = c.mode;
        std::vector<InputItem> items;
        decodeInput(decoder, c.bytes, items);
        EXPECT_EQ(describe(items), c.expected) << c.name;
        EXPECT_EQ(decoder.pending, "") << c.name;
    }
}

TEST(TerminalDecoder, IncompleteSequencesWaitForTheirRest)
{
    KeyDecoder decoder;
    std::vector<InputItem> items;
    decodeInput(decoder, "\x1b[6", items);
    EXPECT_EQ(describe(items), "");
    decodeInput(decoder, ";3~\xc3", items);
    EXPECT_EQ(describe(items), "+56 +81e ~-81e ~-56");
    items.clear();
    decodeInput(decoder, "\xa9", items);
    EXPECT_EQ(describe(items), "+0'130' ~-0") << "a character split between reads";

    // A lone ESC is the Esc key once the wait is over; ESC and a letter is Alt and the letter.
    struct Flush {
        std::string bytes;
        std::string expected;
    };
    const Flush flushes[] = {
        {"\x1b", "+1 ~-1"},
        {"\x1bO", "+56 +42 +24 ~-24 ~-42 ~-56"},
        {"\x1b[1;", ""},
    };
    for (const Flush& f : flushes) {
        KeyDecoder d;
        std::vector<InputItem> out;
        decodeInput(d, f.bytes, out);
        EXPECT_EQ(describe(out), "");
        flushPendingInput(d, out);
        EXPECT_EQ(describe(out), f.expected);
        EXPECT_EQ(d.pending, "");
    }
}

} // namespace
} // namespace zeb
