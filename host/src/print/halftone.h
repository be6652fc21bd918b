// Turns a plane's coverage (0 to kFullCoverage) into pixel levels
// 0 .. levels - 1, in integers.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "inkband/print_settings.h"
#include "print/ink_model.h"

namespace inkband::host {

// The ordered dither's 8 x 8 thresholds, [y & 7][x & 7], in 1 / kFullCoverage
// of a level.
using OrderedThresholds = std::array<std::array<std::int32_t, 8>, 8>;
const OrderedThresholds& OrderedThresholdTable();

// Halftones one plane row after row; rows must come in order from the top,
// since error diffusion carries error into the next row. The jobs halftone
// all planes together (PlanesHalftoner); this one plane at a time is the
// reference the tests hold that to.
class PlaneHalftoner {
public:
    PlaneHalftoner(DitherKind kind, int levels, int width);

    // Coverage 0 stays level 0 and kFullCoverage becomes levels - 1
    // everywhere. `coverageAt(x)` gives pixel x's coverage, so that the
    // separation can happen inside the loop (Separator::WithCoverage).
    template <typename CoverageAt>
    void HalftoneRow(int y, CoverageAt coverageAt, std::uint8_t* levels);

    void HalftoneRow(int y, const std::uint16_t* coverage, std::uint8_t* levels) {
        HalftoneRow(y, [coverage](int x) { return coverage[x]; }, levels);
    }

private:
    static constexpr std::int32_t kOneLevel = kFullCoverage;

    template <int kStep, typename CoverageAt>
    void DiffuseAlong(CoverageAt coverageAt, std::uint8_t* levels);
    template <typename CoverageAt>
    void OrderedRow(int y, CoverageAt coverageAt, std::uint8_t* levels) const;

    DitherKind kind_;
    int maxLevel_;
    int width_;
    // Error carried into the next row, in 1 / kFullCoverage of a level,
    // indexed x + 1 (one spare cell at either end); rewritten in place as
    // the row is worked through.
    std::vector<std::int32_t> error_;
};

template <typename CoverageAt>
void PlaneHalftoner::HalftoneRow(int y, CoverageAt coverageAt, std::uint8_t* levels) {
    if (kind_ == DitherKind::Ordered) {
        OrderedRow(y, coverageAt, levels);
    } else if ((y & 1) == 0) {
        DiffuseAlong<1>(coverageAt, levels);
    } else {
        DiffuseAlong<-1>(coverageAt, levels);
    }
}

template <typename CoverageAt>
void PlaneHalftoner::OrderedRow(int y, CoverageAt coverageAt, std::uint8_t* levels) const {
    const std::array<std::int32_t, 8>& thresholds = OrderedThresholdTable()[static_cast<std::size_t>(y & 7)];
    const std::int32_t top = maxLevel_;
    for (int x = 0; x < width_; ++x) {
        const std::int32_t level = (coverageAt(x) * top + thresholds[static_cast<std::size_t>(x & 7)]) >> kCoverageBits;
        levels[x] = static_cast<std::uint8_t>(std::min(level, top));
    }
}

// Floyd-Steinberg along one row in the direction `kStep` (+1 or -1): 7/16 of
// a pixel's error to the next pixel, 3/16, 5/16 and 1/16 to the pixels below
// behind, below and below ahead. The shares are rounded and the 3/16 takes
// what rounding left over, so that no error is lost. error_ holds the error
// carried from the row above at x + 1 and is overwritten, one pixel behind
// the one being worked on, with what goes to the row below.
template <int kStep, typename CoverageAt>
void PlaneHalftoner::DiffuseAlong(CoverageAt coverageAt, std::uint8_t* levels) {
    constexpr std::int32_t kHalfLevel = kOneLevel / 2;
    std::int32_t* error = error_.data();
    const std::int32_t top = maxLevel_;
    std::int32_t ahead = 0;       // 7/16 from the pixel before
    std::int32_t belowHere = 0;   // what the row below has so far at the pixel
    std::int32_t belowAhead = 0;  // ... at the next pixel
    int x = kStep > 0 ? 0 : width_ - 1;
    for (int i = 0; i < width_; ++i, x += kStep) {
        const std::int32_t wanted = coverageAt(x) * top + error[x + 1] + ahead;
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

}  // namespace inkband::host
