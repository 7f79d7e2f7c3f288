// The two simulated diskettes of the DOS practice: their directories of five 32-character slots
// and free space, file specifications turned into 12-character search patterns, the pattern
// match and the slot searches (all pure), and what is drawn from them: the file lists on the
// diskette pictures and the DIR command.
#pragma once

#include <string>
#include <string_view>

namespace zeb {

struct Course;
struct DosState;

constexpr int slotLength = 32;
constexpr int slotCount = 5;
constexpr int directoryLength = slotLength * slotCount; // 160
constexpr int disketteBytes = 10240;
constexpr int lastSlotPosition = slotLength * (slotCount - 1) + 1; // 129
constexpr int patternLength = 12; // name, separator, extension

// Slot k (1..5) starts at character 32 x (k - 1) + 1; operations name a slot by that position.
struct Diskettes {
    std::string directoryA = std::string(directoryLength, ' ');
    std::string directoryB = std::string(directoryLength, ' ');
    int freeBytesA = disketteBytes;
    int freeBytesB = disketteBytes;
};

// "A" names drive A; any other text names drive B (callers accept only "A" and "B").
std::string& directoryOf(Diskettes& d, std::string_view drive);
const std::string& directoryOf(const Diskettes& d, std::string_view drive);
int& freeBytesOf(Diskettes& d, std::string_view drive);

// The first contents: FRIENDS, UFOS.1 and UFOS.2 on drive A, drive B empty.
void resetDiskettes(Diskettes& d);
// Drive B's directory all blanks and its whole space free (FORMAT, DISKCOPY).
void emptyDriveB(Diskettes& d);

// The entry of the slot at `position` (32 characters).
std::string slotAt(const std::string& directory, int position);
bool isFreeSlot(const std::string& directory, int position);

struct FileSpec {
    std::string drive = "A"; // the text before the first ':', or "A"
    std::string pattern; // 12 characters, or empty when the word names no file
};

// From an upper-case word: drive, name cut to 8, extension cut to 3, the first '*' of each part
// made '?' and the part filled with '?' (otherwise blanks).
FileSpec parseFileSpec(std::string_view word);
// Each of the 12 positions: '?' in the pattern, or the same character.
bool matchesPattern(std::string_view pattern, std::string_view entry);

struct FoundEntry {
    bool found = false;
    int position = 0;
    std::string entry;
};

// The first used slot from `from` on that matches.
FoundEntry findEntry(const Diskettes& d, std::string_view drive, std::string_view pattern, int from);
// The first slot of 32 blanks; 0 when the directory has none.
int findFreeSlot(const Diskettes& d, std::string_view drive);
// Faces for a file stamped "p" (afternoon), omega and intersection signs otherwise.
std::string fileIcon(std::string_view entry);

// The file list on a diskette picture: slot k on row 15 + 2 (k - 1) at `column` (6 for A, 54 for
// B), name and icon. Gives the number of files listed.
int listFilesOnPicture(Course& c, const Diskettes& d, std::string_view drive, int column);
void dirCommand(Course& c, DosState& dos);

} // namespace zeb
