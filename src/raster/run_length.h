// The raster payload: one run-length line code per row, ended by 0x80.
#pragma once

#include <cstdint>

#include "context/ink_state.h"
#include "raster/line_kernels.h"

namespace inkband {

constexpr std::uint8_t kEndOfLine = 0x80;
constexpr std::int32_t kLongestRun = 128;      // a repeat or literal covers at most 128 bytes
constexpr std::uint8_t kLongestRepeat = 0x81;  // the control byte of 128 copies
constexpr std::int32_t kPairJoinsAtMost = 125;  // a literal holding this many bytes or fewer takes a pair whole
constexpr std::int32_t kBulkLiteralBytes = 125;  // a literal filled in bulk stops here; the rules take over

// Codes `count` bytes from `source` as literal and repeat runs at
// `destination`; returns the bytes written (at most count + ceil(count/126)).
// `limit` is the end of the destination's free room, or null for none past
// the code: with room, the coder may write scratch bytes into it past its
// code, which lets it copy short literals in whole blocks without branching
// on their length. The code comes out the same either way, and nothing at or
// past `limit` is touched.
std::int32_t PackRuns(const LineKernels& kernels, std::uint8_t* destination, const std::uint8_t* limit,
                      const std::uint8_t* source, std::int32_t count);

// Writes the line code of a line whose ink lies in bytes first..last of
// `data` (or of a blank line: the lone end-of-line byte) and returns its
// length. Leading blank bytes are coded from `first`, never read; `limit` as
// for PackRuns. Inline: every plane line of every row comes through here.
inline std::int32_t CodeLine(const LineKernels& kernels, std::uint8_t* destination, const std::uint8_t* limit,
                             const std::uint8_t* data, std::int32_t first, std::int32_t last, InkState blank) {
    std::uint8_t* out = destination;
    if (blank == kNoInk) {
        *out = kEndOfLine;
        return 1;
    }
    std::int32_t zeros = first;
    if (zeros > 0) {
        while (zeros > kLongestRun) {
            *out++ = kLongestRepeat;
            *out++ = 0x00;
            zeros -= kLongestRun;
        }
        *out++ = static_cast<std::uint8_t>((1 - zeros) & 0xFF);
        *out++ = 0x00;
    }
    out += PackRuns(kernels, out, limit, data + first, last - first + 1);
    *out++ = kEndOfLine;
    return static_cast<std::int32_t>(out - destination);
}

// Most bytes the line code of a line of `lineBytes` bytes can take.
inline std::int32_t WorstLineCodeBytes(std::int32_t lineBytes) {
    return lineBytes + lineBytes / 126 + 4;
}

}  // namespace inkband
