// Screenshots through the shared renderer, at frame 0 (characters and cursor shown).
#include "screenshot.h"

#include <memory>

#include "font.h"
#include "platform/settings.h"
#include "png_writer.h"
#include "render.h"

namespace zeb {

ScreenshotFunction makeScreenshotFunction(const std::string& dataDirectory, const Options& options)
{
    auto font = std::make_shared<Font>();
    auto loaded = std::make_shared<bool>(false);
    RenderOptions renderOptions;
    renderOptions.phosphor = options.phosphor;
    renderOptions.statusStrip = false;
    return [=](const Machine& m, const std::string& path, std::string& error) {
        if (!*loaded) {
            if (!loadFont(dataDirectory + "/ZEBFONT.BIN", *font, error)) return false;
            *loaded = true;
        }
        RenderOptions o = renderOptions;
        o.monochrome = isMonochrome(m);
        Image image;
        renderMachine(m, *font, o, 0, image);
        return writePng(image, path, error);
    };
}

} // namespace zeb
