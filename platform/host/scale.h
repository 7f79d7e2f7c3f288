// A picture scaled to another size, smooth (bilinear) or crisp (nearest pixel), a band of rows
// at a time: a host that keeps the scaled picture between frames scales again only the rows
// that the changed rows of the source reach, and each band comes out exactly as it would in a
// picture scaled whole. Plain functions on render.h's Image; no window, no SDL.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/render.h"

namespace zeb {

// Where each target column and row takes its source pixels from.
struct Scaling {
    int fromWidth = 0;
    int fromHeight = 0;
    int toWidth = 0;
    int toHeight = 0;
    bool smooth = true;
    std::vector<int> columns; // the first source column of each target column
    std::vector<uint16_t> columnWeights; // of the next column, 0..256 (smooth only)
    std::vector<int> rows;
    std::vector<uint16_t> rowWeights;
};

Scaling makeScaling(int fromWidth, int fromHeight, int toWidth, int toHeight, bool smooth);

// The target rows [first, end) whose pixels come from source rows [sourceFirst, sourceEnd).
void targetRowsOf(const Scaling& scaling, int sourceFirst, int sourceEnd, int& first, int& end);

// Scales target rows [first, end) of `from` into `to`, whose top left corner the picture's is
// at (x, y); `to` must be large enough.
void scaleRows(const Scaling& scaling, const Image& from, int first, int end, Image& to, int x, int y);

} // namespace zeb
