// Command words of the DOS practice. The rules follow the machine's own interpreter: a word must
// equal a whole table word (DI and DIRX are unknown), and only blanks separate words, so that
// DIR/W typed without a blank is one unknown word.
#include "dos_commands.h"

namespace zeb {

namespace {

constexpr int fieldLength = 8;

// The character at position p (from 1), or none beyond the end: the end is not a blank.
bool isBlankAt(std::string_view line, int p)
{
    return p >= 1 && p <= static_cast<int>(line.size()) && line[static_cast<size_t>(p - 1)] == ' ';
}

} // namespace

std::string upperCaseWord(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return upper;
}

std::string nextDosWord(std::string_view line, int& position)
{
    const int length = static_cast<int>(line.size());
    int p = position + 1;
    // Stops at the last character even when it is a blank: a line ending in blanks yields an
    // empty word after its last real word.
    while (isBlankAt(line, p) && p < length) p += 1;
    const int start = p;
    while (!isBlankAt(line, p) && p <= length) p += 1;
    position = p;
    if (start >= p) return "";
    return upperCaseWord(line.substr(static_cast<size_t>(start - 1), static_cast<size_t>(p - start)));
}

int lookUpDosCommand(std::string_view word)
{
    const int lastStart = static_cast<int>(dosCommandTable.size()) - fieldLength;
    int position = 1;
    std::string_view field; // "" at first: an empty word never enters the loop
    while (field != word && position < lastStart) {
        field = dosCommandTable.substr(static_cast<size_t>(position - 1), fieldLength);
        const size_t blank = field.find(' ');
        if (blank != std::string_view::npos) field = field.substr(0, blank);
        position += fieldLength;
    }
    position -= fieldLength;
    return (position + 7) / fieldLength;
}

} // namespace zeb
