// Bilinear scaling as two passes per band: each source row the band needs is stretched across
// once, then each target row blends the two stretched rows around it.
#include "platform/host/scale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zeb {

namespace {

// Pixel centres line up: target pixel t samples the source at (t + 0.5) * from / to - 0.5.
void mapAxis(int from, int to, bool smooth, std::vector<int>& first, std::vector<uint16_t>& weights)
{
    first.assign(static_cast<size_t>(to), 0);
    weights.assign(static_cast<size_t>(to), 0);
    for (int t = 0; t < to; ++t) {
        if (!smooth) {
            first[t] = std::min(from - 1, static_cast<int>(static_cast<int64_t>(t) * from / to));
            continue;
        }
        const double at = std::clamp((t + 0.5) * from / to - 0.5, 0.0, from - 1.0);
        const int below = std::min(from - 1, static_cast<int>(std::floor(at)));
        first[t] = below;
        weights[t] = static_cast<uint16_t>(std::lround((at - below) * 256));
    }
}

// (a * (256 - w) + b * w) / 256 on each channel of 0x00RRGGBB: red and blue share one
// multiplication, each in a 16-bit lane of its own.
uint32_t blend(uint32_t a, uint32_t b, uint32_t w)
{
    if (w == 0 || a == b) return a;
    const uint32_t v = 256 - w;
    const uint32_t redBlue = (((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const uint32_t green = (((a & 0x00FF00) * v + (b & 0x00FF00) * w) >> 8) & 0x00FF00;
    return redBlue | green;
}

void stretchRow(const Scaling& s, const uint32_t* source, std::vector<uint32_t>& out)
{
    out.resize(static_cast<size_t>(s.toWidth));
    for (int x = 0; x < s.toWidth; ++x) {
        const int at = s.columns[x];
        out[x] = s.smooth ? blend(source[at], source[std::min(at + 1, s.fromWidth - 1)], s.columnWeights[x])
                          : source[at];
    }
}

// The two source rows a target row blends, stretched across once for the whole band.
struct StretchedRows {
    std::array<std::vector<uint32_t>, 2> rows;
    std::array<int, 2> index{-1, -1};

    // Source row `row` stretched, the row `keep` left in place when it is there.
    const std::vector<uint32_t>& get(const Scaling& s, const Image& from, int row, int keep)
    {
        for (int i = 0; i < 2; ++i)
            if (index[i] == row) return rows[i];
        const int slot = index[0] == keep ? 1 : 0;
        stretchRow(s, from.pixels.data() + static_cast<size_t>(row) * from.width, rows[slot]);
        index[slot] = row;
        return rows[slot];
    }
};

} // namespace

Scaling makeScaling(int fromWidth, int fromHeight, int toWidth, int toHeight, bool smooth)
{
    Scaling s;
    s.fromWidth = std::max(1, fromWidth);
    s.fromHeight = std::max(1, fromHeight);
    s.toWidth = std::max(1, toWidth);
    s.toHeight = std::max(1, toHeight);
    s.smooth = smooth;
    mapAxis(s.fromWidth, s.toWidth, smooth, s.columns, s.columnWeights);
    mapAxis(s.fromHeight, s.toHeight, smooth, s.rows, s.rowWeights);
    return s;
}

void targetRowsOf(const Scaling& s, int sourceFirst, int sourceEnd, int& first, int& end)
{
    first = s.toHeight;
    end = 0;
    for (int t = 0; t < s.toHeight; ++t) {
        const int below = s.rows[t];
        const int above = s.smooth && s.rowWeights[t] != 0 ? below + 1 : below;
        if (above >= sourceFirst && below < sourceEnd) {
            first = std::min(first, t);
            end = t + 1;
        }
    }
    if (first >= end) first = end = 0;
}

void scaleRows(const Scaling& s, const Image& from, int first, int end, Image& to, int x, int y)
{
    first = std::max(first, 0);
    end = std::min(end, s.toHeight);
    StretchedRows stretched;
    for (int t = first; t < end; ++t) {
        uint32_t* out = to.pixels.data() + static_cast<size_t>(y + t) * to.width + x;
        const int below = s.rows[t];
        const uint32_t weight = s.smooth ? s.rowWeights[t] : 0;
        const std::vector<uint32_t>& top = stretched.get(s, from, below, below + 1);
        if (weight == 0) {
            std::copy(top.begin(), top.end(), out);
            continue;
        }
        const std::vector<uint32_t>& bottom =
            stretched.get(s, from, std::min(below + 1, s.fromHeight - 1), below);
        for (int column = 0; column < s.toWidth; ++column)
            out[column] = blend(top[column], bottom[column], weight);
    }
}

} // namespace zeb
