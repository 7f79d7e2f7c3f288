// COPY and DISKCOPY. The engine copies file by file in slot order: each file's target name comes
// from the target pattern, an existing file of that name is written over (taking no new space),
// and copying stops when a file does not fit or would be copied onto itself. The screen side
// shows the two diskettes, moves each file's name across, and writes the outcome in the window.
#include "copy.h"

#include "dos_commands.h"
#include "dos_state.h"
#include "dos_window.h"
#include "engine/navigation.h"
#include "engine/pages.h"
#include "engine/waits.h"
#include "platform/console.h"
#include "platform/speaker.h"

namespace zeb {

namespace {

constexpr int maxFilesPerCopy = slotCount;
constexpr int listColumnA = 6;
constexpr int listColumnB = 54;
constexpr int firstListRow = 15;
constexpr int animationRow = 18;
constexpr int animationColumn = 37;
constexpr int animationWidth = 6;
constexpr int namePasses = 12;
constexpr float stepSeconds = 0.2f;
constexpr float iconSeconds = 0.5f;
constexpr int stepToneHz = 37;
constexpr int pictureUnitA = 79;
constexpr int pictureUnitB = 80;
constexpr int directionUnitA = 110; // copying from drive A
constexpr int directionUnitB = 111; // copying from drive B
constexpr int sameDriveUnitA = 117;
constexpr int sameDriveUnitB = 116;
constexpr int copyDoneUnit = 130; // over the arrow, once the copy is done
constexpr int copyStepsUnit = 131; // the same on the COPY page, with the steps still to take

int listColumnOf(std::string_view drive)
{
    return drive == "A" ? listColumnA : listColumnB;
}
int pictureOf(std::string_view drive)
{
    return drive == "A" ? pictureUnitA : pictureUnitB;
}
bool isDrive(std::string_view drive)
{
    return drive == "A" || drive == "B";
}

enum class CopyStep { noMoreFiles, copied, stopped };

// One file: the next source from copy.sourcePosition on, its target slot, the space check, the
// presenter, then the entry itself.
CopyStep copyOneFile(Diskettes& d, CopyState& copy, const CopyPresenter& present)
{
    const FoundEntry source = findEntry(d, copy.sourceDrive, copy.sourcePattern, copy.sourcePosition);
    if (!source.found) return CopyStep::noMoreFiles;
    copy.sourcePosition = source.position;
    copy.sourceName = source.entry.substr(0, patternLength);
    copy.targetName = makeTargetName(copy.targetPattern, copy.sourceName);
    const FoundEntry existing = findEntry(d, copy.targetDrive, copy.targetName, copy.targetPosition);
    if (existing.found && copy.targetDrive == copy.sourceDrive && copy.sourceName == copy.targetName) {
        copy.copyResult = 2;
        return CopyStep::stopped;
    }
    const int slot = existing.found ? existing.position : findFreeSlot(d, copy.targetDrive);
    if (!existing.found) {
        const int size = std::stoi(source.entry.substr(patternLength, 4));
        int& freeBytes = freeBytesOf(d, copy.targetDrive);
        // A full directory refuses the file like a full diskette does; with files of 1880 bytes
        // or more the space runs out first anyway.
        if (size > freeBytes || slot == 0) {
            copy.copyResult = 1;
            return CopyStep::stopped;
        }
        freeBytes -= size;
    }
    copy.targetPosition = slot;
    copy.movingIcon = fileIcon(source.entry);
    if (present) present(copy);
    std::string& target = directoryOf(d, copy.targetDrive);
    target.replace(
        static_cast<size_t>(slot - 1), slotLength, copy.targetName + source.entry.substr(patternLength));
    copy.copiedCount += 1;
    return CopyStep::copied;
}

void stepTone(Course& c)
{
    readSoundOff(c);
    if (!c.engine.soundOff) tone(c.machine, stepToneHz, 1);
}

void writeAnimation(Course& c, std::string_view text)
{
    locate(c.machine, animationRow, animationColumn, 0);
    printLine(c.machine, text);
}

enum class Direction { rightward, leftward };

// The name moves through the six-column window, then the file's icon shows there for a moment.
void namePass(Course& c, const CopyState& copy, const std::string& name, Direction direction)
{
    if (direction == Direction::rightward) {
        for (int i = namePasses; i >= 1; --i) {
            writeAnimation(c, std::string_view(name).substr(static_cast<size_t>(i - 1), animationWidth));
            pauseFor(c, stepSeconds);
            stepTone(c);
        }
    } else {
        const std::string entering = std::string(animationWidth, ' ') + name;
        for (int i = 1; i <= namePasses; ++i) {
            writeAnimation(c, std::string_view(entering).substr(static_cast<size_t>(i - 1), animationWidth));
            pauseFor(c, stepSeconds);
            stepTone(c);
        }
    }
    writeAnimation(c, copy.movingIcon);
    pauseFor(c, iconSeconds);
    writeAnimation(c, std::string(animationWidth, ' '));
}

void animateCopy(Course& c, const CopyState& copy)
{
    const bool fromA = copy.sourceDrive == "A";
    if (copy.sourceDrive != copy.targetDrive) {
        namePass(c, copy, copy.targetName, fromA ? Direction::rightward : Direction::leftward);
        return;
    }
    // Within one diskette the name goes out and comes back under its new name.
    namePass(c, copy, copy.sourceName, fromA ? Direction::rightward : Direction::leftward);
    namePass(c, copy, copy.targetName, fromA ? Direction::leftward : Direction::rightward);
}

void showCopyPictures(Course& c, DosState& dos)
{
    CopyState& copy = dos.copy;
    if (copy.picturesShown) return;
    copy.picturesShown = true;
    clearLowerArea(c);
    showFeedbackUnit(c, pictureOf(copy.sourceDrive));
    listFilesOnPicture(c, dos.diskettes, copy.sourceDrive, listColumnOf(copy.sourceDrive));
    const bool fromA = copy.sourceDrive == "A";
    if (copy.targetDrive == copy.sourceDrive) {
        showFeedbackUnit(c, fromA ? sameDriveUnitA : sameDriveUnitB);
        showFeedbackUnit(c, fromA ? directionUnitA : directionUnitB);
        return;
    }
    showFeedbackUnit(c, pictureOf(copy.targetDrive));
    listFilesOnPicture(c, dos.diskettes, copy.targetDrive, listColumnOf(copy.targetDrive));
    showFeedbackUnit(c, fromA ? directionUnitA : directionUnitB);
}

// What the learner sees of one file: the pictures (first file only), the target's list line
// blanked, the name travelling across, and the new list line.
void presentCopy(Course& c, DosState& dos)
{
    const CopyState& copy = dos.copy;
    if (dos.dosCommandNumber != diskcopyNumber) showCopyPictures(c, dos);
    const int row = firstListRow + (copy.targetPosition - 1) / 16;
    const int column = listColumnOf(copy.targetDrive);
    locate(c.machine, row, column, 0);
    printLine(c.machine, std::string(18, ' '));
    animateCopy(c, copy);
    locate(c.machine, row, column, 0);
    printLine(c.machine, copy.targetName + copy.movingIcon);
}

void printCountLine(Course& c, int count)
{
    // The count as the integer-to-text conversion gives it: a blank for the sign, the digits.
    printLine(c.machine, "         " + std::string(" ") + std::to_string(count) + " File(s) copied");
}

void copyError(Course& c, DosState& dos, std::string_view message, int unit)
{
    clearLowerArea(c);
    nextDosLine(c, dos);
    printLine(c.machine, message);
    nextDosLine(c, dos);
    printCountLine(c, dos.copy.copiedCount);
    showFeedbackUnit(c, unit);
    dos.dosErrorShown = 1;
}

} // namespace

std::string makeTargetName(std::string_view targetPattern, std::string_view sourceName)
{
    if (targetPattern.empty()) return std::string(sourceName);
    std::string name(targetPattern);
    for (size_t i = 0; i < name.size() && i < sourceName.size(); ++i) {
        if (name[i] == '?') name[i] = sourceName[i];
    }
    return name;
}

CopyOutcome copyFiles(Diskettes& d, CopyState& copy, std::string_view sourceWord, std::string_view targetWord,
    const CopyPresenter& present)
{
    copy.copiedCount = 0;
    const FileSpec source = parseFileSpec(sourceWord);
    if (!isDrive(source.drive)) return CopyOutcome::invalidDrive;
    if (source.pattern.empty()) return CopyOutcome::noSourceNamed;
    copy.sourcePattern = source.pattern;
    copy.sourceDrive = source.drive;
    const FoundEntry first = findEntry(d, copy.sourceDrive, copy.sourcePattern, 1);
    if (!first.found) return CopyOutcome::sourceNotFound;
    copy.sourcePosition = first.position;
    copy.sourceName = first.entry.substr(0, patternLength);
    // The target is looked at only once a source file is known to be there.
    const FileSpec target = parseFileSpec(targetWord);
    if (!isDrive(target.drive)) return CopyOutcome::invalidDrive;
    copy.targetDrive = target.drive;
    copy.targetPattern = target.pattern;
    // A target that names no file before its dot (B:.X) would make entries with a blank name,
    // which a directory reads as free slots: such a target keeps the source's names instead.
    if (!copy.targetPattern.empty() && copy.targetPattern[0] == ' ') copy.targetPattern.clear();
    copy.targetName = makeTargetName(copy.targetPattern, copy.sourceName);
    if (findEntry(d, copy.targetDrive, copy.targetName, 1).found && copy.targetDrive == copy.sourceDrive &&
        copy.sourceName == copy.targetName) {
        return CopyOutcome::ontoItself;
    }
    copy.sourcePosition = 1;
    copy.targetPosition = 1;
    copy.copyResult = 0;
    copy.picturesShown = false;
    for (int i = 0; i < maxFilesPerCopy && copy.copyResult == 0; ++i) {
        copyOneFile(d, copy, present);
        copy.sourcePosition += slotLength;
        copy.targetPosition = 1;
    }
    if (copy.copyResult == 1) return CopyOutcome::insufficientSpace;
    if (copy.copyResult == 2) return CopyOutcome::ontoItself;
    return CopyOutcome::success;
}

void copyCommand(Course& c, DosState& dos)
{
    CopyState& copy = dos.copy;
    copy.savedUnit = c.tables.unitNumber;
    nextDosWord(dos);
    const std::string sourceWord = dos.dosWord;
    nextDosWord(dos);
    const std::string targetWord = dos.dosWord;
    const CopyOutcome outcome = copyFiles(
        dos.diskettes, copy, sourceWord, targetWord, [&](const CopyState&) { presentCopy(c, dos); });
    switch (outcome) {
    case CopyOutcome::invalidDrive:
        nextDosLine(c, dos);
        clearLowerArea(c);
        printLine(c.machine, "Invalid drive specification");
        showFeedbackUnit(c, 75);
        dos.dosErrorShown = 1;
        return;
    case CopyOutcome::noSourceNamed:
        clearLowerArea(c);
        nextDosLine(c, dos);
        printLine(c.machine, "Invalid number of parameters");
        showFeedbackUnit(c, 112);
        dos.dosErrorShown = 1;
        return;
    case CopyOutcome::sourceNotFound: copyError(c, dos, "File not found", 113); return;
    case CopyOutcome::ontoItself: copyError(c, dos, "File cannot be copied onto itself", 114); return;
    case CopyOutcome::insufficientSpace: copyError(c, dos, "Insufficient disk space", 115); return;
    case CopyOutcome::success: break;
    }
    dos.input.inputKey.clear();
    if (dos.dosCommandNumber == diskcopyNumber) {
        c.tables.unitNumber = copy.savedUnit;
        return;
    }
    nextDosLine(c, dos);
    printCountLine(c, copy.copiedCount);
    // The arrow between the pictures gives way to the next step (on the COPY page, to the steps
    // its instruction gave); the pictures stay until the next command.
    showUnit(c, c.engine.page == copyPage ? copyStepsUnit : copyDoneUnit);
    c.tables.unitNumber = copy.savedUnit;
}

void diskcopyCommand(Course& c, DosState& dos)
{
    Machine& m = c.machine;
    CopyState& copy = dos.copy;
    nextDosWord(dos);
    const bool fromA = dos.dosWord == "A:";
    nextDosWord(dos);
    if (!fromA || dos.dosWord != "B:") {
        clearLowerArea(c);
        showFeedbackUnit(c, 123);
        dos.dosErrorShown = 1;
        return;
    }
    std::string answer = "Y";
    while (answer == "Y") {
        nextDosLine(c, dos);
        printLine(m, "Insert source diskette in drive A:");
        nextDosLine(c, dos);
        printLine(m, "Insert target diskette in drive B:");
        nextDosLine(c, dos);
        printLine(m, "Strike any key when ready");
        clearLowerArea(c);
        nextDosLine(c, dos);
        showFeedbackUnit(c, 118);
        showFeedbackUnit(c, 119);
        showFeedbackUnit(c, 120);
        waitAnyKey(c, dos);
        nextDosLine(c, dos);
        printLine(m, "Copying 9 sectors per track, 1 side(s)");
        nextDosLine(c, dos);
        copy.picturesShown = false;
        copy.sourceDrive = "A";
        copy.targetDrive = "B";
        showCopyPictures(c, dos);
        emptyDriveB(dos.diskettes);
        drawRequest(c, 14, 53, 10, 25, blankUnit, 7, 0);
        dos.input.inputLine = "A:*.* B:";
        dos.dosWordPosition = 0;
        copyCommand(c, dos);
        nextDosLine(c, dos);
        printLine(m, "Copy complete");
        nextDosLine(c, dos);
        nextDosLine(c, dos);
        printLine(m, "Copy another (Y/N)?");
        clearLowerArea(c);
        showFeedbackUnit(c, 121);
        answer = askYesNo(c, dos, 33);
    }
    if (c.engine.navCommand != NavCommand::none) return;
    clearLowerArea(c);
    showFeedbackUnit(c, 122);
}

} // namespace zeb
