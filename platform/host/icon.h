// The program's icon, drawn from the ZEB's own screen: a monitor whose screen shows "ZEB" and
// the DOS prompt, the text rendered by the screen renderer in the screen font and enlarged.
// The window sets it at start; the build writes it as a PNG file for the desktop entry.
#pragma once

#include "platform/host/font.h"
#include "platform/host/render.h"

namespace zeb {

constexpr int iconSize = 128;
// The sizes the desktop's icon theme looks for.
constexpr int desktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// A square image of iconSize pixels, 0xAARRGGBB (the corners around the monitor transparent).
Image makeIcon(const Font& font);
// The icon at `size` pixels: each new pixel the average of the old ones it covers (weighted by
// how much of each it covers, colours by their opacity), so that small sizes keep the picture's
// shapes; larger sizes repeat the pixels.
Image scaleIcon(const Image& icon, int size);

} // namespace zeb
