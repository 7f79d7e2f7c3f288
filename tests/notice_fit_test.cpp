// Notices too long for their room: shortened between words to the start of what they are about
// and the end of what they say, laid out in lines of whole words to be shown alone, a line at a
// time for a few seconds each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/notice_fit.h"

namespace zeb {
namespace {

TEST(NoticeFit, ShortenedBetweenWordsKeepingWhatItSays)
{
    const std::string queue = "The print queue did not take the printout (Device Fault): lp: Destination "
                              "\"office\" is not accepting jobs.";
    const std::string file =
        "The printer file /home/learner/printouts.txt cannot be written: No space left on "
        "device; nothing was kept";
    const struct {
        std::string notice;
        size_t room;
        std::string shown;
    } cases[] = {
        {"no sound device: the course goes on without sound", 60,
            "no sound device: the course goes on without sound"},
        {"no sound device: the course goes on without sound", 40, "no ... the course goes on without sound"},
        {"no sound device: the course goes on without sound", 25, "no ... on without sound"},
        {queue, 60, "The ... lp: Destination \"office\" is not accepting jobs."},
        {queue, 39, "The ... \"office\" is not accepting jobs."},
        {file, 60, "The printer ... No space left on device; nothing was kept"},
        // A path is one word: never cut, left out where it does not fit.
        {"Printer output: ~/.local/share/zebprimer/printouts.txt", 40, ""},
        {"Printer output: ~/.local/share/zebprimer/printouts.txt", 50,
            "Printer ... ~/.local/share/zebprimer/printouts.txt"},
        // Without a part that says what it is about, the words from the start and from the end.
        {"one two three four five six", 20, "one two ... five six"},
        {"averyveryverylongword", 10, ""},
        {"", 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice + " in " + std::to_string(c.room));
        const std::string shown = noticeShortened(c.notice, c.room);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), c.room);
        // Every word shown is a whole word of the notice.
        size_t at = 0;
        while (at < shown.size()) {
            const size_t end = std::min(shown.find(' ', at), shown.size());
            const std::string word = shown.substr(at, end - at);
            if (word != "...") {
                EXPECT_NE((" " + c.notice + " ").find(" " + word + " "), std::string::npos) << word;
            }
            at = end + 1;
        }
    }
    // The same in characters, for the terminal's UTF-8 text.
    EXPECT_EQ(noticeShortened(std::u32string(U"caf\u00E9 cr\u00E8me br\u00FBl\u00E9e"), 16),
        U"caf\u00E9 ... br\u00FBl\u00E9e");
}

TEST(NoticeFit, LinesOfWholeWordsAndLongPathsBrokenAfterASlash)
{
    const struct {
        std::string notice;
        size_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"no sound device: the course goes on without sound", 80,
            {"no sound device: the course goes on without sound"}},
        {"no sound device: the course goes on without sound", 20,
            {"no sound device: the", "course goes on", "without sound"}},
        {"Printer output: /home/learner/a/very/long/folder/name/printouts.txt", 30,
            {"Printer output:", "/home/learner/a/very/long/", "folder/name/printouts.txt"}},
        {std::string(25, 'x'), 10, {std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x')}},
        {"  ", 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        EXPECT_EQ(noticeLines(c.notice, c.width), c.lines);
    }
}

TEST(NoticeFit, EachLineHasItsSecondsThenTheStripComesBack)
{
    const struct {
        int64_t elapsed;
        size_t lines;
        int line;
        int64_t nextChange;
    } cases[] = {
        {0, 2, 0, noticeLineNanos},
        {noticeLineNanos - 1, 2, 0, noticeLineNanos},
        {noticeLineNanos, 2, 1, 2 * noticeLineNanos},
        {2 * noticeLineNanos, 2, -1, -1},
        {0, 0, -1, -1},
        {-5, 1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(noticeLineAt(c.elapsed, c.lines), c.line);
        EXPECT_EQ(nextNoticeChangeNanos(c.elapsed, c.lines), c.nextChange);
    }
}

} // namespace
} // namespace zeb
