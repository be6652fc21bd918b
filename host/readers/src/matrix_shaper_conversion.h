// 8-bit RGB from a matrix-shaper profile (cameras', phones', Adobe RGB,
// Display P3) to sRGB, quicker than lcms's own transform: each channel
// through its tone curve to linear light, the two profiles' matrices,
// sRGB's curve by a fine table. lcms takes about 12 ns a pixel for this (a
// table interpolated in three dimensions); this takes 4 to 5 and agrees
// with lcms within a level (tested). Pixels go in blocks through three
// loops, so that the matrix's, free of table look-ups, runs on vector
// registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace inkband::host {

class MatrixShaperConversion {
public:
    // From lcms profile `source` to `srgb` (lcms's sRGB) with lcms intent
    // `lcmsIntent`; none when the profile is no plain matrix-shaper for the
    // intent (it has a table of its own for it), for the absolute intent,
    // and for matrices nothing sane holds.
    static std::unique_ptr<MatrixShaperConversion> For(void* source, void* srgb, unsigned lcmsIntent);

    // `pixels` RGB (or RGBA, alpha copied) pixels; `out` may be `in`.
    void Convert(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels, bool alpha) const;

private:
    static constexpr int kEncodeSteps = 1 << 14;
    static constexpr std::size_t kBlock = 256;

    template <std::size_t step>
    void Run(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const;

    float linear_[3][256];
    float matrix_[9];
    std::uint8_t encode_[kEncodeSteps + 1];
};

}  // namespace inkband::host
