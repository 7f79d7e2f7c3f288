// COPY and DISKCOPY on the simulated diskettes. The copy engine itself is pure (directories and
// free space in, outcome out); what the learner sees of each file (the diskette pictures, the
// travelling name, the new list line) is handed in as a presenter called once per file, between
// the space check and the writing of the entry.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "diskettes.h"

namespace zeb {

struct Course;
struct DosState;

// Valid during one COPY or DISKCOPY.
struct CopyState {
    int copiedCount = 0;
    int savedUnit = 0; // unitNumber when the command started
    std::string sourceDrive = "A";
    std::string sourcePattern;
    std::string targetDrive = "A";
    std::string targetPattern; // 12 characters, or empty: the copy keeps the source's name
    int sourcePosition = 1; // slot of the file being copied; next search starts there
    std::string sourceName; // characters 1 to 12 of the source entry
    std::string targetName;
    int targetPosition = 1;
    int copyResult = 0; // 0 going on, 1 not enough space, 2 onto itself
    bool picturesShown = false;
    std::string movingIcon;
};

enum class CopyOutcome {
    success,
    invalidDrive,
    noSourceNamed,
    sourceNotFound,
    ontoItself,
    insufficientSpace
};

// Called for each file once its target slot is known and its space taken, before the entry is
// written: `copy` holds source and target names, target slot and the icon.
using CopyPresenter = std::function<void(const CopyState& copy)>;

// Every '?' of the pattern takes the source name's character at the same place; an empty pattern
// gives the source name itself.
std::string makeTargetName(std::string_view targetPattern, std::string_view sourceName);

// Copies every file of the source file specification to the target, at most five, in slot order.
// Files copied before an error stay copied; copy.copiedCount counts them.
CopyOutcome copyFiles(Diskettes& d, CopyState& copy, std::string_view sourceWord, std::string_view targetWord,
    const CopyPresenter& present);

void copyCommand(Course& c, DosState& dos);
void diskcopyCommand(Course& c, DosState& dos);

} // namespace zeb
