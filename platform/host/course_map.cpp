// The place in words and the course map (see course_map.h).
#include "platform/host/course_map.h"

#include <optional>
#include <utility>

#include "platform/course_outline.h"
#include "platform/cp437.h"
#include "platform/resident.h"
#include "platform/user_files.h"

namespace zeb {

namespace {

// The map's box on the screen: rows and columns, counted from 1, frame included.
constexpr int mapTop = 4;
constexpr int mapLeft = 8;
constexpr int mapWidth = 66;
constexpr int mapRows = 18;
constexpr int lineWidth = mapWidth - 6; // the text's room inside the frame
constexpr int nameWidth = 26;

constexpr uint8_t boxAttribute = 0x70; // black on light grey; reverse video in monochrome
constexpr uint8_t hereAttribute = 0x0F; // bright on black: the learner's section

bool sectionExists(int section)
{
    return section >= 1 && section <= static_cast<int>(courseOutline.size());
}

std::string pagesText(int pages)
{
    return (pages < 10 ? " " : "") + std::to_string(pages) + (pages == 1 ? " page " : " pages");
}

void markVisited(const CourseMap& map, Machine& m)
{
    const int section = m.place.section;
    if (!sectionExists(section)) return;
    // On the way to a chosen section, the sections passed through are not visited.
    if (map.target != 0 && section != map.target) return;
    m.visitedSections = static_cast<uint8_t>(m.visitedSections | (1u << (section - 1)));
}

// Writes UTF-8 text into row `row` of the video from `column`, code page 437, within the box.
void put(VideoState& video, int row, int column, std::string_view utf8, uint8_t attribute)
{
    std::u32string characters;
    decodeUtf8(utf8, characters);
    for (char32_t c : characters) {
        if (column >= mapLeft + mapWidth - 1) return;
        const std::optional<uint8_t> code = unicodeToCp437(c);
        video.cells[(row - 1) * screenColumns + (column - 1)] = Cell{code ? *code : uint8_t{'?'}, attribute};
        ++column;
    }
}

void fillRow(VideoState& video, int row, uint8_t left, uint8_t middle, uint8_t right, uint8_t attribute)
{
    for (int column = mapLeft; column < mapLeft + mapWidth; ++column) {
        const uint8_t c = column == mapLeft ? left : column == mapLeft + mapWidth - 1 ? right : middle;
        video.cells[(row - 1) * screenColumns + (column - 1)] = Cell{c, attribute};
    }
}

// Where the printouts go, as the map says it again (the notice said it when the first one was
// printed); empty where there is no printer to tell of.
std::string printoutsText(const Machine& m)
{
    switch (m.printer.kind) {
    case PrinterKind::file: return "Your printouts: " + withHomeAsTilde(m.printer.path);
    case PrinterKind::printQueue:
        return "Your printouts go to the print queue" + (m.printer.path.empty() ? "" : " " + m.printer.path);
    case PrinterKind::host: return "Your printouts go to the printer panel below the screen";
    case PrinterKind::none:
    case PrinterKind::fault: break;
    }
    return "";
}

// A line of at most lineWidth characters and the rest: a long path breaks after a '/'.
std::pair<std::string, std::string> splitLine(const std::string& utf8)
{
    std::u32string characters;
    decodeUtf8(utf8, characters);
    if (static_cast<int>(characters.size()) <= lineWidth) return {utf8, ""};
    size_t cut = characters.rfind(U'/', lineWidth - 1);
    cut = cut == std::u32string::npos || cut == 0 ? lineWidth : cut + 1;
    std::string first, rest;
    for (size_t i = 0; i < characters.size(); ++i) appendUtf8(i < cut ? first : rest, characters[i]);
    return {first, "  " + rest};
}

} // namespace

std::string placeText(const CoursePlace& place)
{
    if (!sectionExists(place.section)) return "";
    const SectionOutline& section = courseOutline[place.section - 1];
    return std::to_string(place.section) + " " + std::string(section.shortName) + " \u00B7 page " +
        std::to_string(place.page) + " of " + std::to_string(section.pages);
}

void openCourseMap(CourseMap& map)
{
    map.shown = true;
    map.note.clear();
}

void closeCourseMap(CourseMap& map)
{
    map.shown = false;
    map.note.clear();
}

bool chooseSection(CourseMap& map, Machine& m, int section)
{
    if (!sectionExists(section)) return false;
    markVisited(map, m); // where the way before this one ended, should no poll have seen it yet
    if (!postsNavigationCommands(m)) {
        map.note = "Here every key is the lesson's: PgDn or PgUp leaves it first.";
        return false;
    }
    closeCourseMap(map);
    map.target = section;
    map.posted = false;
    return true;
}

void driveCourseMap(CourseMap& map, Machine& m, int64_t nowNanos)
{
    markVisited(map, m);
    if (map.target == 0 || map.shown) return;
    const CoursePlace at = m.place;
    if (at.section == map.target && at.page == 1) {
        map.target = 0;
        map.posted = false;
        return;
    }
    // The title takes no commands: the way starts once it has shown the first page.
    if (!sectionExists(at.section) || navigationCommandPending(m)) return;
    if (map.posted && at.section == map.postedAt.section && at.page == map.postedAt.page) {
        if (nowNanos - map.postedAtNanos >= mapCommandPatienceNanos) map.target = 0;
        return;
    }
    const NavCommand command =
        at.section < map.target ? NavCommand::nextSection : NavCommand::previousSection;
    if (!postNavigationCommand(m, command)) {
        map.target = 0;
        return;
    }
    map.posted = true;
    map.postedAt = at;
    map.postedAtNanos = nowNanos;
}

void drawCourseMap(const CourseMap& map, const Machine& m, VideoState& video)
{
    const int right = mapLeft + mapWidth - 1;
    fillRow(video, mapTop, 0xC9, 0xCD, 0xBB, boxAttribute);
    put(video, mapTop, mapLeft + 3, " Course map ", boxAttribute);
    for (int row = mapTop + 1; row < mapTop + mapRows - 1; ++row)
        fillRow(video, row, 0xBA, ' ', 0xBA, boxAttribute);
    fillRow(video, mapTop + mapRows - 1, 0xC8, 0xCD, 0xBC, boxAttribute);

    for (int s = 1; s <= static_cast<int>(courseOutline.size()); ++s) {
        const SectionOutline& section = courseOutline[s - 1];
        const int row = mapTop + 1 + s;
        const bool here = m.place.section == s;
        const uint8_t attribute = here ? hereAttribute : boxAttribute;
        if (here) fillRow(video, row, 0xBA, ' ', 0xBA, attribute);
        std::string name(section.name);
        name.resize(nameWidth, ' ');
        std::string line = std::to_string(s) + "  " + name + " " + pagesText(section.pages) + "  ";
        if (here) {
            line += "you are here, page " + std::to_string(m.place.page);
        } else if (m.visitedSections & (1u << (s - 1))) {
            line += "visited";
        }
        put(video, row, mapLeft + 3, line, attribute);
        video.cells[(row - 1) * screenColumns + (mapLeft - 1)] = Cell{0xBA, boxAttribute};
        video.cells[(row - 1) * screenColumns + (right - 1)] = Cell{0xBA, boxAttribute};
    }
    const int help = mapTop + 11;
    put(video, help, mapLeft + 3, "1 to 8: the first page of that section    Esc: back", boxAttribute);
    put(video, help + 1, mapLeft + 3, "The course stands still while the map is up.", boxAttribute);
    const auto [printouts, rest] = splitLine(printoutsText(m));
    put(video, help + 3, mapLeft + 3, printouts, boxAttribute);
    put(video, help + 4, mapLeft + 3, rest, boxAttribute);
    if (!map.note.empty()) put(video, help + 5, mapLeft + 3, map.note, hereAttribute);
    video.cursorVisible = false;
}

ScreenWithMap::ScreenWithMap(Machine& m, const CourseMap& map) : machine(m), own(m.video)
{
    VideoState withMap = m.video;
    drawCourseMap(map, m, withMap);
    machine.video = withMap;
    markChanged(machine);
}

ScreenWithMap::~ScreenWithMap()
{
    machine.video = own;
    markChanged(machine);
}

} // namespace zeb
