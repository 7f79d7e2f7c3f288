// The icon (see icon.h).
#include "icon.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace zeb {

namespace {

constexpr uint32_t opaque = 0xFF000000;
constexpr uint32_t caseColour = opaque | 0xC8C4B8;
constexpr uint32_t caseShadow = opaque | 0x8C887C;
constexpr uint32_t outline = opaque | 0x3C3C3C;

void fill(Image& out, int x0, int y0, int x1, int y1, uint32_t colour)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.pixels[static_cast<size_t>(y) * out.width + x] = colour;
}

// A box with a dark outline and its bottom corners' pixels left out (a little rounding).
void box(Image& out, int x0, int y0, int x1, int y1, uint32_t colour)
{
    fill(out, x0, y0, x1, y1, outline);
    fill(out, x0 + 1, y0 + 1, x1 - 1, y1 - 1, colour);
    for (int x : {x0, x1})
        for (int y : {y0, y1}) out.pixels[static_cast<size_t>(y) * out.width + x] = 0;
}

// Copies a w x h part of the rendered screen from (sx, sy), each pixel `scale` times.
void blit(Image& out, const Image& screen, int sx, int sy, int w, int h, int scale, int dx, int dy)
{
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x)
            out.pixels[static_cast<size_t>(dy + y) * out.width + dx + x] =
                opaque | screen.pixels[static_cast<size_t>(sy + y / scale) * screen.width + sx + x / scale];
}

void writeText(Machine& m, int row, std::string_view text, uint8_t attribute)
{
    for (size_t i = 0; i < text.size(); ++i)
        cellAt(m, row, 1 + static_cast<int>(i)) = Cell{static_cast<uint8_t>(text[i]), attribute};
}

} // namespace

Image makeIcon(const Font& font)
{
    // The screen: "ZEB" in yellow on blue, and below it the prompt with its cursor.
    auto m = std::make_unique<Machine>();
    for (Cell& cell : m->video.cells) cell = Cell{' ', 0x17};
    writeText(*m, 1, "ZEB", 0x1E);
    writeText(*m, 2, "A>", 0x17);
    m->video.cursorRow = 2;
    m->video.cursorColumn = 3;
    RenderOptions options;
    options.statusStrip = false;
    options.borderPixels = 0;
    Image screen;
    renderMachine(*m, font, options, 0, screen);

    Image icon;
    icon.width = icon.height = iconSize;
    icon.pixels.assign(static_cast<size_t>(iconSize) * iconSize, 0);
    box(icon, 20, 100, 107, 117, caseColour); // the stand's foot
    fill(icon, 52, 96, 75, 100, caseShadow); // its neck
    box(icon, 4, 6, 123, 97, caseColour); // the monitor
    fill(icon, 12, 14, 115, 89, outline); // the screen's bezel
    const uint32_t blue = opaque | colourPalette[1];
    fill(icon, 14, 16, 113, 87, blue);
    blit(icon, screen, 0, 0, 3 * cellWidthPixels, cellHeightPixels, 3, 23, 19);
    blit(icon, screen, 0, cellHeightPixels, 3 * cellWidthPixels, cellHeightPixels, 1, 23, 69);
    return icon;
}

Image scaleIcon(const Image& icon, int size)
{
    Image out;
    out.width = out.height = size;
    out.pixels.assign(static_cast<size_t>(size) * size, 0);
    const double step = static_cast<double>(icon.width) / size; // old pixels per new pixel
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double alpha = 0;
            double red = 0;
            double green = 0;
            double blue = 0;
            double area = 0;
            const double x0 = x * step;
            const double y0 = y * step;
            for (int sy = static_cast<int>(y0);
                 sy < std::min(icon.height, static_cast<int>(std::ceil(y0 + step))); ++sy) {
                const double h = std::min<double>(sy + 1, y0 + step) - std::max<double>(sy, y0);
                for (int sx = static_cast<int>(x0);
                     sx < std::min(icon.width, static_cast<int>(std::ceil(x0 + step))); ++sx) {
                    const double w = std::min<double>(sx + 1, x0 + step) - std::max<double>(sx, x0);
                    const uint32_t p = icon.pixels[static_cast<size_t>(sy) * icon.width + sx];
                    const double a = (p >> 24) / 255.0 * w * h;
                    alpha += a;
                    red += a * ((p >> 16) & 0xFF);
                    green += a * ((p >> 8) & 0xFF);
                    blue += a * (p & 0xFF);
                    area += w * h;
                }
            }
            if (alpha <= 0) continue;
            const auto channel = [](double v) {
                return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            };
            out.pixels[static_cast<size_t>(y) * size + x] = channel(alpha / area * 255) << 24 |
                channel(red / alpha) << 16 | channel(green / alpha) << 8 | channel(blue / alpha);
        }
    }
    return out;
}

} // namespace zeb
