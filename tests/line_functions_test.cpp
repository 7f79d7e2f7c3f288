// The line functions F1 to F5 on the typing area: text, cursor and the window on the screen
// after each, the cut stack across several cuts and pastes, and the printed bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "golden.h"
#include "lessons/keyboard/line_functions.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "typing_fixture.h"

namespace zeb {
namespace {

using namespace test;

struct LineFunctionsTest : TypingFixture {
    void restart()
    {
        t = TypingState{};
        clearTypingArea(course, t);
    }
    std::vector<TextLine> linesOf(int first, int last) const
    {
        return {t.text.lines.begin() + first, t.text.lines.begin() + last + 1};
    }
};

using LineFunction = void (*)(Course&, TypingState&);

TEST_F(LineFunctionsTest, OneFunctionAtATime)
{
    const TextLine hello = padded("hello world, how are you");
    // clang-format off
    const struct {
        const char* name;
        std::function<void(LineFunctionsTest&)> start;
        LineFunction function;
        int line, row, column, lastTextLine; // afterwards
        std::vector<std::pair<int, std::string>> lines; // text lines afterwards (padded)
    } cases[] = {
        {"F1 in the middle of a line on row 15 scrolls; the tail keeps its columns",
            [&](auto& f) { f.numberLines(20); f.t.text.lines[12] = hello; f.place(12, 15, 20); },
            splitLine, 12, 14, 20, 21,
            {{12, "hello world,"}, {13, std::string(12, ' ') + " how are you"}, {14, numberedLine(13)},
             {21, numberedLine(20)}}},
        {"F1 in the middle of a line on row 8 opens a line below it",
            [&](auto& f) { f.numberLines(20); f.t.text.lines[5] = hello; f.place(5, 8, 14); },
            splitLine, 5, 8, 14, 21,
            {{5, "hello "}, {6, "      world, how are you"}, {7, numberedLine(6)}}},
        {"F1 on row 14 writes the new line on row 15",
            [&](auto& f) { f.numberLines(20); f.t.text.lines[11] = hello; f.place(11, 14, 14); },
            splitLine, 11, 14, 14, 21,
            {{11, "hello "}, {12, "      world, how are you"}, {13, numberedLine(12)}}},
        {"F1 after the text of a line with a blank next line does nothing",
            [&](auto& f) { f.numberLines(3); f.t.text.lines[4] = hello; f.t.lastTextLine = 4; f.place(4, 7, 40); },
            splitLine, 4, 7, 40, 4, {{4, hello}, {5, ""}}},
        {"F1 after the text of a line with text on the next line inserts a blank line",
            [&](auto& f) { f.numberLines(5); f.place(2, 5, 40); },
            splitLine, 2, 5, 40, 6, {{2, numberedLine(2)}, {3, ""}, {4, numberedLine(3)}, {6, numberedLine(5)}}},
        {"F1 on column 73 does nothing",
            [&](auto& f) { f.numberLines(5); f.place(2, 5, 73); }, splitLine, 2, 5, 73, 5, {{3, numberedLine(3)}}},
        {"F1 with 55 lines of text does nothing",
            [&](auto& f) { f.numberLines(55); f.place(20, 5, 12); }, splitLine, 20, 5, 12, 55, {{20, numberedLine(20)}}},
        {"F2 with text after the cursor does nothing",
            [&](auto& f) { f.numberLines(5); f.place(2, 5, 10); }, joinNextLine, 2, 5, 10, 5,
            {{2, numberedLine(2)}, {3, numberedLine(3)}}},
        {"F2 at the end of a line joins the next line's text; the lines below move up",
            [&](auto& f) { f.numberLines(6); f.t.text.lines[1] = padded("ab"); f.t.text.lines[2] = padded("   cd  e");
                           f.place(1, 4, 11); },
            joinNextLine, 1, 4, 16, 6, {{1, "ab cd  e"}, {2, numberedLine(3)}, {5, numberedLine(6)}, {6, ""}}},
        {"F2 on row 15 joins a line below the window",
            [&](auto& f) { f.numberLines(20); f.t.text.lines[12] = padded("ab"); f.t.text.lines[13] = padded("cd");
                           f.place(12, 15, 10); },
            joinNextLine, 12, 15, 12, 20, {{12, "abcd"}, {13, numberedLine(14)}}},
        {"F2 with a blank next line takes that line out",
            [&](auto& f) { f.numberLines(6); f.t.text.lines[3] = blankLine(); f.place(2, 5, 40); },
            joinNextLine, 2, 5, 40, 6, {{2, numberedLine(2)}, {3, numberedLine(4)}, {5, numberedLine(6)}, {6, ""}}},
        {"F2 with a next line that does not fit cuts it after the room there is, even in a word",
            [&](auto& f) { f.numberLines(4); f.t.text.lines[1] = padded(std::string(60, 'a'));
                           f.t.text.lines[2] = padded("  bbbbbbbbbb ccc"); f.place(1, 4, 68); },
            joinNextLine, 2, 5, 16, 4,
            {{1, std::string(60, 'a') + "bbbbbb"}, {2, "bbbb ccc"}, {3, numberedLine(3)}}},
        {"F2 that fills the line to column 73 goes on to the next line",
            [&](auto& f) { f.numberLines(4); f.t.text.lines[1] = padded(std::string(60, 'a'));
                           f.t.text.lines[2] = padded("bbbbbb"); f.place(1, 4, 68); },
            joinNextLine, 2, 5, 8, 4, {{1, std::string(60, 'a') + "bbbbbb"}, {2, numberedLine(3)}}},
        {"F2 on line 55 does nothing",
            [&](auto& f) { f.numberLines(50); f.place(55, 15, 8); }, joinNextLine, 55, 15, 8, 50, {}},
        {"F3 on a line of the text takes it out",
            [&](auto& f) { f.numberLines(20); f.place(5, 8, 30); },
            cutLine, 5, 8, 30, 19, {{5, numberedLine(6)}, {19, numberedLine(20)}, {20, ""}}},
        {"F3 on row 15",
            [&](auto& f) { f.numberLines(20); f.place(12, 15, 30); },
            cutLine, 12, 15, 30, 19, {{12, numberedLine(13)}}},
        {"F3 on line 55",
            [&](auto& f) { f.numberLines(55); f.place(55, 15, 30); }, cutLine, 55, 15, 30, 54, {{55, ""}}},
        {"F3 below the text leaves the text as it was",
            [&](auto& f) { f.numberLines(3); f.place(9, 12, 30); }, cutLine, 9, 12, 30, 3, {{3, numberedLine(3)}}},
        {"F3 of the only line leaves lastTextLine at 1",
            [&](auto& f) { f.numberLines(1); f.place(1, 4, 30); }, cutLine, 1, 4, 30, 1, {{1, ""}}},
        {"F4 with an empty stack does nothing",
            [&](auto& f) { f.numberLines(3); f.place(2, 5, 30); }, pasteLine, 2, 5, 30, 3, {{2, numberedLine(2)}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        restart();
        c.start(*this);
        c.function(course, t);
        EXPECT_EQ(t.editLine, c.line) << c.name;
        EXPECT_EQ(t.editRow, c.row) << c.name;
        EXPECT_EQ(t.editColumn, c.column) << c.name;
        EXPECT_EQ(t.lastTextLine, c.lastTextLine) << c.name;
        for (const auto& [n, text] : c.lines)
            EXPECT_EQ(t.text.lines[n], padded(text)) << c.name << ", line " << n;
        expectScreenInStep(c.name);
    }
}

TEST_F(LineFunctionsTest, ThreeCutsThenThreePastesGiveTheTextBack)
{
    const struct {
        const char* name;
        int line, row;
    } places[] = {{"row 6", 3, 6}, {"row 15", 14, 15}, {"row 12 near the end", 17, 12}};
    for (const auto& p : places) {
        restart();
        numberLines(20);
        place(p.line, p.row, 20);
        const std::vector<TextLine> before = linesOf(1, 55);
        for (int i = 0; i < 3; ++i) cutLine(course, t);
        EXPECT_EQ(t.cutStack.cutCount, 3) << p.name;
        EXPECT_EQ(t.lastTextLine, 17) << p.name;
        EXPECT_EQ(t.text.lines[p.line], numberedLine(p.line + 3)) << p.name;
        expectScreenInStep(p.name);
        for (int i = 0; i < 3; ++i) pasteLine(course, t);
        EXPECT_EQ(t.cutStack.cutCount, 0) << p.name;
        EXPECT_EQ(linesOf(1, 55), before) << p.name;
        EXPECT_EQ(t.lastTextLine, 20) << p.name;
        expectScreenInStep(p.name);
    }
}

TEST_F(LineFunctionsTest, CutBelowTheTextStillFillsASlot)
{
    numberLines(3);
    place(9, 12, 8);
    cutLine(course, t);
    EXPECT_EQ(t.cutStack.cutCount, 1);
    EXPECT_EQ(t.cutStack.slots[1], blankLine());
    EXPECT_EQ(t.lastTextLine, 3);
}

TEST_F(LineFunctionsTest, FullStackAndFullTextRefuse)
{
    numberLines(55);
    place(30, 10, 8);
    for (int i = 0; i < 60; ++i) cutLine(course, t); // the last five find the stack full
    EXPECT_EQ(t.cutStack.cutCount, 55);
    EXPECT_EQ(t.lastTextLine, 29); // from the 27th cut on the cursor's line is below the text
    expectScreenInStep("55 cuts");

    // Back into a full text: the paste is refused, the stack keeps its line.
    restart();
    numberLines(55);
    place(30, 10, 8);
    t.cutStack.slots[1] = padded("cut line");
    t.cutStack.cutCount = 1;
    pasteLine(course, t);
    EXPECT_EQ(t.cutStack.cutCount, 1);
    EXPECT_EQ(t.lastTextLine, 55);
    EXPECT_EQ(t.text.lines[30], numberedLine(30));
    expectScreenInStep("paste into 55 lines");

    // On line 55 of a short text the paste would push line 55 out: refused, the stack and the
    // lines as they were, and the text now reaches line 55, the cursor's.
    restart();
    numberLines(10);
    place(55, 15, 8);
    t.cutStack.slots[1] = padded("cut line");
    t.cutStack.cutCount = 1;
    pasteLine(course, t);
    EXPECT_EQ(t.cutStack.cutCount, 1);
    EXPECT_EQ(t.lastTextLine, 55);
    EXPECT_EQ(t.text.lines[55], blankLine());
    expectScreenInStep("paste on line 55");

    // An empty stack: nothing at all, lastTextLine included.
    restart();
    numberLines(10);
    place(55, 15, 8);
    pasteLine(course, t);
    EXPECT_EQ(t.lastTextLine, 10);
}

TEST_F(LineFunctionsTest, PasteBelowTheTextRaisesLastTextLine)
{
    numberLines(3);
    place(9, 12, 8);
    t.cutStack.slots[1] = padded("cut line");
    t.cutStack.cutCount = 1;
    pasteLine(course, t);
    EXPECT_EQ(t.text.lines[9], padded("cut line"));
    EXPECT_EQ(t.lastTextLine, 10);
    expectScreenInStep("paste below the text");
}

TEST_F(LineFunctionsTest, PrintSendsEveryLineWithItsBlanksThenAFormFeed)
{
    const std::string path = privateTempPath("zeb-typing-print");
    std::filesystem::remove(path);
    ASSERT_TRUE(parsePrinterSetting("file:" + path, m.printer)); // as --printer gives it
    t.text.lines[1] = padded("Dear friend,");
    t.text.lines[3] = padded("  yours");
    t.lastTextLine = 3;
    printTypingText(course, t);
    const std::string expected =
        padded("Dear friend,") + "\r\n" + blankLine() + "\r\n" + padded("  yours") + "\r\n" + "\f\r\n";
    EXPECT_EQ(readFile(path), expected);
    std::filesystem::remove(path);
}

TEST_F(LineFunctionsTest, PrinterErrorsEndPrintingAndAreReturned)
{
    numberLines(4);
    for (const PrinterKind kind : {PrinterKind::none, PrinterKind::fault}) {
        m.printer.kind = kind;
        m.printer.fault = PrinterFault::paper;
        host.trace.clear();
        place(2, 5, 9);
        const std::vector<std::string> before = [&] {
            std::vector<std::string> rows;
            for (int row = 1; row <= screenRows; ++row) rows.push_back(rowText(m, row));
            return rows;
        }();
        EXPECT_EQ(printTypingText(course, t), kind == PrinterKind::none ? deviceUnavailable : outOfPaper);
        for (int row = 1; row <= screenRows; ++row) EXPECT_EQ(rowText(m, row), before[row - 1]);
        for (const std::string& line : host.trace) EXPECT_NE(line.rfind("print", 0), 0u) << line;
        EXPECT_TRUE(host.notices.empty());
    }
}

// A file printer whose folder is gone: nothing more is tried, not even the form feed, and no
// error leaves the function.
TEST_F(LineFunctionsTest, FilePrinterThatCannotWriteStopsAtOnce)
{
    numberLines(3);
    m.printer.kind = PrinterKind::file;
    m.printer.path = privateTempPath("zeb-no-such-folder") + "/out.txt";
    EXPECT_EQ(printTypingText(course, t), deviceFault);
    for (const std::string& line : host.trace) EXPECT_NE(line.rfind("print", 0), 0u) << line;
}

} // namespace
} // namespace zeb
