/*
 * Packs rows of one byte per pixel into 1, 2, 4 or 8 bits a pixel, unpacks them again, and finds
 * the span of a row that holds ink. PackPixels and FindInkedRange both walk the gaps between blank
 * runs, so those runs must be in order and hold only level 0. The pixel range found is what
 * InkedBytesOf turns into a byte range for UnpackPixels, and what DescribePlaneLine records for
 * the module. Nothing is kept between calls.
 */
#include "print/page_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace inkband::host {
namespace {

// Bytes [first, last) of a row, with the pixel count per byte known at
// compile time, so that each byte is built in registers; the row's last,
// partial byte is padded with 0.
template <int kDepth>
void PackAtDepth(const std::uint8_t* levels, int width, int first, int last, std::uint8_t* out) {
    constexpr int kPerByte = 8 / kDepth;
    constexpr unsigned kMask = (1U << kDepth) - 1;
    const int whole = width / kPerByte;
    // With width 10 at depth 2, whole is 2 and rest is 2: bytes 0 and 1 are full, and byte 2 holds
    // pixels 8 and 9 in its high four bits.
    const int wholeLast = last < whole ? last : whole;
    for (int b = first; b < wholeLast; ++b) {
        const std::uint8_t* in = levels + b * kPerByte;
        unsigned byte = 0;
        // The mask keeps a level too large for the depth from spilling into its neighbours' bits.
        for (int k = 0; k < kPerByte; ++k) byte = (byte << kDepth) | (in[k] & kMask);
        out[b] = static_cast<std::uint8_t>(byte);
    }
    const int rest = width - whole * kPerByte;
    // The partial byte has index whole, so it is written only when [first, last) includes that
    // index.
    if (rest == 0 || last <= whole || first > whole) return;
    unsigned byte = 0;
    for (int k = 0; k < kPerByte; ++k) {
        byte = (byte << kDepth) | (k < rest ? levels[whole * kPerByte + k] & kMask : 0U);
    }
    out[whole] = static_cast<std::uint8_t>(byte);
}

void PackBytes(const std::uint8_t* levels, int width, int depth, int first, int last, std::uint8_t* out) {
    if (first >= last) return;
    switch (depth) {
        case 1: return PackAtDepth<1>(levels, width, first, last, out);
        case 2: return PackAtDepth<2>(levels, width, first, last, out);
        case 4: return PackAtDepth<4>(levels, width, first, last, out);
        default: return PackAtDepth<8>(levels, width, first, last, out);
    }
}

// Whether any of the eight bytes at `at` is not zero.
bool AnyInk(const std::uint8_t* at) {
    std::uint64_t word = 0;
    // Copying avoids any alignment demand on the pointer, and byte order does not matter to a test
    // for zero.
    std::memcpy(&word, at, sizeof word);
    return word != 0;
}

// The first non-zero level in [from, to), or `to`.
int FirstInked(const std::uint8_t* levels, int from, int to) {
    // Whole words are taken only while they fit before `to`, so nothing past it is read; the byte
    // loop then settles the exact position.
    constexpr int kWord = 8;
    while (from + kWord <= to && !AnyInk(levels + from)) from += kWord;
    while (from < to && levels[from] == 0) ++from;
    return from;
}

// One past the last non-zero level in [from, to), or `from`.
int LastInkedEnd(const std::uint8_t* levels, int from, int to) {
    constexpr int kWord = 8;
    while (to - kWord >= from && !AnyInk(levels + to - kWord)) to -= kWord;
    while (to > from && levels[to - 1] == 0) --to;
    return to;
}

// The pixels of bytes [inked.first, inked.end) into `levels`, the
// row's last byte only as far as the row goes.
template <int kDepth>
void UnpackAtDepth(const std::uint8_t* bytes, int width, InkedBytes inked, std::uint8_t* levels) {
    constexpr int kPerByte = 8 / kDepth;
    constexpr unsigned kMask = (1U << kDepth) - 1;
    const auto whole = std::min(inked.end, static_cast<std::size_t>(width / kPerByte));
    for (std::size_t b = inked.first; b < whole; ++b) {
        const unsigned byte = bytes[b];
        std::uint8_t* out = levels + b * kPerByte;
        // The first pixel sits in the highest bits: at depth 2 the shifts are 6, 4, 2, 0.
        for (int k = 0; k < kPerByte; ++k) out[k] = static_cast<std::uint8_t>((byte >> (8 - kDepth * (k + 1))) & kMask);
    }
    for (std::size_t b = std::max(whole, inked.first); b < inked.end; ++b) {
        const unsigned byte = bytes[b];
        const int first = static_cast<int>(b) * kPerByte;
        for (int k = 0; k < kPerByte && first + k < width; ++k) {
            levels[first + k] = static_cast<std::uint8_t>((byte >> (8 - kDepth * (k + 1))) & kMask);
        }
    }
}

}  // namespace

void PackPixels(const std::uint8_t* levels, int width, int depth, std::vector<std::uint8_t>& bytes,
                std::span<const PixelRun> blank) {
    const int perByte = 8 / depth;
    const int rowBytes = (width + perByte - 1) / perByte;
    bytes.resize(static_cast<std::size_t>(rowBytes) + 1);
    std::uint8_t* out = bytes.data();
    // A reused vector keeps its old bytes through resize, so the spare one is cleared explicitly.
    out[rowBytes] = 0;
    int next = 0;  // the first byte not yet written
    for (const PixelRun& run : blank) {
        // The bytes wholly inside the run; the row's last byte is padded
        // with 0 past the row.
        const int first = (run.begin + perByte - 1) / perByte;
        // For width 20 at depth 2, a run [3, 14) gives first 1 and last 3: bytes 1 and 2 are
        // zeroed, while bytes 0 and 3 are packed with their neighbouring pixels.
        const int last = run.end == width ? rowBytes : run.end / perByte;
        // A run covering no whole byte is packed from its levels like ink, so those must really
        // hold 0.
        if (first >= last) continue;
        PackBytes(levels, width, depth, next, first, out);
        std::memset(out + first, 0, static_cast<std::size_t>(last - first));
        next = last;
    }
    PackBytes(levels, width, depth, next, rowBytes, out);
}

InkedRange FindInkedRange(const std::uint8_t* levels, int width, std::span<const PixelRun> blank) {
    // Here `width` means no ink found yet. FirstInked returns run.begin for an empty gap, hence
    // the reset inside the loop.
    int left = width;
    int from = 0;
    for (const PixelRun& run : blank) {
        left = FirstInked(levels, from, run.begin);
        if (left < run.begin) break;
        left = width;
        from = run.end;
    }
    if (left == width) left = FirstInked(levels, from, width);
    if (left == width) return {};
    // From here `left` stands for not found: the pixel at left is inked, so a real end is at least
    // left + 1.
    int end = left;
    int to = width;
    for (auto run = blank.rbegin(); run != blank.rend(); ++run) {
        end = LastInkedEnd(levels, run->end, to);
        if (end > run->end) break;
        end = left;
        to = run->begin;
    }
    if (end == left) end = LastInkedEnd(levels, left, to);
    return {left, end};
}

InkedBytes InkedBytesOf(InkedRange range, int depth) {
    if (range.blank()) return {};
    const auto bitsAt = [depth](int pixel) { return static_cast<std::size_t>(pixel) * static_cast<std::size_t>(depth); };
    // Rounds outwards to whole bytes: pixels [3, 10) at depth 2 are bits 6 to 20, giving bytes [0,
    // 3).
    return {bitsAt(range.left) / 8, (bitsAt(range.end) + 7) / 8};
}

void UnpackPixels(const std::uint8_t* bytes, int width, int depth, InkedRange range, std::uint8_t* levels) {
    // Clearing first means only the inked bytes need decoding, and a blank range leaves the row at
    // 0.
    std::memset(levels, 0, static_cast<std::size_t>(width));
    const InkedBytes inked = InkedBytesOf(range, depth);
    switch (depth) {
        case 1: return UnpackAtDepth<1>(bytes, width, inked, levels);
        case 2: return UnpackAtDepth<2>(bytes, width, inked, levels);
        case 4: return UnpackAtDepth<4>(bytes, width, inked, levels);
        default: return UnpackAtDepth<8>(bytes, width, inked, levels);
    }
}

PlaneLine DescribePlaneLine(std::uint8_t* data, InkedRange range, int width) {
    PlaneLine line{};
    line.data = data;
    if (range.blank()) return line;
    // The fields are 16 bits wide, so width must not exceed 32767. Width 100 with range [10, 80)
    // gives left 10, right 100, trim 20.
    line.left = static_cast<std::int16_t>(range.left);
    line.right = static_cast<std::int16_t>(width);
    line.trim = static_cast<std::int16_t>(width - range.end);
    return line;
}

}  // namespace inkband::host
