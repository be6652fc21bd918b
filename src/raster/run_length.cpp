#include "raster/run_length.h"

#include <bit>
#include <cstring>

#include "commands/raster_block.h"

namespace inkband {
namespace {

constexpr std::int32_t kLongestRun = 128;
constexpr std::uint8_t kLongestRepeat = 0x81;   // 128 copies
constexpr std::uint8_t kFullLiteral = 0x7F;     // 128 bytes
constexpr std::uint8_t kLastPairJoins = 0x7C;   // a pair still fits in a literal of 125 or fewer

// Length of the run of bytes equal to source[0], at most `available`.
inline std::int32_t RunLength(const std::uint8_t* source, std::int32_t available) {
    const std::uint8_t v = source[0];
    std::int32_t n = 1;
    if (available >= 9 && source[1] == v) {
        const std::uint64_t pattern = 0x0101010101010101ull * v;
        while (n + 8 <= available) {
            std::uint64_t word;
            std::memcpy(&word, source + n, sizeof word);
            const std::uint64_t diff = word ^ pattern;
            if (diff != 0) {
                // Little-endian: the lowest set byte of diff is the first mismatch.
                return n + (std::countr_zero(diff) >> 3);
            }
            n += 8;
        }
    }
    while (n < available && source[n] == v) ++n;
    return n;
}

// Writes a repeat of n (2..128) copies of v.
inline std::uint8_t* WriteRepeat(std::uint8_t* out, std::int32_t n, std::uint8_t v) {
    out[0] = static_cast<std::uint8_t>((257 - n) & 0xFF);
    out[1] = v;
    return out + 2;
}

}  // namespace

std::int32_t PackRuns(std::uint8_t* destination, const std::uint8_t* source, std::int32_t count) {
    std::uint8_t* out = destination;
    std::uint8_t* literal = nullptr;  // control byte of the open literal
    std::int32_t i = 0;
    while (i < count) {
        const std::uint8_t v = source[i];
        std::int32_t n = RunLength(source + i, count - i);
        i += n;
        if (literal != nullptr) {
            if (n == 1) {
                ++*literal;
                *out++ = v;
                if (*literal == kFullLiteral) literal = nullptr;
                continue;
            }
            if (n == 2) {
                if (*literal <= kLastPairJoins) {
                    *literal = static_cast<std::uint8_t>(*literal + 2);
                } else {
                    // A pair never fills a literal to 128: it opens a new one.
                    literal = out;
                    *out++ = 0x01;
                }
                *out++ = v;
                *out++ = v;
                continue;
            }
            literal = nullptr;
        }
        while (n > kLongestRun) {
            *out++ = kLongestRepeat;
            *out++ = v;
            n -= kLongestRun;
        }
        if (n >= 2) {
            out = WriteRepeat(out, n, v);
        } else {
            literal = out;
            *out++ = 0x00;
            *out++ = v;
        }
    }
    return static_cast<std::int32_t>(out - destination);
}

bool EncodeLine(const LineExtent& extent, BufferNode& node, const std::uint8_t* data, std::int32_t reservedRows) {
    std::uint8_t* const start = node.cursor;
    std::uint8_t* out = start;
    if (extent.blank == 1) {
        *out++ = kEndOfLine;
    } else {
        // Leading blank bytes are coded from the extent, never read.
        std::int32_t zeros = extent.first;
        if (zeros > 0) {
            while (zeros > kLongestRun) {
                *out++ = kLongestRepeat;
                *out++ = 0x00;
                zeros -= kLongestRun;
            }
            *out++ = static_cast<std::uint8_t>((1 - zeros) & 0xFF);
            *out++ = 0x00;
        }
        out += PackRuns(out, data + extent.first, extent.last - extent.first + 1);
        *out++ = kEndOfLine;
    }
    const std::int32_t written = static_cast<std::int32_t>(out - start);
    if (RasterBlockLength(node) + written + reservedRows > kMaxRasterPayload) return false;
    node.cursor = out;
    AddToRasterBlockLength(node, written);
    return true;
}

bool AppendRow(OutputContext& context) {
    for (int p = 0; p < context.outPlaneCount; ++p) {
        PlaneState& plane = context.planes[p];
        BufferNode& node = plane.chain;  // one band buffer per plane
        const std::int32_t skipped = plane.current.bandSlot - 1 - plane.pending.bandSlot;
        if (skipped > 0) {
            if (RasterBlockLength(node) + skipped > kMaxRasterPayload) return false;
            AppendEmptyRows(node, skipped);
            plane.pending.bandSlot = static_cast<std::int16_t>(plane.current.bandSlot - 1);
        }
        const std::int32_t rowsAfter = context.bandLines - 1 - plane.current.bandSlot;
        if (!EncodeLine(plane.current, node, context.workLines[p].data, rowsAfter)) return false;
    }
    return true;
}

}  // namespace inkband
