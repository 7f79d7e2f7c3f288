// Screenshots for scripts: the machine's screen rendered as the window shows it, saved as PNG.
#pragma once

#include <string>

#include "headless.h"
#include "options.h"

namespace zeb {

// The font is read from the data folder on the first screenshot.
ScreenshotFunction makeScreenshotFunction(const std::string& dataDirectory, const Options& options);

} // namespace zeb
