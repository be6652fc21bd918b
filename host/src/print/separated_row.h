// A row separated for halftoning: each pixel's ink channel amounts, and the
// row's runs of paper white, found once for all planes.
#pragma once

#include <cstdint>
#include <vector>

namespace inkband::host {

// Pixels [begin, end) of a row.
struct PixelRun {
    int begin = 0;
    int end = 0;
};

struct SeparatedRow {
    // Pixel x's channel amounts (0 to 255) at [x * 4 + channel], in
    // InkChannel order; not written in `white`.
    std::vector<std::uint8_t> amounts;
    // Runs of paper white (amount 0 in every channel, coverage 0 on every
    // plane), in order, apart.
    std::vector<PixelRun> white;
};

}  // namespace inkband::host
