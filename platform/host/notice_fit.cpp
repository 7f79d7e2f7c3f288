// Notices that do not fit their room (see notice_fit.h).
#include "platform/host/notice_fit.h"

namespace zeb {

namespace {

template <typename Text> std::vector<Text> wordsOf(const Text& text)
{
    std::vector<Text> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ') ++end;
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

template <typename Text> Text joined(const std::vector<Text>& words, size_t first, size_t end)
{
    Text text;
    for (size_t i = first; i < end; ++i) {
        if (i > first) text.push_back(' ');
        text += words[i];
    }
    return text;
}

// A word longer than a line, in pieces of at most `width`: after its last slash that fits.
template <typename Text> std::vector<Text> piecesOf(Text word, size_t width)
{
    std::vector<Text> pieces;
    while (word.size() > width) {
        size_t cut = width;
        for (size_t i = width; i > 1; --i) {
            if (word[i - 1] == '/') {
                cut = i;
                break;
            }
        }
        pieces.push_back(word.substr(0, cut));
        word = word.substr(cut);
    }
    pieces.push_back(word);
    return pieces;
}

template <typename Text> Text ellipsis()
{
    Text dots;
    for (int i = 0; i < 3; ++i) dots.push_back('.');
    return dots;
}

} // namespace

template <typename Text> std::vector<Text> noticeLines(const Text& notice, size_t width)
{
    std::vector<Text> lines;
    if (width == 0) return lines;
    Text line;
    for (const Text& word : wordsOf(notice)) {
        for (const Text& piece : piecesOf(word, width)) {
            if (!line.empty() && line.size() + 1 + piece.size() > width) {
                lines.push_back(line);
                line.clear();
            }
            if (!line.empty()) line.push_back(' ');
            line += piece;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

template <typename Text> Text noticeShortened(const Text& notice, size_t room)
{
    if (notice.size() <= room) return notice;
    const std::vector<Text> words = wordsOf(notice);
    if (words.size() < 2) return Text{};
    // The first part ends with the first word that ends in a colon: "The printer file PATH
    // cannot be written:" is what it is about, the rest what went wrong.
    size_t partEnd = words.size();
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (!words[i].empty() && words[i].back() == ':') {
            partEnd = i + 1;
            break;
        }
    }
    const size_t lowestTail = partEnd < words.size() ? partEnd : 1;
    const size_t separator = 5; // " ... "
    size_t length = words[0].size() + separator;
    size_t tailStart = words.size();
    while (tailStart > lowestTail) {
        const size_t word = words[tailStart - 1].size() + (tailStart == words.size() ? 0 : 1);
        if (length + word > room) break;
        length += word;
        --tailStart;
    }
    if (tailStart == words.size()) return Text{};
    size_t headEnd = 1;
    while (headEnd < partEnd && headEnd < tailStart && length + 1 + words[headEnd].size() <= room) {
        length += 1 + words[headEnd].size();
        ++headEnd;
    }
    Text shortened = joined(words, 0, headEnd);
    shortened.push_back(' ');
    shortened += ellipsis<Text>();
    shortened.push_back(' ');
    return shortened + joined(words, tailStart, words.size());
}

int noticeLineAt(int64_t elapsedNanos, size_t lineCount)
{
    if (elapsedNanos < 0) return -1;
    const int64_t line = elapsedNanos / noticeLineNanos;
    return line < static_cast<int64_t>(lineCount) ? static_cast<int>(line) : -1;
}

int64_t nextNoticeChangeNanos(int64_t elapsedNanos, size_t lineCount)
{
    const int line = noticeLineAt(elapsedNanos, lineCount);
    return line < 0 ? -1 : (line + 1) * noticeLineNanos;
}

template std::vector<std::u32string> noticeLines(const std::u32string&, size_t);
template std::vector<std::string> noticeLines(const std::string&, size_t);
template std::u32string noticeShortened(const std::u32string&, size_t);
template std::string noticeShortened(const std::string&, size_t);

} // namespace zeb
