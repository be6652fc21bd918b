// Layouts 7 and 10: five 4-bit input planes become ten output planes of
// 4-bit and 2-bit codes.
#pragma once

#include <cstdint>

#include "context/ink_state.h"
#include "output_api.h"
#include "raster/line_kernels.h"

namespace inkband {

constexpr int kSplitOutputPlanes = 10;
constexpr int kSplitInputPlanes = 5;

// Output plane shifts of both split layouts: planes 2, 3, 7, 8 carry 2 bits.
inline constexpr std::int16_t OutShiftTable[kSplitOutputPlanes] = {1, 1, 2, 2, 1, 1, 1, 2, 2, 1};

struct LevelTable {
    std::uint8_t codes[10];
    std::int16_t levelCount;
};

// The level table of output plane `plane` in layout 7 or 10.
const LevelTable& LevelTableOf(std::int16_t layoutCode, int plane);

// Non-zero bytes of a line: [first, last], none when first > last.
struct ByteSpan {
    std::int32_t first;
    std::int32_t last;
};

// An input line made ready for splitting.
struct SplitInput {
    std::int32_t pixels;      // right - trim: pixels from the line start to the range end
    std::int32_t inputBytes;  // bytes those pixels take
    ByteSpan inked;           // the non-zero bytes among them after cleaning
};

// Cleans the host's input line in place, which must have data and left !=
// right: pixels outside its range become zero.
SplitInput CleanSplitInput(const LineKernels& kernels, PlaneLine& in);

// Output plane `plane` (0..9) of the cleaned input line, written into
// work.data: sets the work line's range to the whole output line and returns
// kInk with the first and last inked byte, or kNoInk with both 0. Of the
// output line only the bytes from the extent's first to its last inked byte
// are written (nothing for a blank line): the coder reads no other, and the
// rest keeps what an earlier row left there.
InkState SplitIntoPlane(const LineKernels& kernels, std::int16_t layoutCode, int plane, const PlaneLine& in,
                        const SplitInput& input, PlaneLine& work, std::int32_t& first, std::int32_t& last);

// The conversion of input bytes first..last of a line of 4-bit levels into
// output plane `plane` of layout 7 or 10. A 4-bit plane gets output bytes
// first..last, a 2-bit plane bytes first / 2 .. last / 2, with input bytes
// outside the span counted as zero. Reads only input bytes first..last.
void ConvertLevels(const LineKernels& kernels, std::int16_t layoutCode, int plane, const std::uint8_t* input,
                   std::int32_t first, std::int32_t last, std::uint8_t* output);

}  // namespace inkband
