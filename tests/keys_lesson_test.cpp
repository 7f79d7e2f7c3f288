// Section 3, the special keys, on the headless host: the way out of the exploration, keys shown
// with their pages and blinking on the picture (Shift and Enter in two parts at once), the lock
// keys and their lights, the 18-second limit, the function-key block, page 7's Num Lock and
// page 8's lights, and no port written on a monochrome display. The runs that show the most
// keep their screens and traces as golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/startup.h"
#include "engine/title.h"
#include "engine/waits.h"
#include "golden.h"
#include "lessons/keyboard/key_lighting.h"
#include "lessons/page_only/page_sections.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "scripted_course.h"

namespace zeb {
namespace {

using test::eventsOf;
using test::TraceEvent;
using test::traceEvents;

Options keysPage(int page, DisplayKind display = DisplayKind::colour80)
{
    return test::pageOptions(3, page, display);
}

// Section 4 replaced by a page that waits for a command, so that these runs do not depend on
// the printer lesson's animation.
void installSectionFourStandIn(Course& course)
{
    course.sectionHandlers[4] = [](Course& c) {
        runSectionPages(c, [](Course& page) {
            setColor(page.machine, 14, 0, 0);
            clearScreen(page.machine);
            printText(page.machine, "section 4");
            waitForCommand(page);
        });
    };
}

HeadlessResult runKeys(const Options& options, const std::string& script, const std::string& golden = "")
{
    const HeadlessResult run = test::runScriptedCourse(options, script, installSectionFourStandIn);
    EXPECT_EQ(run.status, 0) << run.errors;
    if (!golden.empty()) {
        test::expectGoldenRun("keys_" + golden, run);
    }
    return run;
}

// The attribute bytes of the `attrs` lines, in order.
std::vector<std::vector<int>> attributeRows(const std::string& screens)
{
    std::vector<std::vector<int>> rows;
    std::istringstream lines(screens);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("attrs ")) continue;
        std::istringstream fields(line.substr(6));
        int row = 0;
        fields >> row;
        std::vector<int> cells;
        std::string hex;
        while (fields >> hex) cells.push_back(std::stoi(hex, nullptr, 16));
        rows.push_back(cells);
    }
    return rows;
}

// Every cell of columns first..last holds `attribute`.
bool allOf(const std::vector<int>& row, int first, int last, int attribute)
{
    for (int column = first; column <= last; ++column) {
        if (row.at(column - 1) != attribute) return false;
    }
    return true;
}

constexpr int lit = 0x07; // light grey on black
constexpr int normal = 0x70; // the picture's black on light grey

std::vector<std::string> lightsOf(const std::vector<TraceEvent>& events)
{
    std::vector<std::string> lights;
    for (const TraceEvent& e : eventsOf(events, "lights")) lights.push_back(e.arguments);
    return lights;
}

TEST(SpecialKeys, PgDnOnPageNineGoesStraightToSectionFourAndPgUpComesBackToPageNine)
{
    const HeadlessResult run = runKeys(keysPage(9), R"(
wait 0.5
screen
press PgDn
wait 1
expect 1 1 section 4
press PgUp
wait 1
screen
)",
        "leave_forwards");
    const std::vector<TraceEvent> events = traceEvents(run.trace);
    EXPECT_TRUE(eventsOf(events, "page", "3 10").empty()) << "page 10 is never shown that way";
    EXPECT_EQ(eventsOf(events, "page", "4 1").size(), 1u);
    EXPECT_EQ(eventsOf(events, "page", "3 9").size(), 2u);
    // Mode 2 for the exploration, 1 again on leaving; the next-page click twice: leaving the
    // exploration sounds it once more.
    std::vector<std::string> modes;
    for (const TraceEvent& e : eventsOf(events, "mode")) modes.push_back(e.arguments);
    EXPECT_EQ(modes, (std::vector<std::string>{"1", "2", "1", "2"}));
    EXPECT_EQ(eventsOf(events, "tone", "75 1").size(), 2u);
    EXPECT_NE(run.screens.rfind("Try the keys"), std::string::npos);
}

TEST(SpecialKeys, AShowsPageFortyBlinkingThenBSwitchesAtOnceToPageFiftyEight)
{
    // A's cap: rows 7 to 9, columns 14 to 18; B's: rows 9 to 11, columns 32 to 36. A key lit
    // alone shows its face lit, columns 15 to 17 and 33 to 35: the edges it shares with unlit
    // neighbours stay as they are.
    std::string script = "wait 0.5\npress A\nwait 0.1\nscreen\n";
    for (int i = 0; i < 8; ++i) script += "wait 0.25\nattrs 8\nattrs 10\n";
    script += "press B\nwait 0.1\nscreen\n";
    for (int i = 0; i < 8; ++i) script += "wait 0.25\nattrs 8\nattrs 10\n";
    const HeadlessResult run = runKeys(keysPage(9), script, "a_then_b");
    const size_t pageA = run.screens.find("The A key");
    const size_t pageB = run.screens.find("The B key");
    ASSERT_NE(pageA, std::string::npos);
    ASSERT_NE(pageB, std::string::npos);
    EXPECT_LT(pageA, pageB);
    const auto rows = attributeRows(run.screens);
    ASSERT_EQ(rows.size(), 32u);
    int aLit = 0, aNormal = 0, bLit = 0, bNormal = 0;
    for (int i = 0; i < 8; ++i) {
        const std::vector<int>& a = rows[2 * i];
        EXPECT_TRUE(allOf(a, 15, 17, lit) || allOf(a, 15, 17, normal)) << "A's face changes whole";
        (allOf(a, 15, 17, lit) ? aLit : aNormal) += 1;
        EXPECT_TRUE(allOf(a, 18, 22, normal)) << "the edge shared with S, and S, stay";
        EXPECT_TRUE(allOf(a, 13, 14, normal)) << "so does the edge shared with Ctrl";
        EXPECT_TRUE(allOf(rows[2 * i + 1], 32, 36, normal)) << "B rests while A blinks";
    }
    for (int i = 8; i < 16; ++i) {
        const std::vector<int>& b = rows[2 * i + 1];
        EXPECT_TRUE(allOf(b, 33, 35, lit) || allOf(b, 33, 35, normal)) << "B's face changes whole";
        (allOf(b, 33, 35, lit) ? bLit : bNormal) += 1;
        EXPECT_TRUE(allOf(rows[2 * i], 14, 18, normal)) << "A is left as it was";
    }
    EXPECT_GE(aLit, 3);
    EXPECT_GE(aNormal, 3);
    EXPECT_GE(bLit, 3);
    EXPECT_GE(bNormal, 3);
    const std::vector<TraceEvent> events = traceEvents(run.trace);
    EXPECT_TRUE(eventsOf(events, "lights", "4").empty());
}

TEST(SpecialKeys, CapsLockTwiceSwitchesItsLightOnWithPageNinetyNineThenOffWithPageNinetyFive)
{
    const HeadlessResult run = runKeys(keysPage(9), R"(
wait 0.5
press CapsLock
wait 0.5
screen
press CapsLock
wait 0.5
screen
)",
        "caps_twice");
    const size_t on = run.screens.find("Caps Lock on: the letters come out as capitals");
    const size_t off = run.screens.find("Caps Lock off: the letters come out small");
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(off, std::string::npos);
    EXPECT_LT(on, off);
    EXPECT_EQ(lightsOf(traceEvents(run.trace)), (std::vector<std::string>{"0", "4", "0"}));
}

TEST(SpecialKeys, AKeyLeftAloneForEighteenSecondsGivesPageTenBack)
{
    const HeadlessResult run = runKeys(keysPage(9), R"(
wait 0.5
press Q
wait 17.5
expect 15 4 The Q key
wait 1.5
expect 15 4 Try another key
attrs 6
)");
    const auto rows = attributeRows(run.screens);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(allOf(rows[0], 13, 17, normal)) << "Q is left unlit";
}

TEST(SpecialKeys, PgUpDuringADemonstrationReturnsToPageTenAndOnlyThenLeaves)
{
    const HeadlessResult run = runKeys(keysPage(9), R"(
wait 0.5
press Tab
wait 1
expect 15 4 Tab
press PgUp
wait 1
expect 15 4 Try another key
press PgUp
wait 1
expect 15 4 The lock keys, Ctrl and Alt
)");
    const std::vector<TraceEvent> events = traceEvents(run.trace);
    EXPECT_EQ(eventsOf(events, "page", "3 8").size(), 1u);
    EXPECT_EQ(eventsOf(events, "tone", "150 1").size(), 2u) << "PgUp's click, sounded twice on leaving";
}

TEST(SpecialKeys, KeysOfTwoPartsBlinkTogetherAndALockKeyStaysLitUntilTheNextKey)
{
    // Each part: a row through it and its columns, without the edges it shares with unlit keys.
    // Both Shift keys blink as one, so do the two parts of Enter; a lock key stays lit, without
    // blinking, until the next key puts it back.
    struct Part {
        int row, first, last;
    };
    const struct {
        const char* key;
        bool blinks;
        std::vector<Part> parts;
    } cases[] = {
        {"LShift", true, {{10, 8, 15}, {10, 57, 67}}},
        {"RShift", true, {{10, 8, 15}, {10, 57, 67}}},
        {"Enter", true, {{6, 62, 67}, {8, 59, 67}}},
        {"CapsLock", false, {{12, 60, 67}}},
        {"NumLock", false, {{4, 72, 73}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        std::string script = std::string("wait 0.5\npress ") + k.key + "\n";
        auto sample = [&k, &script] {
            for (const Part& p : k.parts) script += "attrs " + std::to_string(p.row) + "\n";
        };
        for (int i = 0; i < 8; ++i) {
            script += "wait 0.25\n";
            sample();
        }
        script += "press P\nwait 0.2\n";
        sample();
        const auto rows = attributeRows(runKeys(keysPage(9), script).screens);
        const size_t n = k.parts.size();
        ASSERT_EQ(rows.size(), 9 * n);
        int litSamples = 0;
        int normalSamples = 0;
        for (size_t i = 0; i < 8; ++i) {
            const bool allLit = [&] {
                for (size_t j = 0; j < n; ++j) {
                    if (!allOf(rows[i * n + j], k.parts[j].first, k.parts[j].last, lit)) return false;
                }
                return true;
            }();
            const bool allNormal = [&] {
                for (size_t j = 0; j < n; ++j) {
                    if (!allOf(rows[i * n + j], k.parts[j].first, k.parts[j].last, normal)) return false;
                }
                return true;
            }();
            EXPECT_TRUE(allLit || allNormal) << "every part changes with the others, sample " << i;
            litSamples += allLit ? 1 : 0;
            normalSamples += allNormal ? 1 : 0;
        }
        if (k.blinks) {
            EXPECT_GE(litSamples, 3);
            EXPECT_GE(normalSamples, 3);
        } else {
            EXPECT_EQ(litSamples, 8);
        }
        for (size_t j = 0; j < n; ++j) {
            EXPECT_TRUE(allOf(rows[8 * n + j], k.parts[j].first, k.parts[j].last, normal))
                << "put back once the next key is shown";
        }
    }
}

TEST(SpecialKeys, FunctionKeyLightsTheBlockAndBlinksInsideItThenTheBlockIsRestored)
{
    // F1's cap: rows 3 to 5, columns 1 to 4; the block: columns 1 to 7 of rows 3 to 13.
    std::string script = "wait 0.5\npress F1\n";
    for (int i = 0; i < 8; ++i) script += "wait 0.25\nattrs 4\nattrs 12\n";
    script += "press PgDn\nwait 0.5\nattrs 4\nattrs 12\n";
    const HeadlessResult run = runKeys(keysPage(9), script, "function_key");
    const auto rows = attributeRows(run.screens);
    ASSERT_EQ(rows.size(), 18u);
    int f1Normal = 0;
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(allOf(rows[2 * i], 5, 7, lit)) << "F2 stays lit with the block";
        EXPECT_TRUE(allOf(rows[2 * i + 1], 1, 7, lit)) << "F9 and F10 too";
        EXPECT_TRUE(allOf(rows[2 * i], 1, 4, lit) || allOf(rows[2 * i], 1, 4, normal));
        if (allOf(rows[2 * i], 1, 4, normal)) ++f1Normal;
        EXPECT_TRUE(allOf(rows[2 * i], 8, 12, normal)) << "the grave accent key stays outside";
    }
    EXPECT_GE(f1Normal, 3);
    EXPECT_TRUE(allOf(rows[16], 1, 7, normal));
    EXPECT_TRUE(allOf(rows[17], 1, 7, normal));
}

TEST(SpecialKeys, PageSevenSwitchesNumLockAndItsKeypadPictureEveryTwoAndAQuarterSeconds)
{
    const HeadlessResult run = runKeys(keysPage(7), R"(
wait 0.5
expect 15 52 Num Lock on:
wait 2.25
expect 15 52 Num Lock off:
wait 2.25
expect 15 52 Num Lock on:
wait 2.3
press PgDn
wait 0.5
)");
    const std::vector<TraceEvent> events = traceEvents(run.trace);
    const std::vector<TraceEvent> lights = eventsOf(events, "lights");
    ASSERT_GE(lights.size(), 5u);
    for (size_t i = 0; i + 1 < 4; ++i) {
        EXPECT_EQ(lights[i].arguments, i % 2 == 0 ? "2" : "0");
        EXPECT_NEAR(lights[i + 1].at - lights[i].at, 2.25, 0.12);
    }
    // Leaving page 7 puts the light out, and page 8 lights all three, which stay on.
    EXPECT_EQ(lights[lights.size() - 2].arguments, "0");
    EXPECT_EQ(lights.back().arguments, "7");
}

TEST(SpecialKeys, TheLessonNeverChangesTheMachinesLockStates)
{
    const HeadlessResult run = runKeys(keysPage(8), R"(
wait 0.5
press PgDn
wait 0.5
press NumLock
wait 0.5
press ScrollLock
wait 0.5
press PgDn
wait 0.5
press PgUp
wait 0.5
expect 15 4 The lock keys, Ctrl and Alt
)");
    // 7 on page 8, 0 on page 9, then the lesson's own lights: never the machine's (a lock key
    // in mode 2 toggles no lock state, and the keyboard service sends no lights of its own),
    // off on leaving, and all on again on page 8.
    EXPECT_EQ(lightsOf(traceEvents(run.trace)), (std::vector<std::string>{"7", "0", "2", "3", "0", "7"}));
}

TEST(SpecialKeys, MonochromeWritesNoPortAtTheStart)
{
    const HeadlessResult mono =
        runKeys(keysPage(1, DisplayKind::monochrome80), "wait 0.5\nscreen\nattrs 1\n");
    EXPECT_EQ(mono.trace.find("port 0x3C"), std::string::npos) << mono.trace;
    const HeadlessResult colour = runKeys(keysPage(1), "wait 0.5\n");
    EXPECT_NE(colour.trace.find("port 0x3C0 0x30"), std::string::npos);
    EXPECT_NE(colour.trace.find("port 0x3C1 0x08"), std::string::npos);
}

// The rows of the first screen printed, as characters.
std::vector<std::u32string> screenRows(const std::string& screens)
{
    std::vector<std::u32string> rows;
    std::istringstream lines(screens);
    std::string line;
    std::getline(lines, line); // --- screen T
    while (std::getline(lines, line) && line != "---") {
        std::u32string row;
        decodeUtf8(line, row);
        rows.push_back(row);
    }
    return rows;
}

// A line or corner of the box-drawing block.
bool isBoxCharacter(char32_t c)
{
    return c >= 0x2500 && c <= 0x257F;
}

TEST(SpecialKeys, EveryKeyRectangleLiesOnItsCapOfThePicture)
{
    // The picture as page 2 shows it, rows 1 to 13.
    const HeadlessResult run = runKeys(keysPage(2), "wait 0.5\nscreen\n");
    const std::vector<std::u32string> rows = screenRows(run.screens);
    ASSERT_GE(rows.size(), 13u);
    auto at = [&rows](int row, int column) { return rows.at(row - 1).at(column - 1); };
    TitleState title;
    fillKeyboardRects(title);
    const KeyParts parts = keyPictureParts(title.keyboardRects);
    for (int scan = 1; scan <= 84; ++scan) {
        const KeyRect& r = parts[scan];
        SCOPED_TRACE("scan code " + std::to_string(scan));
        const int bottom = r.row + r.rows - 1;
        const int right = r.column + r.columns - 1;
        for (int row = r.row; row <= bottom; ++row) {
            EXPECT_TRUE(isBoxCharacter(at(row, r.column))) << "left edge, row " << row;
            EXPECT_TRUE(isBoxCharacter(at(row, right))) << "right edge, row " << row;
        }
        for (int column = r.column; column <= right; ++column) {
            EXPECT_TRUE(isBoxCharacter(at(r.row, column))) << "top edge, column " << column;
            // Enter is an L: its rectangle is the upper part, open at the bottom into the lower.
            if (scan != 28) {
                EXPECT_TRUE(isBoxCharacter(at(bottom, column))) << "bottom edge, column " << column;
            }
        }
        for (int row = r.row + 1; row < bottom; ++row) {
            for (int column = r.column + 1; column < right; ++column) {
                // A label may draw with a horizontal line (Backspace's arrow), never an edge.
                EXPECT_FALSE(isBoxCharacter(at(row, column)) && at(row, column) != U'─')
                    << "another edge inside, row " << row << ", column " << column;
            }
        }
    }
}

TEST(SpecialKeys, SectionTwoBlinksTheSameKeyRectanglesTwelveRowsLower)
{
    TitleState title;
    fillKeyboardRects(title);
    const struct {
        int scan;
        BlinkRect rect;
    } keys[] = {{1, escRect}, {73, pageUpRect}, {81, pageDownRect}, {56, altRect}};
    const KeyParts parts = keyPictureParts(title.keyboardRects);
    for (const auto& k : keys) {
        const KeyRect& r = parts[k.scan];
        EXPECT_EQ(k.rect.row, r.row + 12) << k.scan;
        EXPECT_EQ(k.rect.column, r.column) << k.scan;
        EXPECT_EQ(k.rect.columns, r.columns) << k.scan;
        EXPECT_EQ(r.rows, 3) << k.scan;
    }
}

TEST(KeyLighting, ASharedEdgeIsLitOnlyWhileEveryKeyThatOwnsItIsLit)
{
    TitleState title;
    fillKeyboardRects(title);
    const KeyParts parts = keyPictureParts(title.keyboardRects);
    // The arrows of page 6 around keypad 5 (76), Ctrl and Alt of page 8 around the left Shift.
    const std::vector<int> arrowsLit = {72, 75, 77, 80};
    const std::vector<int> ctrlAndAltLit = {29, 56};
    const struct {
        const char* name;
        const std::vector<int>& litParts;
        int row, column;
        bool lit;
    } cases[] = {
        {"keypad 8's face", arrowsLit, 6, 72, true},
        {"keypad 8's arrow, in keypad 9's table rectangle", arrowsLit, 6, 73, true},
        {"the edge between keypad 8 and unlit 9", arrowsLit, 6, 74, false},
        {"keypad 5's top edge, under lit 8", arrowsLit, 7, 72, false},
        {"keypad 5's left edge, beside lit 4", arrowsLit, 8, 71, false},
        {"keypad 5's face", arrowsLit, 8, 72, false},
        {"keypad 4's outer edge", arrowsLit, 8, 68, true},
        {"Ctrl's edge with the left Shift", ctrlAndAltLit, 9, 10, false},
        {"Alt's edge with the left Shift", ctrlAndAltLit, 11, 10, false},
        {"Alt's bottom edge, the picture's end", ctrlAndAltLit, 13, 10, true},
        {"the frame beside the space bar", {57}, 12, 16, false},
    };
    for (const auto& k : cases) {
        const auto partLit = [&k](int part) {
            return std::find(k.litParts.begin(), k.litParts.end(), part) != k.litParts.end();
        };
        EXPECT_EQ(cellLit(parts, k.row, k.column, partLit), k.lit) << k.name;
    }
    // Both neighbours lit: the edge between them is lit too.
    const auto bothShifts = [](int part) { return part == 42 || part == 44; };
    EXPECT_TRUE(cellLit(parts, 10, 16, bothShifts)) << "the left Shift's edge with Z";
    for (int part = 1; part < keyPartCount; ++part) {
        const CellPlace own = ownCell(parts, part);
        EXPECT_TRUE(rectContains(parts[part], own.row, own.column)) << part;
        for (int other = 1; other < keyPartCount; ++other) {
            EXPECT_FALSE(other != part && rectContains(parts[other], own.row, own.column))
                << part << " " << other;
        }
    }
}

} // namespace
} // namespace zeb
