/*
 * Turns a row of the layout table into setup bytes, opens the module with them and copies plane
 * depth, packing and level counts out of the context it built. The context is closed before the
 * copy is returned, so a LayoutPlanes holds plain values and no pointer into the module.
 */
#include "bench_layouts.h"

#include <stdexcept>
#include <string>

#include "context/output_context.h"
#include "mode/layout_selection.h"
#include "raster/level_split.h"

namespace inkband::bench {

const std::array<BenchLayout, 3> kBenchLayouts = {{
    {"L3", 10, 0, 0},
    {"L8", 10, 15, 0},
    {"L10", 10, 42, 1},
}};

namespace {

// Stores the low byte first: 4960 is 0x1360 and goes in as 0x60, 0x13.
void Put(SetupBytes& bytes, int offset, std::int16_t value) {
    bytes[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int LevelsOf(const OutputContext& context, int plane) {
    const PlaneState& state = context.planes[plane];
    // Tested first, because a packed plane with a pixelShift of 2 would come out below as 1 << (8
    // >> 2) = 4 levels.
    if (state.packThree != 0) return 3;
    // A split plane's levels are those its output tables know; higher ones print nothing.
    if (IsSplitLayout(context.layoutCode)) return LevelTableOf(context.layoutCode, plane).levelCount;
    return 1 << (8 >> state.pixelShift);
}

}  // namespace

SetupBytes SetupOf(const BenchLayout& layout) {
    SetupBytes bytes{};
    Put(bytes, OUTPUT_SETUP_QUALITY_CODE, layout.quality);
    Put(bytes, OUTPUT_SETUP_MEDIA_CODE, layout.media);
    Put(bytes, OUTPUT_SETUP_INK_MODE_A, layout.inkModeA);
    Put(bytes, OUTPUT_SETUP_RESOLUTION, kResolution);
    Put(bytes, OUTPUT_SETUP_LINE_WIDTH, kPageWidthPixels);
    return bytes;
}

LayoutPlanes PlanesOf(const BenchLayout& layout) {
    const SetupBytes setup = SetupOf(layout);
    OutputContext* handle = nullptr;
    // The || chain keeps the calls in order and stops at the first refusal. The throw skips the
    // close at the end, so this branch closes the handle itself.
    if (OutputOpen(&handle) != OUTPUT_OPEN_OK || OutputInitTwo(&handle, setup.data(), OUTPUT_SETUP_SIZE) != OUTPUT_OK ||
        OutputInitPart(&handle, setup.data()) != OUTPUT_OK) {
        OutputClose(&handle);
        throw std::runtime_error(std::string("the module refuses layout ") + layout.name);
    }
    const OutputContext& context = *handle;
    LayoutPlanes result;
    result.layoutCode = context.layoutCode;
    result.bandLines = context.bandLines;
    result.rewritesRows = IsSplitLayout(context.layoutCode);
    const LayoutFacts& facts = FactsOfLayout(context.layoutCode);
    const int black = facts.kPlane >= 0 ? facts.kPlane : facts.lightKPlane;
    // Folds a plane number at or past the input count back onto an input plane: with five inputs,
    // 7 becomes 2.
    result.blackPlane = black % context.inPlaneCount;
    for (int i = 0; i < context.inPlaneCount; ++i) {
        const PlaneState& state = context.planes[i];
        InputPlane plane;
        plane.pixelShift = state.pixelShift;
        plane.packThree = state.packThree != 0;
        plane.levels = LevelsOf(context, i);
        // Index of the last pixel's byte plus one, which rounds up: at shift 2, 4959 >> 2 is 1239,
        // so 1240 bytes.
        plane.lineBytes = ((kPageWidthPixels - 1) >> state.pixelShift) + 1;
        result.rewritesRows = result.rewritesRows || plane.packThree;
        result.planes.push_back(plane);
    }
    OutputClose(&handle);
    return result;
}

}  // namespace inkband::bench
