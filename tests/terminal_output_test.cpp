// The terminal host's screen encoder: the look of the machine's cells (colour and monochrome
// rules, blinking, code page 437), and the escape sequences that update a terminal, in the
// three colour modes.
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/host/terminal_notices.h"
#include "platform/host/terminal_output.h"
#include "platform/settings.h"

namespace zeb {
namespace {

// Follows two steps: frameOfMachine turns the machine's cells into a TerminalFrame, and
// encodeFrame turns a frame into the bytes that bring a terminal up to date. The encoder tests
// fill frames by hand and compare the bytes as text with the escape character made readable, while
// the look tests stop at the cells. A ShownScreen carries what the terminal holds from one
// encodeFrame call to the next, so the calls inside a test depend on their order. Further tests
// cover the colour tables, the status line and the notices.
std::string visible(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    return out;
}

TerminalCell& cell(TerminalFrame& frame, int row, int column)
{
    // Rows and columns count from 1 and the cells lie row after row: with 80 columns, row 3,
    // column 80 is index 2 * 80 + 79 = 239.
    return frame.cells[(row - 1) * screenColumns + (column - 1)];
}

TerminalCell cell(const TerminalFrame& frame, int row, int column)
{
    return frame.cells[(row - 1) * screenColumns + (column - 1)];
}

// A shown screen that already holds `frame`, as after a first full drawing.
ShownScreen shownAfter(const TerminalFrame& frame, const EncoderSettings& settings)
{
    ShownScreen shown;
    // The bytes are dropped: the call is made for its effect on shown, so that the caller's next
    // encodeFrame gives just the differences.
    encodeFrame(frame, shown, settings);
    return shown;
}

TEST(TerminalEncoder, WritesOnlyChangedCellsWithTheirColours)
{
    struct Case {
        ColourMode mode;
        std::string expected;
    };
    // The origin 2;3 takes the cell at row 1, column 1, so row 3, column 80 goes to 3 + 2 - 1 = 4
    // and 80 + 3 - 1 = 82. B needs neither a move nor colours, since writing A left the cursor
    // beside it with the same colours set. In the 256-colour case 0xFFFF55 is step 5, 5, 1 of the
    // colour cube: 16 + 36 * 5 + 6 * 5 + 1 = 227.
    const Case cases[] = {
        {ColourMode::direct,
            "\\e[2;3H\\e[38;2;255;255;85;48;2;0;0;170mAB\\e[4;82H\\e[38;2;170;85;0;48;2;0;0;0m░"},
        {ColourMode::palette16, "\\e[2;3H\\e[93;44mAB\\e[4;82H\\e[33;40m░"},
        {ColourMode::indexed256, "\\e[2;3H\\e[38;5;227;48;5;19mAB\\e[4;82H\\e[38;5;130;48;5;16m░"},
    };
    for (const Case& c : cases) {
        EncoderSettings settings;
        settings.colours = c.mode;
        settings.originRow = 2;
        settings.originColumn = 3;
        TerminalFrame frame;
        ShownScreen shown = shownAfter(frame, settings);
        cell(frame, 1, 1) = {U'A', 0xFFFF55, 0x0000AA, false};
        cell(frame, 1, 2) = {U'B', 0xFFFF55, 0x0000AA, false};
        cell(frame, 3, 80) = {U'░', 0xAA5500, 0x000000, false};
        EXPECT_EQ(visible(encodeFrame(frame, shown, settings)), c.expected)
            << "mode " << static_cast<int>(c.mode);
        // The call above also brought shown up to date, so the same frame again must give no
        // bytes, not even a cursor move.
        EXPECT_EQ(encodeFrame(frame, shown, settings), "") << "nothing changed";
    }
}

// NO_COLOR: the terminal's own colours, and only bold, reverse and underline.
TEST(TerminalEncoder, WithoutColoursOnlyBoldReverseAndUnderline)
{
    EncoderSettings settings;
    settings.colours = ColourMode::none;
    settings.boldInk = 0xFFFFFF;
    TerminalFrame frame;
    ShownScreen shown;
    EXPECT_EQ(visible(encodeFrame(frame, shown, settings).substr(0, 20)), "\\e[?25l\\e[0m\\e[2J\\e[1;1H");
    cell(frame, 1, 1) = {U'A', 0xFFFFFF, 0x000000, false}; // bright
    cell(frame, 1, 2) = {U'r', 0x000000, 0xAAAAAA, false}; // reverse
    cell(frame, 1, 3) = {U'u', 0xAAAAAA, 0x000000, true}; // underlined
    cell(frame, 1, 4) = {U'n', 0xAAAAAA, 0x000000, false};
    EXPECT_EQ(visible(encodeFrame(frame, shown, settings)), "\\e[1;1H\\e[1mA\\e[22;7mr\\e[4;27mu\\e[24mn");
}

TEST(TerminalEncoder, FirstFrameClearsInTheBorderColourAndDrawsEveryCell)
{
    EncoderSettings settings;
    TerminalFrame frame;
    frame.border = 0x0000AA;
    ShownScreen shown;
    const std::string out = encodeFrame(frame, shown, settings);
    // These 44 bytes count an escape as one. The border colour has to be set as paper before the
    // erase, because the terminal fills the erased screen with the paper in force.
    EXPECT_EQ(visible(out.substr(0, 44)), "\\e[?25l\\e[0;38;2;0;0;0;48;2;0;0;170m\\e[2J\\e[1;1H");
    // The escape sequences sent here hold no blanks, so the blanks are the cells drawn: 25 * 80 =
    // 2000. A cursor-shape sequence does hold one and would upset the count if the frame showed
    // its cursor.
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), screenRows * screenColumns);
    // A new border colour means a new clear.
    frame.border = 0x000000;
    EXPECT_NE(encodeFrame(frame, shown, settings).find("\x1b[2J"), std::string::npos);
}

TEST(TerminalEncoder, ReplacesTheCursorAfterGlyphsThatMayDrawWide)
{
    EncoderSettings settings;
    TerminalFrame frame;
    ShownScreen shown = shownAfter(frame, settings);
    // A terminal may give this face two columns, which leaves its cursor off the expected place.
    // The next cell therefore gets its own move, 1;2, while b follows the plain letter a without
    // one.
    cell(frame, 1, 1).glyph = U'☺';
    cell(frame, 1, 2).glyph = U'a';
    cell(frame, 1, 3).glyph = U'b';
    EXPECT_EQ(visible(encodeFrame(frame, shown, settings)), "\\e[1;1H☺\\e[1;2Hab");
}

TEST(TerminalEncoder, CursorShapeVisibilityAndSynchronizedFrames)
{
    EncoderSettings settings;
    TerminalFrame frame;
    ShownScreen shown = shownAfter(frame, settings);
    frame.cursorShown = true;
    frame.cursorRow = 5;
    frame.cursorColumn = 7;
    // The cursor is switched on last, so it does not show at its old place. Shapes 4 and 2 are the
    // steady underline and block, as the frames themselves do the blinking.
    EXPECT_EQ(visible(encodeFrame(frame, shown, settings)), "\\e[4 q\\e[5;7H\\e[?25h");
    frame.cursorShown = false; // the blink's hidden half
    EXPECT_EQ(visible(encodeFrame(frame, shown, settings)), "\\e[?25l");
    frame.cursorShown = true;
    frame.cursorShape = CursorShape::block;
    EXPECT_EQ(visible(encodeFrame(frame, shown, settings)), "\\e[2 q\\e[5;7H\\e[?25h");
    // Drawing a cell hides the cursor first and puts it back after.
    settings.synchronizedOutput = true;
    cell(frame, 1, 1).glyph = U'x';
    // The block shape was sent by the call before and is not repeated; the place is, because
    // drawing x moved the terminal's cursor. The pair ?2026h and ?2026l encloses the whole update.
    EXPECT_EQ(visible(encodeFrame(frame, shown, settings)),
        "\\e[?2026h\\e[?25l\\e[1;1Hx\\e[5;7H\\e[?25h\\e[?2026l");
    EXPECT_EQ(encodeFrame(frame, shown, settings), "");
}

TEST(TerminalLook, ColourAttributesBlinkingAndCodePage)
{
    Machine m;
    cellAt(m, 1, 1) = {'X', 0x9E}; // blinking yellow on blue
    cellAt(m, 1, 2) = {0x01, 0x1F}; // the smiling face
    cellAt(m, 1, 3) = {0xB0, 0x06}; // light shade in brown
    const LookOptions colour;
    TerminalFrame shown = frameOfMachine(m, colour, 0);
    EXPECT_EQ(cell(shown, 1, 1), (TerminalCell{U'X', 0xFFFF55, 0x0000AA, false}));
    EXPECT_EQ(cell(shown, 1, 2), (TerminalCell{U'☺', 0xFFFFFF, 0x0000AA, false}));
    EXPECT_EQ(cell(shown, 1, 3), (TerminalCell{U'░', 0xAA5500, 0x000000, false}));
    // The counts 15 and 16 sit on either side of the change from shown to blank, and 32 is a full
    // period after 0.
    EXPECT_EQ(cell(frameOfMachine(m, colour, 15), 1, 1).glyph, U'X');
    EXPECT_EQ(cell(frameOfMachine(m, colour, 16), 1, 1).glyph, U' ') << "blinked off";
    EXPECT_EQ(cell(frameOfMachine(m, colour, 32), 1, 1).glyph, U'X');
    m.video.blinkEnabled = false; // bit 7 is now the bright background
    // Count 16 would blank the character if bit 7 still meant blinking. Now the paper takes all
    // four upper bits: 0x9E gives paper 9, bright blue, under the same ink 14.
    EXPECT_EQ(cell(frameOfMachine(m, colour, 16), 1, 1), (TerminalCell{U'X', 0xFFFF55, 0x5555FF, false}));
}

TEST(TerminalLook, MonochromeAttributes)
{
    Machine m;
    setDisplayKind(m, DisplayKind::monochrome80);
    cellAt(m, 1, 1) = {'u', 0x01}; // underline
    cellAt(m, 1, 2) = {'r', 0x70}; // reverse
    cellAt(m, 1, 3) = {'b', 0x00}; // blank
    cellAt(m, 1, 4) = {'h', 0x0F}; // bright
    LookOptions mono;
    mono.monochrome = true;
    mono.phosphor = Phosphor::amber;
    const uint32_t normal = phosphorColour(Phosphor::amber, false);
    const uint32_t bright = phosphorColour(Phosphor::amber, true);
    TerminalFrame frame = frameOfMachine(m, mono, 0);
    EXPECT_EQ(cell(frame, 1, 1), (TerminalCell{U'u', normal, 0, true}));
    EXPECT_EQ(cell(frame, 1, 2), (TerminalCell{U'r', 0, normal, false}));
    EXPECT_EQ(cell(frame, 1, 3).glyph, U' ');
    EXPECT_EQ(cell(frame, 1, 4), (TerminalCell{U'h', bright, 0, false}));
}

TEST(TerminalLook, CursorFromScanLinesAndBlinkPhase)
{
    struct Case {
        int start, stop;
        bool monochrome;
        CursorShape shape;
    };
    // Both ends count: 6 to 7 is two of the colour cell's eight lines, and 4 to 7 is four, enough
    // for a block. The monochrome cell has 14 lines, 0 to 13.
    const Case cases[] = {
        {6, 7, false, CursorShape::underline}, // the colour display's usual cursor
        {0, 7, false, CursorShape::block}, {4, 7, false, CursorShape::block}, // half the cell
        {11, 12, true, CursorShape::underline}, // the monochrome display's usual cursor
        {0, 13, true, CursorShape::block}, {7, 1, false, CursorShape::block}, // wrapping round the cell
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cursorShapeOf(c.start, c.stop, c.monochrome), c.shape) << c.start << "-" << c.stop;
    }
    Machine m;
    m.video.cursorRow = 25;
    m.video.cursorColumn = 80;
    EXPECT_TRUE(frameOfMachine(m, {}, 0).cursorShown);
    EXPECT_FALSE(frameOfMachine(m, {}, 8).cursorShown) << "the cursor's hidden half";
    EXPECT_TRUE(frameOfMachine(m, {}, 16).cursorShown);
    m.video.cursorVisible = false;
    EXPECT_FALSE(frameOfMachine(m, {}, 0).cursorShown);
    // Made visible again, with count 0 below, so that the scan lines alone are left to hide the
    // cursor.
    m.video.cursorVisible = true;
    m.video.cursorStartLine = 9; // past the colour cell's eight lines
    m.video.cursorStopLine = 10;
    EXPECT_FALSE(frameOfMachine(m, {}, 0).cursorShown);
}

TEST(TerminalColours, NearestEntriesOfTheTables)
{
    EXPECT_EQ(nearestIndexed256(0x000000), 16);
    EXPECT_EQ(nearestIndexed256(0xFFFFFF), 231);
    EXPECT_EQ(nearestIndexed256(0xAA5500), 130);
    // Entry 248 has the grey level 8 + 10 * 16 = 168, two away from 0xAA = 170, while the cube's
    // closest level is 175.
    EXPECT_EQ(nearestIndexed256(0xAAAAAA), 248); // the grey ramp is nearer than the cube
    EXPECT_EQ(nearestIndexed256(0x555555), 240);
    // The terminal's entries run black, red, green, yellow, blue, ...: the machine's blue (1) is
    // the terminal's entry 4, and its brown (6) takes the place of yellow (3).
    const std::array<uint32_t, 16> ansi = terminalPaletteOrder(colourPalette);
    // The two orders differ by exchanging bits 0 and 2 of the number: entry 3 (011) takes the
    // machine's 6 (110), and entry 14 (1110) its 11 (1011).
    EXPECT_EQ(ansi[1], 0xAA0000u);
    EXPECT_EQ(ansi[3], 0xAA5500u);
    EXPECT_EQ(ansi[4], 0x0000AAu);
    EXPECT_EQ(ansi[14], 0x55FFFFu);
    EXPECT_EQ(nearestPaletteEntry(0xAA5500, ansi), 3);
    EXPECT_EQ(nearestPaletteEntry(0xAB5601, ansi), 3);
    // An entry takes 20 bytes here, 18 for the setting and two for its terminator, so 40 bytes are
    // exactly two entries.
    EXPECT_EQ(visible(paletteLoadSequence(ansi).substr(0, 40)),
        "\\e]4;0;rgb:00/00/00\\e\\\\e]4;1;rgb:aa/00/00\\e\\");
}

std::string rowText(const TerminalFrame& frame, int row)
{
    std::string line;
    for (int column = 1; column <= screenColumns; ++column) appendUtf8(line, cell(frame, row, column).glyph);
    return line;
}

TEST(TerminalScreen, StatusLineSaysHowToQuitWhateverElseItSays)
{
    struct Case {
        StatusLine line;
        std::vector<std::string> shows;
    };
    const std::string longNotice =
        "Printing to /home/learner/.local/share/zebprimer/printout-20261224-0600.txt";
    const std::string queueNotice = "The print queue did not take the printout (Device Fault): lp: "
                                    "Destination \"office\" is not accepting jobs.";
    const Case cases[] = {
        {{capsLight, AwaitedKey::none, "", false, ""},
            {"PgDn/PgUp page", "Alt+PgDn/PgUp section", "F12 keys  F12 Q quits"}},
        {{0, AwaitedKey::ctrlAltDel, "", false, ""}, {"F12 D gives Ctrl+Alt+Del", "F12 Q quits"}},
        {{0, AwaitedKey::printScreen, "", false, ""}, {"F12 P gives Shift+PrtSc", "F12 Q quits"}},
        // A notice too long for its room is shortened between words, keeping the end of what it
        // says; a path is never cut: one that does not fit is left out.
        {{0, AwaitedKey::none, queueNotice, false, ""},
            {" Scrl  The print ... is not accepting jobs.   F12 keys  F12 Q quits"}},
        {{0, AwaitedKey::ctrlBreak, longNotice, false, ""},
            {" Scrl  F12 B gives Ctrl+Break  ", "F12 Q quits"}},
        {{numLight, AwaitedKey::ctrlAltDel, "", true, ""},
            {"F12: Q quit  M map  B Ctrl+Break  P PrtSc  D Ctrl+Alt+Del  C/N/S locks  Esc back"}},
        // The learner's place comes whole after the lights, before the course's keys and a
        // notice, which take the room left.
        {{capsLight, AwaitedKey::none, "", false, "2 Moving \u00B7 page 3 of 8"},
            {" Scrl  2 Moving \u00B7 page 3 of 8  PgDn/PgUp page", "F12 Q quits"}},
        {{0, AwaitedKey::none, longNotice, false, "7 BASIC \u00B7 page 14 of 14"},
            {" Scrl  7 BASIC \u00B7 page 14 of 14      ", "F12 Q quits"}},
    };
    for (const Case& c : cases) {
        TerminalFrame frame;
        fillStatusLine(frame, c.line);
        EXPECT_EQ(frame.rows, 26);
        const std::string line = rowText(frame, 26);
        SCOPED_TRACE(line);
        for (const std::string& shown : c.shows) EXPECT_NE(line.find(shown), std::string::npos) << shown;
        if (!c.line.prefixMenu) {
            EXPECT_EQ(line.substr(line.size() - 11), "F12 Q quits") << "at the right end";
            EXPECT_EQ(cell(frame, 26, 8).paper == 0x55FF55u, (c.line.lockLights & capsLight) != 0) << "Caps";
            EXPECT_EQ(cell(frame, 26, 2).paper == 0x55FF55u, (c.line.lockLights & numLight) != 0) << "Num";
        }
    }

    // In its first seconds a notice that does not fit has the line to itself, a line of whole
    // words at a time; one that fits stays beside the rest.
    const struct {
        std::string notice;
        int noticeLine;
        std::string shows;
    } alone[] = {
        {longNotice, 0, " " + longNotice + "    "},
        {queueNotice, 0, " The print queue did not take the printout (Device Fault): lp: Destination  "},
        {queueNotice, 1, " \"office\" is not accepting jobs." + std::string(47, ' ')},
        {"Printer output: ~/p.txt", 0, " Scrl  Printer output: ~/p.txt   "},
    };
    for (const auto& a : alone) {
        TerminalFrame frame;
        fillStatusLine(frame, StatusLine{capsLight, AwaitedKey::none, a.notice, false, "", a.noticeLine});
        EXPECT_NE(rowText(frame, 26).find(a.shows), std::string::npos) << rowText(frame, 26);
    }
    EXPECT_EQ(statusNoticeLineCount(queueNotice), 2u);
    EXPECT_EQ(statusNoticeLineCount(longNotice), 1u);

    // Without a status line the letters of F12 go over the last row while it waits.
    TerminalFrame frame;
    overlayPrefixMenu(frame);
    EXPECT_EQ(frame.rows, 25);
    EXPECT_EQ(rowText(frame, 25).rfind("F12 then:", 0), 0u);
    EXPECT_NE(rowText(frame, 25).find("Q quit"), std::string::npos);

    // The F12 key for an awaited key goes at the end of the last row where the page leaves it
    // blank, and nowhere else.
    TerminalFrame blank;
    EXPECT_TRUE(overlayAwaitedKey(blank, AwaitedKey::ctrlAltDel));
    EXPECT_EQ(rowText(blank, 25), std::string(55, ' ') + "F12 D gives Ctrl+Alt+Del ");
    TerminalFrame written;
    written.cells[24 * screenColumns + 70].glyph = U'x';
    EXPECT_FALSE(overlayAwaitedKey(written, AwaitedKey::ctrlBreak));
    EXPECT_EQ(rowText(written, 25), std::string(70, ' ') + "x" + std::string(9, ' '));
    EXPECT_FALSE(overlayAwaitedKey(blank, AwaitedKey::none));
}

TEST(TerminalScreen, TooSmallNoticeStartCardAndGrowRequest)
{
    // The phrases must stay unbroken even at 30 columns, since find would miss one split by a
    // cursor move.
    for (const auto& [rows, columns] : {std::pair{24, 80}, std::pair{20, 60}, std::pair{10, 30}}) {
        const std::string notice = visible(tooSmallSequence(rows, columns));
        SCOPED_TRACE(notice);
        EXPECT_NE(notice.find(std::to_string(columns) + " columns and"), std::string::npos);
        EXPECT_NE(notice.find("stands still"), std::string::npos);
        EXPECT_NE(notice.find("larger"), std::string::npos);
        EXPECT_NE(notice.find("Q quits"), std::string::npos);
    }
    const std::string card = visible(startCardSequence(25, 80));
    EXPECT_NE(card.find("F12 then Q    quits"), std::string::npos);
    EXPECT_NE(card.find("Press a key to begin."), std::string::npos);
    // A dimension that is large enough is kept and the other raised to its minimum, so the request
    // does not shrink the window.
    EXPECT_EQ(growRequestSequence(24, 80), "\x1b[8;25;80t");
    EXPECT_EQ(growRequestSequence(30, 70), "\x1b[8;30;80t");
}

} // namespace
} // namespace zeb
