// The simulated diskettes, file specifications and DIR. Directory entries are kept exactly as
// DIR shows them: name (8), a blank, extension (3), size (4), a blank, date MM-DD-YY, a blank,
// time HH:MM and "a" or "p".
#include "diskettes.h"

#include <algorithm>

#include "dos_state.h"
#include "dos_window.h"
#include "platform/console.h"

namespace zeb {

namespace {

constexpr int firstListRow = 15;
constexpr int listRowStep = 2;
constexpr int listedUnit = 73; // what the list of files shows
constexpr int iconLength = 6;

constexpr std::string_view firstDirectoryA = "FRIENDS     1880 12-31-79 12:06p"
                                             "UFOS     1  1974 12-25-79 12:00a"
                                             "UFOS     2  1974 12-25-79 12:00a"
                                             "                                "
                                             "                                ";
static_assert(firstDirectoryA.size() == directoryLength);
constexpr int firstFreeBytesA = disketteBytes - 1880 - 1974 - 1974; // 4412

// The first '*' becomes '?' and the part is filled with '?' to `length`; without one, blanks.
std::string widenPart(std::string part, size_t length)
{
    const size_t star = part.find('*');
    if (star == std::string::npos) {
        part.resize(std::max(part.size(), length), ' ');
        return part;
    }
    part[star] = '?';
    part.resize(std::max(part.size(), length), '?');
    return part;
}

} // namespace

std::string& directoryOf(Diskettes& d, std::string_view drive)
{
    return drive == "A" ? d.directoryA : d.directoryB;
}

const std::string& directoryOf(const Diskettes& d, std::string_view drive)
{
    return drive == "A" ? d.directoryA : d.directoryB;
}

int& freeBytesOf(Diskettes& d, std::string_view drive)
{
    return drive == "A" ? d.freeBytesA : d.freeBytesB;
}

void resetDiskettes(Diskettes& d)
{
    d.directoryA = std::string(firstDirectoryA);
    d.freeBytesA = firstFreeBytesA;
    emptyDriveB(d);
}

void emptyDriveB(Diskettes& d)
{
    d.directoryB = std::string(directoryLength, ' ');
    d.freeBytesB = disketteBytes;
}

std::string slotAt(const std::string& directory, int position)
{
    return directory.substr(static_cast<size_t>(position - 1), slotLength);
}

bool isFreeSlot(const std::string& directory, int position)
{
    return directory[static_cast<size_t>(position - 1)] == ' ';
}

FileSpec parseFileSpec(std::string_view word)
{
    FileSpec spec;
    const size_t colon = word.find(':');
    if (colon != std::string_view::npos) {
        spec.drive = std::string(word.substr(0, colon));
        word = word.substr(colon + 1);
    }
    const size_t dot = word.find('.');
    if (dot == std::string_view::npos) {
        const std::string name(word.substr(0, 8));
        if (name.empty()) return spec; // a drive alone names no file
        spec.pattern = widenPart(name, 8) + "    "; // the separator and an empty extension
        return spec;
    }
    // The ninth character of the name part stands for the separator: '?' after a '*'.
    std::string name(word.substr(0, std::min<size_t>(dot, 8)));
    name = name.find('*') == std::string::npos ? widenPart(name, 8) + " " : widenPart(name, 9);
    const std::string extension(word.substr(dot + 1, 3));
    spec.pattern = name + widenPart(extension, 3);
    return spec;
}

bool matchesPattern(std::string_view pattern, std::string_view entry)
{
    if (pattern.size() < patternLength || entry.size() < patternLength) return false;
    for (size_t i = 0; i < patternLength; ++i) {
        if (pattern[i] != '?' && pattern[i] != entry[i]) return false;
    }
    return true;
}

FoundEntry findEntry(const Diskettes& d, std::string_view drive, std::string_view pattern, int from)
{
    const std::string& directory = directoryOf(d, drive);
    for (int position = std::max(from, 1); position <= lastSlotPosition; position += slotLength) {
        if (isFreeSlot(directory, position)) continue;
        std::string entry = slotAt(directory, position);
        if (matchesPattern(pattern, entry)) return {true, position, std::move(entry)};
    }
    return {};
}

int findFreeSlot(const Diskettes& d, std::string_view drive)
{
    const std::string& directory = directoryOf(d, drive);
    for (int position = 1; position <= lastSlotPosition; position += slotLength) {
        if (slotAt(directory, position) == std::string(slotLength, ' ')) return position;
    }
    return 0;
}

std::string fileIcon(std::string_view entry)
{
    const bool afternoon = entry.size() >= slotLength && entry[slotLength - 1] == 'p';
    const char first = afternoon ? '\x02' : '\xEA'; // black face / capital omega
    const char second = afternoon ? '\x01' : '\xEF'; // white face / intersection
    std::string icon;
    for (int i = 0; i < iconLength / 2; ++i) icon += std::string{first, second};
    return icon;
}

int listFilesOnPicture(Course& c, const Diskettes& d, std::string_view drive, int column)
{
    const std::string& directory = directoryOf(d, drive);
    int row = firstListRow;
    int count = 0;
    for (int position = 1; position <= lastSlotPosition; position += slotLength) {
        if (isFreeSlot(directory, position)) continue;
        const std::string entry = slotAt(directory, position);
        locate(c.machine, row, column, 0);
        printLine(c.machine, entry.substr(0, patternLength) + fileIcon(entry));
        row += listRowStep;
        count += 1;
    }
    return count;
}

namespace {

bool holdsNoFile(const std::string& directory)
{
    for (int position = 1; position <= lastSlotPosition; position += slotLength)
        if (!isFreeSlot(directory, position)) return false;
    return true;
}

} // namespace

void dirCommand(Course& c, DosState& dos)
{
    Machine& m = c.machine;
    nextDosWord(dos);
    FileSpec spec = parseFileSpec(dos.dosWord);
    if (spec.pattern.empty()) spec.pattern = std::string(patternLength, '?');
    if (spec.drive != "A" && spec.drive != "B") {
        nextDosLine(c, dos);
        clearLowerArea(c);
        printLine(m, "Invalid drive specification");
        showFeedbackUnit(c, 75);
        dos.dosErrorShown = 1;
        return;
    }
    nextDosLine(c, dos);
    printLine(m, spec.drive == "A" ? "Volume in drive A is ZEB" : "Volume in drive B has no label");
    nextDosLine(c, dos);
    printText(m, "Directory of ");
    printText(m, spec.drive);
    printLine(m, ":\\");
    const std::string& directory = directoryOf(dos.diskettes, spec.drive);
    int count = 0;
    for (int position = 1; position <= lastSlotPosition; position += slotLength) {
        if (isFreeSlot(directory, position)) continue;
        const std::string entry = slotAt(directory, position);
        if (!matchesPattern(spec.pattern, entry)) continue;
        count += 1;
        nextDosLine(c, dos);
        printLine(m, entry);
    }
    nextDosLine(c, dos);
    if (count == 0) {
        printLine(m, "File not found");
        clearLowerArea(c);
        // The FORMAT page says that its empty diskette answers so: the answer it foretold is no
        // mistake, and its steps stay.
        if (c.engine.page == formatPage && holdsNoFile(directory)) {
            showFeedbackUnit(c, dos.instructionUnit);
            return;
        }
        showFeedbackUnit(c, 74);
        dos.dosErrorShown = 1;
        return;
    }
    printLine(m,
        "      " + integerItem(count) + " File(s) " + integerItem(freeBytesOf(dos.diskettes, spec.drive)) +
            " bytes free");
    clearLowerArea(c);
    // Where DIR is one of the page's steps, the steps stay, with the list in the window.
    showFeedbackUnit(c, dirIsAStepOf(c.engine.page) ? dos.instructionUnit : listedUnit);
}

} // namespace zeb
