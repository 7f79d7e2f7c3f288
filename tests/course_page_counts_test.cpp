// The page counts of the sections, as the engine and the hosts know them (engine/course.h checks
// that its counts are the outline's), against the course sources: a page added to a source and
// not counted could never be reached, and a page counted but not in the source would be blank.
// Each section's source holds its pages in a layout of its own, stated with its case.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/course_outline.h"
#include "read_file.h"
#include "tools/course_compiler.h"

namespace zeb {
namespace {

SetSource parsedSet(const std::string& name)
{
    const std::string folder = std::string(ZEB_TEST_DIR) + "/../course/";
    const RowsFileReader readRows = [&folder](const std::string& file) -> std::optional<std::string> {
        return test::readFile(folder + file);
    };
    SetSource source;
    std::vector<std::string> errors;
    EXPECT_TRUE(parseCourseSource(name, test::readFile(folder + name), source, errors, readRows))
        << testing::PrintToString(errors);
    return source;
}

int highestPage(const SetSource& set)
{
    return set.pages.empty() ? 0 : set.pages.rbegin()->first;
}

TEST(CoursePageCounts, EachSectionCountsThePagesItsSourceHolds)
{
    struct Case {
        int section;
        const char* source;
        const char* layout;
        std::function<int(const SetSource&)> pagesOf;
    };
    const Case cases[] = {
        {1, "set0.txt", "its pages alone", highestPage},
        {2, "set1.txt", "its pages alone", highestPage},
        {3, "set2.txt", "its pages, then a page for each scan code 1 to 84 and ten of lights and keypad",
            [](const SetSource& set) { return highestPage(set) - 84 - 10; }},
        {4, "set3.txt", "its pages and frames, the last the copy's end frame of its last page, 36 on",
            [](const SetSource& set) { return highestPage(set) - 36; }},
        // Page 1 types nothing; pages 2 to N a script each, and one more is the computer's (F8).
        {5, "set4.txt", "a script for each page from page 2 on, and one for F8",
            [](const SetSource& set) { return static_cast<int>(set.scripts.size()); }},
        {6, "set5.txt", "its pages alone (page 8 is drawn by the section itself)", highestPage},
        {7, "set6.txt", "its pages, then the closing page (section 8's) five on",
            [](const SetSource& set) { return highestPage(set) - 5; }},
        {8, "set6.txt", "the one page after section 7's",
            [](const SetSource& set) { return static_cast<int>(set.pages.size()) - courseOutline[6].pages; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("section ") + std::to_string(c.section) + ", " + c.source + ": " + c.layout);
        const SetSource set = parsedSet(c.source);
        EXPECT_EQ(set.set, c.section == 8 ? 6 : c.section - 1);
        EXPECT_EQ(c.pagesOf(set), courseOutline[c.section - 1].pages);
    }
}

// Where the layout leaves no gap, every counted page is in the source.
TEST(CoursePageCounts, EveryCountedPageOfTheFullSectionsIsInTheSource)
{
    for (const auto& [section, source] : {std::pair{1, "set0.txt"}, std::pair{2, "set1.txt"},
             std::pair{3, "set2.txt"}, std::pair{7, "set6.txt"}}) {
        const SetSource set = parsedSet(source);
        for (int page = 1; page <= courseOutline[section - 1].pages; ++page)
            EXPECT_TRUE(set.pages.count(page)) << "section " << section << " page " << page;
    }
}

} // namespace
} // namespace zeb
