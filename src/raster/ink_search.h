// Where the ink of a plane line lies: by byte, by pixel, and with the edge
// bytes cleaned of pixels outside the inked span.
#pragma once

#include <cstdint>

#include "output_api.h"
#include "raster/vector_path.h"

namespace inkband {

// Masks by bit count n = 0..8: the n most / least significant bits set.
extern const std::uint8_t highBitMasks[9];
extern const std::uint8_t lowBitMasks[9];

constexpr std::int16_t kNoInk = 1;
constexpr std::int16_t kInk = -2;

// First and last non-zero byte within the line's pixel range at pixel shift s
// (2^s pixels per byte). 1 (no ink; both 0) or -2 (ink found).
std::int16_t FindInkBytes(const PlaneLine& line, std::int16_t pixelShift, std::int32_t& first, std::int32_t& last);

// Narrows [left, left + count) to the first through the last inked pixel at
// b bits per pixel; count 0 when there is none. 0, or -1 (refused, unchanged)
// for null data, b not 1/2/4/8, negative left or count, or an end past 32767.
std::int16_t FindInkPixels(const std::uint8_t* data, std::int16_t bitsPerPixel, std::int16_t& left, std::int16_t& count);

// The inked span as bytes: on return `left` is the first byte, `count` the
// whole bytes after it, and edge[0]/edge[1] the two end bytes with the pixels
// outside the span cleared (edge[1] 0 when the span ends on a byte boundary).
// 0, or -1 when refused. Writes nothing into the line.
std::int16_t MaskEdgeBytes(const std::uint8_t* data, std::int16_t bitsPerPixel, std::int16_t* left, std::int16_t* count,
                           std::uint8_t* edge);

// Sets n bytes to zero; null or n <= 0 does nothing.
void ZeroBytes(std::uint8_t* address, std::int32_t n);

// Index of the first non-zero byte in [from, to], or to + 1 when all are zero.
std::int32_t FirstNonZeroByte(const std::uint8_t* data, std::int32_t from, std::int32_t to);

// Index of the last non-zero byte in [from, to], or from - 1 when all are zero.
std::int32_t LastNonZeroByte(const std::uint8_t* data, std::int32_t from, std::int32_t to);

// The two scans on a chosen vector path, for comparing the paths; a path that
// is not available runs the portable code. Both read only bytes from..to.
std::int32_t FirstNonZeroByteOn(VectorPath path, const std::uint8_t* data, std::int32_t from, std::int32_t to);
std::int32_t LastNonZeroByteOn(VectorPath path, const std::uint8_t* data, std::int32_t from, std::int32_t to);

}  // namespace inkband
