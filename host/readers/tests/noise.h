// Bytes that do not compress, for image data that a cut file really loses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace inkband::host::testing {

// The same `bytes` pseudo-random bytes on every call.
std::vector<std::uint8_t> Noise(std::size_t bytes);

}  // namespace inkband::host::testing
