// How a notice too long for its room in a host's strip is shown, the same in the window and the
// terminal: first alone on the strip, a line of whole words at a time for a few seconds each
// (wrapped between words, never inside one or inside a path), then, beside the rest of the
// strip again, shortened between words to what matters most: the start of what it is about and
// the end of what it says (the error, the queue's name in lp's words). Pure functions over text
// counted in characters (UTF-32, or code page 437 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

// How long each line of a notice has the strip to itself.
constexpr int64_t noticeLineNanos = 4'000'000'000;

// The notice in lines of at most `width` characters, broken at blanks; a word longer than a line
// (a long path) is broken after one of its slashes where it can, else at the width.
template <typename Text> std::vector<Text> noticeLines(const Text& notice, size_t width);

// The notice in at most `room` characters: whole when it fits; else the words that fit from the
// start of its first part (before ": "), "...", and as many words as fit from the end of the rest
// (or of the notice, when it has no such parts). Empty when not even a word of each fits.
template <typename Text> Text noticeShortened(const Text& notice, size_t room);

// The line of its lines shown alone `elapsedNanos` after the notice came; -1 once their time is
// over (and for no lines).
int noticeLineAt(int64_t elapsedNanos, size_t lineCount);
// When the next line (or the strip's usual look) is due, `elapsedNanos` after the notice came;
// -1 once nothing more changes.
int64_t nextNoticeChangeNanos(int64_t elapsedNanos, size_t lineCount);

extern template std::vector<std::u32string> noticeLines(const std::u32string&, size_t);
extern template std::vector<std::string> noticeLines(const std::string&, size_t);
extern template std::u32string noticeShortened(const std::u32string&, size_t);
extern template std::string noticeShortened(const std::string&, size_t);

} // namespace zeb
