// The flowing-text animation. Stream 1 moves every step; the other streams and the two unit
// cycles take turns as the step's secondary routine, and each draws only on a multiple of its
// own period, so that between passes it stands still with its last frame.
#include "flowing_text.h"

#include <algorithm>

#include "engine/pages.h"
#include "platform/console.h"

namespace zeb {

namespace {

constexpr int cycleAFirstUnit = 41; // units 41 to 47
constexpr int cycleBFirstUnit = 48; // units 48 to 53

std::string blanks(int count)
{
    return std::string(static_cast<size_t>(count), ' ');
}

FlowTexts makeFlowTexts()
{
    const std::string sentence(flowSentence);
    const std::string reversed(sentence.rbegin(), sentence.rend());
    FlowTexts t;
    t.s1 = blanks(15) + reversed + blanks(20);
    t.s2a = blanks(6) + reversed + blanks(12);
    t.s2b = blanks(5) + sentence + blanks(16);
    t.s3a = blanks(20) + reversed + blanks(20);
    t.s3b = blanks(41) + sentence + blanks(6);
    t.s4a = blanks(7) + reversed + blanks(7);
    t.s4b = blanks(11) + sentence + blanks(7);
    t.s4c = blanks(21) + sentence + blanks(9);
    return t;
}

// Counts 1, 2, ..., 101 and then 1 again.
void countCall(int& count)
{
    count = count > 100 ? 1 : count + 1;
}

void printReverse(Course& c, std::string_view text)
{
    setColor(c.machine, 0, 7);
    printText(c.machine, text);
    setColor(c.machine, 7, 0);
}

void printReverseAt(Course& c, int row, int column, std::string_view text)
{
    locate(c.machine, row, column);
    printReverse(c, text);
}

// Left along row 14 from column 21 to 16, up through (13, 16), right along row 12 to column 21.
void streamTwo(Course& c, FlowState& f)
{
    const FlowTexts& t = flowTexts();
    countCall(f.c2);
    if (f.c2 % 12 != 0 && (f.k2 > 82 || f.k2 == 1)) return; // a pass starts on a multiple of 12
    if (f.k2 > 82) {
        f.k2 = 1;
        f.a2 = 81;
        f.b2 = 1;
    }
    printReverseAt(c, 12, 16, midText(t.s2a, f.a2 + 1, 6));
    if (f.k2 != 82) printReverseAt(c, 13, 16, midText(t.s2a, f.a2, 1));
    printReverseAt(c, 14, 16, midText(t.s2b, f.b2, 6));
    f.b2 += 1;
    f.a2 -= 1;
    f.k2 += 1;
}

// Right along row 12 from column 51 to 68, then up column 68 from row 11 to row 7.
void streamThree(Course& c, FlowState& f)
{
    const FlowTexts& t = flowTexts();
    countCall(f.c3);
    if (f.c3 % 6 != 0 && (f.k3 > 93 || f.k3 == 1)) return;
    if (f.c4 % 3 == 1) return;
    if (f.k3 > 93) {
        f.k3 = 1;
        f.e3 = 109;
    }
    locate(c.machine, 12, 51, 0);
    const int p = f.e3 - 19;
    if (p > 0) printReverse(c, midText(t.s3a, p, 18));
    f.e3 -= 1;
    int position = 109 - p;
    for (int row = 7; row <= 11; ++row) {
        printReverseAt(c, row, 68, midText(t.s3b, position, 1));
        position += 1;
    }
    f.k3 += 1;
}

// Right along row 10 from column 51 to 55, up through (9, 55), left along row 8 to column 49.
void streamFour(Course& c, FlowState& f)
{
    const FlowTexts& t = flowTexts();
    countCall(f.c4);
    if (f.c4 % 8 != 0 && (f.k4 > 87 || f.k4 == 1)) return;
    if (f.k4 > 87) {
        f.k4 = 1;
        f.e4 = 83;
    }
    locate(c.machine, 10, 51, 0);
    const int p = f.e4 - 3;
    if (p > 0) printReverse(c, midText(t.s4a, p, 5));
    const int position = 83 - p;
    printReverseAt(c, 9, 55, midText(t.s4b, position, 1));
    printReverseAt(c, 8, 49, midText(t.s4c, position + 3, 7));
    f.e4 -= 1;
    f.k4 += 1;
}

void unitCycleA(Course& c, FlowState& f)
{
    countCall(f.cA);
    if (f.cA % 4 != 0) return;
    if (f.uA > 6) f.uA = 0;
    showUnit(c, cycleAFirstUnit + f.uA);
    f.uA += 1;
}

void unitCycleB(Course& c, FlowState& f)
{
    countCall(f.cB);
    if (f.cB % 6 != 0) return;
    if (f.uB > 5) f.uB = 0;
    showUnit(c, cycleBFirstUnit + f.uB);
    f.uB += 1;
}

// Down column 7 from row 6 to row 9, then right along row 10 to column 21; 88 steps a cycle.
void streamOne(Course& c, FlowState& f)
{
    const FlowTexts& t = flowTexts();
    if (f.k1 > 88) {
        f.k1 = 1;
        f.e1 = 104;
    }
    locate(c.machine, 10, 7, 0);
    const int p = f.e1 - 16;
    if (p > 0) printReverse(c, midText(t.s1, p, 15));
    f.e1 -= 1;
    for (int i = 1; i <= 4; ++i) {
        const int q = p - i;
        locate(c.machine, 10 - i, 7);
        if (q > 0) printReverse(c, midText(t.s1, q, 1));
    }
}

} // namespace

const FlowTexts& flowTexts()
{
    static const FlowTexts texts = makeFlowTexts();
    return texts;
}

std::string_view midText(std::string_view text, int position, int count)
{
    if (position < 1 || position > static_cast<int>(text.size()) || count <= 0) return {};
    return text.substr(static_cast<size_t>(position - 1), static_cast<size_t>(count));
}

void flowStep(Course& c, FlowState& f)
{
    streamOne(c, f);
    switch (f.selector) {
    case 1:
    case 4: streamThree(c, f); break;
    case 2:
    case 6: streamFour(c, f); break;
    case 3: unitCycleA(c, f); break;
    case 5: streamTwo(c, f); break;
    default: unitCycleB(c, f); break;
    }
    f.selector = f.selector == 7 ? 1 : f.selector + 1;
    f.k1 += 1;
}

} // namespace zeb
