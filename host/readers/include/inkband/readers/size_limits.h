// The largest images the readers accept, checked against the dimensions a
// file declares before anything of that size is allocated, so that a header
// of a few bytes cannot make a reader reserve gigabytes.
#pragma once

#include <cstdint>
#include <string>

namespace inkband::host {

// Beyond any page a printer takes at its finest resolution (a metre at
// 2400 dpi is 94,488 pixels) and small enough that a row of RGB fits easily.
inline constexpr std::int64_t kMaxImageSide = 100000;
// 268 M pixels: an A3 page at 1200 dpi is 140 M. A page turned by an EXIF
// orientation is held whole, up to 1 GiB of CMYK.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;

// Throws ReadError Empty for a side of 0 or less and TooLarge for a side above
// kMaxImageSide or an area above kMaxImagePixels; the message names the
// dimensions and the limit.
void CheckImageSize(const std::string& path, std::int64_t width, std::int64_t height);

}  // namespace inkband::host
