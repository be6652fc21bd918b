#include "print/halftone.h"

#include <algorithm>
#include <cstddef>

#include "print/ink_model.h"

namespace inkband::host {
namespace {

constexpr int kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

constexpr std::int32_t kOneLevel = kFullCoverage;
constexpr std::int32_t kHalfLevel = kOneLevel / 2;

// Floyd-Steinberg along one row in the direction `step` (+1 or -1): 7/16 of
// a pixel's error to the next pixel, 3/16, 5/16 and 1/16 to the pixels below
// behind, below and below ahead. The shares are rounded and the 3/16 takes
// what rounding left over, so that no error is lost. `error` holds the
// error carried from the row above at x + 1 and is overwritten, one pixel
// behind the one being worked on, with what goes to the row below.
template <int kStep>
void DiffuseAlong(const std::uint16_t* coverage, std::uint8_t* levels, std::int32_t* error, int width, int maxLevel) {
    const int start = kStep > 0 ? 0 : width - 1;
    const std::int32_t top = maxLevel;
    std::int32_t ahead = 0;         // 7/16 from the pixel before
    std::int32_t belowHere = 0;     // what the row below has so far at the pixel
    std::int32_t belowAhead = 0;    // ... at the next pixel
    int x = start;
    for (int i = 0; i < width; ++i, x += kStep) {
        const std::int32_t wanted = coverage[x] * top + error[x + 1] + ahead;
        const std::int32_t level = std::clamp((wanted + kHalfLevel) >> kCoverageBits, 0, top);
        levels[x] = static_cast<std::uint8_t>(level);
        const std::int32_t e = wanted - level * kOneLevel;
        ahead = (e * 7 + 8) >> 4;  // first: the next pixel waits for it
        const std::int32_t e1 = (e + 8) >> 4;
        const std::int32_t e5 = (e * 5 + 8) >> 4;
        const std::int32_t e3 = e - ahead - e5 - e1;
        error[x + 1 - kStep] = belowHere + e3;  // the pixel behind is complete
        belowHere = belowAhead + e5;
        belowAhead = e1;
    }
    error[x + 1 - kStep] = belowHere;  // the last pixel; the spare cell past it takes nothing
}

}  // namespace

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

PlaneHalftoner::PlaneHalftoner(DitherKind kind, int levels, int width)
    : kind_(kind), maxLevel_(std::max(levels - 1, 1)), width_(width), error_(static_cast<std::size_t>(width) + 2) {
    // A threshold of (b + 0.5) / 64 of a level: never 0 and never a whole
    // level, so that coverage 0 and full coverage come out exact.
    for (std::size_t y = 0; y < 8; ++y) {
        for (std::size_t x = 0; x < 8; ++x) thresholds_[y][x] = (2 * kBayer8[y][x] + 1) * (kOneLevel / 128);
    }
}

void PlaneHalftoner::HalftoneRow(int y, const std::uint16_t* coverage, std::uint8_t* levels) {
    if (kind_ == DitherKind::Ordered) {
        OrderedRow(y, coverage, levels);
    } else {
        DiffuseRow(y, coverage, levels);
    }
}

void PlaneHalftoner::OrderedRow(int y, const std::uint16_t* coverage, std::uint8_t* levels) const {
    const std::array<std::int32_t, 8>& thresholds = thresholds_[static_cast<std::size_t>(y & 7)];
    const std::int32_t top = maxLevel_;
    for (int x = 0; x < width_; ++x) {
        const std::int32_t level = (coverage[x] * top + thresholds[static_cast<std::size_t>(x & 7)]) >> kCoverageBits;
        levels[x] = static_cast<std::uint8_t>(std::min(level, top));
    }
}

void PlaneHalftoner::DiffuseRow(int y, const std::uint16_t* coverage, std::uint8_t* levels) {
    if ((y & 1) == 0) {
        DiffuseAlong<1>(coverage, levels, error_.data(), width_, maxLevel_);
    } else {
        DiffuseAlong<-1>(coverage, levels, error_.data(), width_, maxLevel_);
    }
}

}  // namespace inkband::host
