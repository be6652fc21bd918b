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

// Where an output line's ink lies: kInk with its first and last inked byte,
// or kNoInk with both 0.
struct SplitLineInk {
    InkState blank;
    std::int32_t first;
    std::int32_t last;
};

// Splits input plane `input` (0..4) of layout 7 or 10, a line with data and
// left != right, into output planes `input` and `input` + 5: cleans the
// host's line in place (pixels outside its range become zero), writes each
// output line into its work line's data and sets the work line's range to
// the whole output line. Of an output line only the bytes from its first to
// its last inked byte are written (nothing for a blank one): the coder reads
// no other, and the rest keeps what an earlier row left there.
void SplitInputLine(const LineKernels& kernels, std::int16_t layoutCode, int input, PlaneLine& in,
                    PlaneLine& firstOutput, PlaneLine& secondOutput, SplitLineInk ink[2]);

// The conversion of input bytes first..last of a line of 4-bit levels into
// output plane `plane` of layout 7 or 10. A 4-bit plane gets output bytes
// first..last, a 2-bit plane bytes first / 2 .. last / 2, with input bytes
// outside the span counted as zero. Reads only input bytes first..last.
// Returns where the non-zero output bytes lie, as indices into `output`.
ConvertedInk ConvertLevels(const LineKernels& kernels, std::int16_t layoutCode, int plane, const std::uint8_t* input,
                   std::int32_t first, std::int32_t last, std::uint8_t* output);

}  // namespace inkband
