// Layouts 7 and 10: five 4-bit input planes become ten output planes of
// 4-bit and 2-bit codes, written into the line buffers.
#pragma once

#include <cstdint>

#include "interface/output_context.h"
#include "raster/vector_path.h"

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

// Splits the row's input planes into the output planes' line buffers and sets
// every output plane's work line and `current` extent. Cleans the host's lines
// in place. Of a line buffer only the bytes from the extent's first to its
// last inked byte are written (nothing for a blank line): the coder reads no
// other, and the rest keeps what an earlier row left there.
void SplitLevels(OutputContext& context, RasterLine& line);

// The conversion of input bytes first..last of a line of 4-bit levels into
// output plane `plane` of layout 7 or 10, on a chosen path, for comparing the
// paths: a path that is not available runs the portable code, and so does
// SSE2, which has no byte shuffle. A 4-bit plane gets output bytes
// first..last, a 2-bit plane bytes first / 2 .. last / 2, with input bytes
// outside the span counted as zero. Reads only input bytes first..last.
void ConvertLevelsOn(VectorPath path, std::int16_t layoutCode, int plane, const std::uint8_t* input,
                     std::int32_t first, std::int32_t last, std::uint8_t* output);

}  // namespace inkband
