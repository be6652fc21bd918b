/*
 * Steps a linear congruential generator from a fixed seed, keeping each state's top byte because
 * the low bits repeat soonest.
 */
#include "noise.h"

namespace inkband::host::testing {

std::vector<std::uint8_t> Noise(std::size_t bytes) {
    std::vector<std::uint8_t> noise(bytes);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return noise;
}

}  // namespace inkband::host::testing
