// The print modes the benchmarks run, and what the module makes of them: the
// input planes a host hands in, their depth, packing and levels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "output_api.h"

namespace inkband::bench {

// A4 at 600 dpi: 16 rows per band.
constexpr std::int16_t kResolution = 600;
constexpr std::int16_t kPageWidthPixels = 4960;
constexpr std::int32_t kPageRows = 7016;

struct BenchLayout {
    const char* name;  // as the reports show it
    std::int16_t quality;
    std::int16_t media;
    std::int16_t inkModeA;
};

// Layouts 3 (two three-level planes), 8 (five planes of 4 and 2 bits) and 10
// (five 4-bit planes split into ten).
extern const std::array<BenchLayout, 3> kBenchLayouts;

using SetupBytes = std::array<std::uint8_t, OUTPUT_SETUP_SIZE>;

SetupBytes SetupOf(const BenchLayout& layout);

struct InputPlane {
    std::int16_t pixelShift;  // 3, 2, 1: 1, 2, 4 bits per pixel
    bool packThree;           // the module packs it in place
    int levels;               // pixel values a host would dither the plane to
    std::int32_t lineBytes;   // bytes of one full-width line
};

struct LayoutPlanes {
    std::int16_t layoutCode;
    std::int16_t bandLines;
    bool rewritesRows;        // the module rewrites some host rows in place
    int blackPlane;           // input plane of the K (or else k) letter
    std::vector<InputPlane> planes;
};

// Asks the module: sets a page up and reads the context it built.
LayoutPlanes PlanesOf(const BenchLayout& layout);

}  // namespace inkband::bench
