/*
 * Turns one row of pixel levels into packed bytes and, separately, into the edges of its ink.
 * PackPixels picks a packing loop by depth, FindInkedRange narrows the row from both sides, and
 * DescribePlaneLine joins that range with a buffer of the caller's. Nothing is kept between calls,
 * and the line only points at the buffer, so the buffer must live as long as the line is used.
 */
#include "print/page_rows.h"

#include <cstddef>
#include <cstring>

namespace inkband::host {
namespace {

// Whole bytes with the pixel count per byte known at compile time, so that
// each byte is built in registers; the last, partial byte after them.
template <int kDepth>
void PackAtDepth(const std::uint8_t* levels, int width, std::uint8_t* out) {
    constexpr int kPerByte = 8 / kDepth;
    constexpr unsigned kMask = (1U << kDepth) - 1;
    const int whole = width / kPerByte;
    for (int b = 0; b < whole; ++b) {
        const std::uint8_t* in = levels + b * kPerByte;
        unsigned byte = 0;
        // The mask keeps a level too large for the depth out of its neighbours' bits. At depth 2,
        // levels 1, 2, 3, 0 give 01 10 11 00, which is 0x6C.
        for (int k = 0; k < kPerByte; ++k) byte = (byte << kDepth) | (in[k] & kMask);
        out[b] = static_cast<std::uint8_t>(byte);
    }
    const int rest = width - whole * kPerByte;
    if (rest == 0) return;
    unsigned byte = 0;
    for (int k = 0; k < kPerByte; ++k) {
        // Absent pixels pack as zero, so the real ones stay at the top: at depth 1 a rest of 1, 0,
        // 1 becomes 0xA0.
        byte = (byte << kDepth) | (k < rest ? levels[whole * kPerByte + k] & kMask : 0U);
    }
    out[whole] = static_cast<std::uint8_t>(byte);
}

// Whether any of the eight bytes at `at` is not zero.
bool AnyInk(const std::uint8_t* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word != 0;
}

}  // namespace

void PackPixels(const std::uint8_t* levels, int width, int depth, std::vector<std::uint8_t>& bytes) {
    const int perByte = 8 / depth;
    const auto rowBytes = static_cast<std::size_t>((width + perByte - 1) / perByte);
    bytes.resize(rowBytes + 1);
    // A reused vector keeps its old contents through resize, so the spare byte is cleared by hand.
    bytes[rowBytes] = 0;
    switch (depth) {
        case 1: return PackAtDepth<1>(levels, width, bytes.data());
        case 2: return PackAtDepth<2>(levels, width, bytes.data());
        case 4: return PackAtDepth<4>(levels, width, bytes.data());
        default: return PackAtDepth<8>(levels, width, bytes.data());
    }
}

InkedRange FindInkedRange(const std::uint8_t* levels, int width) {
    constexpr int kWord = 8;
    int left = 0;
    while (left + kWord <= width && !AnyInk(levels + left)) left += kWord;
    while (left < width && levels[left] == 0) ++left;
    // Past this point the pixel at `left` is inked, which is what stops the last loop below
    // without a bounds check.
    if (left == width) return {};
    int end = width;
    while (end - kWord >= left && !AnyInk(levels + end - kWord)) end -= kWord;
    while (levels[end - 1] == 0) --end;
    return {left, end};
}

PlaneLine DescribePlaneLine(std::uint8_t* data, InkedRange range, int width) {
    PlaneLine line{};
    line.data = data;
    if (range.blank()) return line;
    line.left = static_cast<std::int16_t>(range.left);
    line.right = static_cast<std::int16_t>(width);
    // For width 100 and range [8, 60): left 8, right 100, trim 40. The casts need a width that
    // fits in 16 signed bits.
    line.trim = static_cast<std::int16_t>(width - range.end);
    return line;
}

}  // namespace inkband::host
