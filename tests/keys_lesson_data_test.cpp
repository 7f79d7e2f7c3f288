// The course data of section 3: a page for every scan code 1 to 84, the lock-state and keypad
// pages, and one keyboard picture shared by sections 2 and 3.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "read_file.h"
#include "tools/course_compiler.h"

namespace zeb {
namespace {

using test::readFile;

SetSource parsedSet(const std::string& name)
{
    const std::string folder = std::string(ZEB_TEST_DIR) + "/../course/";
    const RowsFileReader readRows = [&folder](const std::string& file) -> std::optional<std::string> {
        return readFile(folder + file);
    };
    SetSource source;
    std::vector<std::string> errors;
    EXPECT_TRUE(parseCourseSource(name, readFile(folder + name), source, errors, readRows))
        << testing::PrintToString(errors);
    return source;
}

TEST(SpecialKeysData, EveryScanCodeHasItsPageAndEveryStateItsPicture)
{
    const SetSource set = parsedSet("set2.txt");
    std::set<std::string> headings;
    for (int scan = 1; scan <= 84; ++scan) {
        SCOPED_TRACE("scan code " + std::to_string(scan));
        const auto page = set.pages.find(10 + scan);
        ASSERT_NE(page, set.pages.end());
        ASSERT_FALSE(page->second.units.empty());
        const UnitSource& words = set.units.at(page->second.units.front());
        EXPECT_GE(words.row, 14) << "below the picture";
        const std::string heading = words.text.substr(0, static_cast<size_t>(words.columns));
        EXPECT_NE(heading.find_first_not_of(' '), std::string::npos);
        EXPECT_TRUE(headings.insert(heading).second) << "two keys with one heading: " << heading;
    }
    for (int page = 95; page <= 104; ++page) EXPECT_TRUE(set.pages.contains(page)) << page;
    for (int page = 1; page <= 10; ++page) EXPECT_TRUE(set.pages.contains(page)) << page;
}

TEST(SpecialKeysData, SectionsTwoAndThreeShowOneKeyboardPicture)
{
    const SetSource two = parsedSet("set1.txt");
    const SetSource three = parsedSet("set2.txt");
    const UnitSource& lower = two.units.at(2);
    const UnitSource& upper = three.units.at(2);
    EXPECT_EQ(lower.row, upper.row + 12);
    EXPECT_EQ(lower.text, upper.text);
    EXPECT_EQ(upper.row, 1);
    EXPECT_EQ(upper.rows, 13);
    EXPECT_EQ(upper.colourForeground, 0);
    EXPECT_EQ(upper.colourBackground, 7);
}

} // namespace
} // namespace zeb
