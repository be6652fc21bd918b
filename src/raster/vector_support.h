// Compile-time switches for the vector paths, shared by the files that carry
// them. Only the kernel files and the dispatch table include this header.
#pragma once

// INKBAND_PORTABLE_ONLY (a build option) leaves every vector path out.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(INKBAND_PORTABLE_ONLY)
#define INKBAND_HAS_SSE2 1
#include <emmintrin.h>
#else
#define INKBAND_HAS_SSE2 0
#endif

// AVX2 code is compiled per function (target attribute) and entered only after
// the processor said it has AVX2. Windows builds carry it too: the 64-bit
// Windows stack is only 16-byte aligned and mingw-w64 GCC cannot realign it,
// so the cross toolchain has the assembler turn every aligned vector move into
// an unaligned one (-muse-unaligned-vector-move, cmake/mingw-w64-x86_64.cmake),
// and tests/windows/check_vector_moves.sh fails the build's tests on any
// aligned 32- or 64-byte move left in the DLL.
#if INKBAND_HAS_SSE2 && defined(__GNUC__)
#define INKBAND_HAS_AVX2 1
#include <immintrin.h>
#define INKBAND_TARGET_AVX2 __attribute__((target("avx2,bmi,popcnt")))
#else
#define INKBAND_HAS_AVX2 0
#define INKBAND_TARGET_AVX2
#endif

// AVX-512 (byte compress and expand, two-table byte permutes, with BMI2 for
// bit deposits) carries the block run coder: compiled per function like AVX2,
// under the same condition (on Windows its 64-byte moves are made unaligned
// the same way), and entered only after the processor said it has every part.
#if INKBAND_HAS_AVX2
#define INKBAND_HAS_AVX512 1
#define INKBAND_TARGET_AVX512 \
    __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
#else
#define INKBAND_HAS_AVX512 0
#define INKBAND_TARGET_AVX512
#endif

// SSSE3 (byte shuffles, for table lookups) is compiled per function too, and
// entered only after the processor said it has SSSE3. Its 16-byte vectors need
// no more stack alignment than SSE2's, so Windows builds carry it as well.
#if INKBAND_HAS_SSE2 && defined(__GNUC__)
#define INKBAND_HAS_SSSE3 1
#include <tmmintrin.h>
#define INKBAND_TARGET_SSSE3 __attribute__((target("ssse3")))
#else
#define INKBAND_HAS_SSSE3 0
#define INKBAND_TARGET_SSSE3
#endif

#if defined(__GNUC__)
#define INKBAND_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define INKBAND_ALWAYS_INLINE inline
#endif

namespace inkband {

inline bool ProcessorHasAvx2() {
#if INKBAND_HAS_AVX2
    // Every processor with AVX2 has these too; the check keeps that a fact.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

inline bool ProcessorHasAvx512Coder() {
#if INKBAND_HAS_AVX512
    return ProcessorHasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

inline bool ProcessorHasSsse3() {
#if INKBAND_HAS_SSSE3
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

}  // namespace inkband
