// The copy engine on small directories: target names, the outcomes of COPY, the space and
// onto-itself checks, and DISKCOPY's whole-diskette copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lessons/dos/copy.h"

namespace zeb {
namespace {

TEST(DosCopy, MakeTargetNameFillsTheQuestionMarksFromTheSource)
{
    // clang-format off
    const struct {
        const char* pattern;
        const char* source;
        const char* target;
    } cases[] = {
        {"", "FRIENDS     ", "FRIENDS     "},
        {"????????????", "UFOS     1  ", "UFOS     1  "},
        {"?????????BAK", "UFOS     1  ", "UFOS     BAK"},
        {"?????????X  ", "UFOS     2  ", "UFOS     X  "},
        {"X        ???", "UFOS     1  ", "X        1  "},
        {"NEW         ", "FRIENDS     ", "NEW         "},
        {"F?S?????    ", "UFOS     1  ", "FFSS        "},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(makeTargetName(c.pattern, c.source), c.target) << c.pattern;
}

struct CopyRun {
    CopyOutcome outcome = CopyOutcome::success;
    int copied = 0;
    std::vector<std::string> presented; // "target name@slot" as the presenter saw them
};

CopyRun copy(Diskettes& d, const char* source, const char* target)
{
    CopyRun run;
    CopyState state;
    run.outcome = copyFiles(d, state, source, target, [&](const CopyState& s) {
        run.presented.push_back(s.targetName + "@" + std::to_string(s.targetPosition));
    });
    run.copied = state.copiedCount;
    return run;
}

Diskettes firstContents()
{
    Diskettes d;
    resetDiskettes(d);
    return d;
}

// The names in a directory's used slots, in slot order.
std::vector<std::string> namesOn(const Diskettes& d, const char* drive)
{
    std::vector<std::string> names;
    const std::string& directory = directoryOf(d, drive);
    for (int position = 1; position <= lastSlotPosition; position += slotLength) {
        if (!isFreeSlot(directory, position)) names.push_back(directory.substr(position - 1, patternLength));
    }
    return names;
}

TEST(DosCopy, OutcomesOfTheFirstContents)
{
    // clang-format off
    const struct {
        const char* source;
        const char* target;
        CopyOutcome outcome;
        int copied;
        int freeB;
    } cases[] = {
        {"FRIENDS", "B:", CopyOutcome::success, 1, 8360},
        {"*.*", "B:", CopyOutcome::success, 3, 4412},
        {"UFOS.*", "B:", CopyOutcome::success, 2, 6292},
        {"C:FRIENDS", "B:", CopyOutcome::invalidDrive, 0, 10240},
        {"FRIENDS", "C:", CopyOutcome::invalidDrive, 0, 10240},
        {"X", "C:", CopyOutcome::sourceNotFound, 0, 10240},   // the target is looked at later
        {"", "", CopyOutcome::noSourceNamed, 0, 10240},
        {"A:", "B:", CopyOutcome::noSourceNamed, 0, 10240},
        {"UFOS", "B:", CopyOutcome::sourceNotFound, 0, 10240},
        {"B:*.*", "A:", CopyOutcome::sourceNotFound, 0, 10240},
        {"FRIENDS", "", CopyOutcome::ontoItself, 0, 10240},
        {"FRIENDS", "A:", CopyOutcome::ontoItself, 0, 10240},
        {"*.*", "A:", CopyOutcome::ontoItself, 0, 10240},
    };
    // clang-format on
    for (const auto& c : cases) {
        Diskettes d = firstContents();
        const CopyRun run = copy(d, c.source, c.target);
        EXPECT_EQ(run.outcome, c.outcome) << c.source << " " << c.target;
        EXPECT_EQ(run.copied, c.copied) << c.source << " " << c.target;
        EXPECT_EQ(d.freeBytesB, c.freeB) << c.source << " " << c.target;
        EXPECT_EQ(d.freeBytesA, 4412) << c.source << " " << c.target;
    }
}

TEST(DosCopy, CopyIntoItsOwnDriveStopsWhenACopyBecomesTheSource)
{
    Diskettes d = firstContents();
    const CopyRun run = copy(d, "*.*", "A:*.X");
    EXPECT_EQ(run.outcome, CopyOutcome::ontoItself);
    EXPECT_EQ(run.copied, 3);
    EXPECT_EQ(
        run.presented, (std::vector<std::string>{"FRIENDS  X  @97", "UFOS     X  @129", "UFOS     X  @129"}));
    EXPECT_EQ(namesOn(d, "A"),
        (std::vector<std::string>{
            "FRIENDS     ", "UFOS     1  ", "UFOS     2  ", "FRIENDS  X  ", "UFOS     X  "}));
    EXPECT_EQ(d.freeBytesA, 4412 - 1880 - 1974); // the overwrite took no space
    EXPECT_EQ(slotAt(d.directoryA, 129), "UFOS     X  1974 12-25-79 12:00a");
}

TEST(DosCopy, WithinOneDriveUnderANewName)
{
    Diskettes d = firstContents();
    const CopyRun run = copy(d, "FRIENDS", "A:FRIEND2");
    EXPECT_EQ(run.outcome, CopyOutcome::success);
    EXPECT_EQ(run.presented, std::vector<std::string>{"FRIEND2     @97"});
    EXPECT_EQ(slotAt(d.directoryA, 97), "FRIEND2     1880 12-31-79 12:06p"); // keeps its icon
    EXPECT_EQ(d.freeBytesA, 4412 - 1880);
}

TEST(DosCopy, WritingOverAFileTakesNoSpace)
{
    Diskettes d = firstContents();
    EXPECT_EQ(copy(d, "UFOS.1", "B:NEW").outcome, CopyOutcome::success);
    EXPECT_EQ(d.freeBytesB, 8266);
    EXPECT_EQ(copy(d, "FRIENDS", "B:NEW").outcome, CopyOutcome::success);
    EXPECT_EQ(d.freeBytesB, 8266);
    EXPECT_EQ(slotAt(d.directoryB, 1), "NEW         1880 12-31-79 12:06p");
    EXPECT_EQ(copy(d, "*.*", "B:").copied, 3);
    EXPECT_EQ(copy(d, "*.*", "B:").copied, 3); // the second time writes over
    EXPECT_EQ(namesOn(d, "B"),
        (std::vector<std::string>{"NEW         ", "FRIENDS     ", "UFOS     1  ", "UFOS     2  "}));
    EXPECT_EQ(d.freeBytesB, 8266 - 1880 - 1974 - 1974);
}

TEST(DosCopy, CopiesUntilTheDisketteIsFull)
{
    Diskettes d = firstContents();
    EXPECT_EQ(copy(d, "*.*", "B:").copied, 3); // 10240 - 5828 = 4412 left
    EXPECT_EQ(copy(d, "FRIENDS", "B:F1").copied, 1); // 2532 left
    const CopyRun full = copy(d, "*.*", "B:*.C"); // FRIENDS.C fits, UFOS.C does not
    EXPECT_EQ(full.outcome, CopyOutcome::insufficientSpace);
    EXPECT_EQ(full.copied, 1);
    EXPECT_EQ(d.freeBytesB, 652);
    EXPECT_EQ(namesOn(d, "B").size(), 5u);
    EXPECT_EQ(copy(d, "UFOS.1", "B:").outcome, CopyOutcome::success); // written over: no space
    const CopyRun none = copy(d, "UFOS.1", "B:U9");
    EXPECT_EQ(none.outcome, CopyOutcome::insufficientSpace);
    EXPECT_EQ(none.copied, 0);
    EXPECT_TRUE(none.presented.empty());
}

TEST(DosCopy, FromDriveBBackToDriveA)
{
    Diskettes d = firstContents();
    copy(d, "UFOS.1", "B:MOON");
    const CopyRun run = copy(d, "B:MOON", "A:");
    EXPECT_EQ(run.outcome, CopyOutcome::success);
    EXPECT_EQ(slotAt(d.directoryA, 97), "MOON        1974 12-25-79 12:00a");
    EXPECT_EQ(d.freeBytesA, 4412 - 1974);
}

TEST(DosCopy, ATargetWithoutANameKeepsTheSourceNames)
{
    // B:.X would otherwise write entries with a blank name, which read as free slots.
    Diskettes d = firstContents();
    const CopyRun run = copy(d, "FRIENDS", "B:.X");
    EXPECT_EQ(run.outcome, CopyOutcome::success);
    EXPECT_EQ(namesOn(d, "B"), std::vector<std::string>{"FRIENDS     "});
    EXPECT_EQ(d.freeBytesB, 8360);
}

TEST(DosCopy, DiskcopyLeavesDriveBAnExactListOfDriveA)
{
    Diskettes d = firstContents();
    copy(d, "FRIENDS", "B:X");
    copy(d, "FRIENDS", "A:FRIEND2");
    emptyDriveB(d); // what DISKCOPY does first
    const CopyRun run = copy(d, "A:*.*", "B:");
    EXPECT_EQ(run.outcome, CopyOutcome::success);
    EXPECT_EQ(run.copied, 4);
    EXPECT_EQ(d.directoryB, d.directoryA);
    EXPECT_EQ(d.freeBytesB, d.freeBytesA);
}

} // namespace
} // namespace zeb
