// Each line kernel as compiled for each instruction set. Only the kernel
// files and the dispatch table see these: everything else reaches a kernel
// through its LineKernels set.
#pragma once

#include <cstdint>

#include "raster/line_kernels.h"
#include "raster/vector_support.h"

namespace inkband {

// The range includes both ends. CleanInputLine takes a result above `to` to mean that no byte is
// non-zero, and then skips the search for the last one.
std::int32_t FirstNonZeroPortable(const std::uint8_t* data, std::int32_t from, std::int32_t to);
std::int32_t LastNonZeroPortable(const std::uint8_t* data, std::int32_t from, std::int32_t to);
void PackThreeStepsPortable(std::uint8_t* data, std::int32_t n, std::int32_t& d, std::int32_t& j);
std::int32_t PackRunsPortable(std::uint8_t* destination, const std::uint8_t* limit, const std::uint8_t* source,
                              std::int32_t count);
// Takes any n; the SSSE3 version hands its short lines here. The extent counts from `output`, not
// from the line start, so ConvertSpan adds its own offset. No ink, or n of 0, gives {0, -1}.
ConvertedInk ConvertFourBitPortable(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output, std::int32_t n);
// Reads 2n input bytes. On plane 2 of layout 7, input 0x12 0x50 has codes 1, 2 and 3, 0, which
// make 0x6 and 0xC and join as 0x6C.
ConvertedInk ConvertTwoBitPortable(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output, std::int32_t n);

#if INKBAND_HAS_SSE2
std::int32_t FirstNonZeroSse2(const std::uint8_t* data, std::int32_t from, std::int32_t to);
std::int32_t LastNonZeroSse2(const std::uint8_t* data, std::int32_t from, std::int32_t to);
std::int32_t PackRunsSse2(std::uint8_t* destination, const std::uint8_t* limit, const std::uint8_t* source,
                          std::int32_t count);
#endif

#if INKBAND_HAS_SSSE3
void PackThreeStepsSsse3(std::uint8_t* data, std::int32_t n, std::int32_t& d, std::int32_t& j);
// Below 16 bytes this calls the portable version. Otherwise the last step ends flush with the
// line: 40 bytes run at 0, 16 and 24. The overlap reads input again, so output must not overlay
// it.
ConvertedInk ConvertFourBitSsse3(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output, std::int32_t n);
ConvertedInk ConvertTwoBitSsse3(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output, std::int32_t n);
#endif

#if INKBAND_HAS_AVX2
std::int32_t FirstNonZeroAvx2(const std::uint8_t* data, std::int32_t from, std::int32_t to);
std::int32_t LastNonZeroAvx2(const std::uint8_t* data, std::int32_t from, std::int32_t to);
void PackThreeStepsAvx2(std::uint8_t* data, std::int32_t n, std::int32_t& d, std::int32_t& j);
// Below 32 bytes this calls the SSSE3 version, so an AVX2 build needs that one too.
ConvertedInk ConvertFourBitAvx2(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output, std::int32_t n);
ConvertedInk ConvertTwoBitAvx2(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output, std::int32_t n);
std::int32_t PackRunsAvx2(std::uint8_t* destination, const std::uint8_t* limit, const std::uint8_t* source,
                          std::int32_t count);
#endif

#if INKBAND_HAS_AVX512
std::int32_t PackRunsAvx512(std::uint8_t* destination, const std::uint8_t* limit, const std::uint8_t* source,
                            std::int32_t count);
#endif

}  // namespace inkband
