// What an X display shows, read back for the window tests (the whole screen as 0x00RRGGBB, row
// by row), and whether a window manager runs on it. Xlib stays in screen_grab.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeb::test {

struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The root window's pixels of `display` (":N"); empty when it cannot be read.
ScreenPicture grabScreen(const std::string& display);
// True when a window manager says it runs on `display` (EWMH _NET_SUPPORTING_WM_CHECK).
bool windowManagerRunsOn(const std::string& display);

} // namespace zeb::test
