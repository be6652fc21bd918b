/*
 * Supplies what halftoning needs before its first row: the dither kind parsed from its name, the
 * ordered thresholds and the halftoner's starting state. The threshold table is built on first use
 * and shared from then on.
 */
#include "print/halftone.h"

#include <cstddef>

namespace inkband::host {
namespace {

constexpr int kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

}  // namespace

// An unknown name returns false and leaves `kind` as it was.
bool ParseDitherKind(std::string_view name, DitherKind& kind) {
    if (name == "diffusion") {
        kind = DitherKind::Diffusion;
        return true;
    }
    if (name == "ordered") {
        kind = DitherKind::Ordered;
        return true;
    }
    return false;
}

const OrderedThresholds& OrderedThresholdTable() {
    static const OrderedThresholds table = [] {
        // A threshold of (b + 0.5) / 64 of a level: never 0 and never a whole
        // level, so that coverage 0 and full coverage come out exact.
        OrderedThresholds thresholds{};
        for (std::size_t y = 0; y < 8; ++y) {
            // (b + 0.5) / 64 is (2b + 1) / 128, so b = 0 gives 1/128 of a level and b = 63 gives
            // 127/128. Dividing first is exact as long as kFullCoverage is a multiple of 128.
            for (std::size_t x = 0; x < 8; ++x) thresholds[y][x] = (2 * kBayer8[y][x] + 1) * (kFullCoverage / 128);
        }
        return thresholds;
    }();
    return table;
}

// A level count below 2 is treated as 2, keeping the top level at least 1. The two extra error
// cells take the writes one pixel outside either edge.
PlaneHalftoner::PlaneHalftoner(DitherKind kind, int levels, int width)
    : kind_(kind), maxLevel_(std::max(levels - 1, 1)), width_(width), error_(static_cast<std::size_t>(width) + 2) {}

}  // namespace inkband::host
