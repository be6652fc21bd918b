// Where the ink of a plane line lies: by byte, by pixel, and with the edge
// bytes cleaned of pixels outside the inked span.
#pragma once

#include <cstdint>

#include "context/ink_state.h"
#include "output_api.h"
#include "raster/line_kernels.h"

namespace inkband {

// Masks by bit count n = 0..8: the n most significant bits set.
extern const std::uint8_t highBitMasks[9];

// First and last non-zero byte within the line's pixel range at pixel shift s
// (2^s pixels per byte): kNoInk (both 0) or kInk.
InkState FindInkBytes(const LineKernels& kernels, const PlaneLine& line, std::int16_t pixelShift,
                      std::int32_t& first, std::int32_t& last);

// Narrows [left, left + count) to the first through the last inked pixel at
// b bits per pixel; count 0 when there is none. 0, or -1 (refused, unchanged)
// for null data, b not 1/2/4/8, negative left or count, or an end past 32767.
std::int16_t FindInkPixels(const LineKernels& kernels, const std::uint8_t* data, std::int16_t bitsPerPixel,
                           std::int16_t& left, std::int16_t& count);

// The inked span as bytes: on return `left` is the first byte, `count` the
// whole bytes after it, and edge[0]/edge[1] the two end bytes with the pixels
// outside the span cleared (edge[1] 0 when the span ends on a byte boundary).
// 0, or -1 when refused. Writes nothing into the line.
std::int16_t MaskEdgeBytes(const LineKernels& kernels, const std::uint8_t* data, std::int16_t bitsPerPixel,
                           std::int16_t* left, std::int16_t* count, std::uint8_t* edge);

// Sets n bytes to zero; null or n <= 0 does nothing.
void ZeroBytes(std::uint8_t* address, std::int32_t n);

}  // namespace inkband
