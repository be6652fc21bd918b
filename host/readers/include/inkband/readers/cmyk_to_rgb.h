// A plain conversion from ink amounts to screen colours, for CMYK pages whose
// user wants RGB rather than separations of their own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inkband::host {

// `pixels` CMYK pixels (ink amounts, 0 none, 255 full) to RGB: each ink
// darkens its complementary channel, black all three, by multiplication
// (R = (255 - C) * (255 - K) / 255, rounded). No colour management.
void CmykToRgb(const std::uint8_t* cmyk, std::size_t pixels, std::uint8_t* rgb);

}  // namespace inkband::host
