// The program's icon, drawn from the ZEB's own screen: a monitor whose screen shows "ZEB" and
// the DOS prompt, the text rendered by the screen renderer in the screen font and enlarged.
// The window sets it at start; the build writes it as a PNG file for the desktop entry.
#pragma once

#include "platform/host/font.h"
#include "platform/host/render.h"

namespace zeb {

constexpr int iconSize = 128;

// A square image of iconSize pixels, 0xAARRGGBB (the corners around the monitor transparent).
Image makeIcon(const Font& font);

} // namespace zeb
