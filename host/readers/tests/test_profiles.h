// Colour profiles for the tests, made with Little CMS 2's own API rather
// than taken from files: the same colours can then be written in several
// encodings, and a CMYK profile follows an ink model the test also knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace inkband::host::testing {

enum class TestSpace { Srgb, AdobeRgb, DisplayP3 };

// ICC bytes of sRGB, Adobe RGB (1998) (its primaries, D65, gamma 563/256)
// and Display P3 (P3 primaries, D65, sRGB's tone curve).
std::vector<std::uint8_t> RgbProfile(TestSpace space);

// sRGB pixels (8-bit RGB) encoded in `space`, relative colorimetric, as
// 8-bit samples or (bits 16) 16-bit ones in the machine's byte order.
std::vector<std::uint8_t> EncodeFromSrgb(TestSpace space, const std::vector<std::uint8_t>& srgb, int bits = 8);

// A CMYK profile (a table of 17 points a side) of an ink model whose inks
// absorb in linear light: each ink takes up to 90 % of its complementary
// light, black of all three. InkModelRgb says what the profile means.
std::vector<std::uint8_t> InkCmykProfile();

// 8-bit CMYK (ink amounts, 255 full) to the sRGB the ink model prints.
std::vector<std::uint8_t> InkModelRgb(const std::vector<std::uint8_t>& cmyk);

// A test picture of `width` x `height` RGB pixels: patches of saturated and
// pale colours and greys, the colours where profiles differ most.
std::vector<std::uint8_t> ColourPatches(int width, int height);

// Mean absolute difference of two equally long byte arrays, in levels.
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace inkband::host::testing
