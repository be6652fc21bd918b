// The setup block the module takes once per job and again for every page.
#pragma once

#include <array>
#include <cstdint>

#include "inkband/print_settings.h"
#include "output_api.h"

namespace inkband::host {

class SetupBlock {
public:
    // Stores `value` as the little-endian int16 field at `offset`.
    void Set(int offset, int value);
    const void* data() const { return bytes_.data(); }

private:
    std::array<std::uint8_t, OUTPUT_SETUP_SIZE> bytes_{};
};

// The block for a job of these settings whose widest page is `lineWidth`.
SetupBlock MakeSetup(const PrintSettings& settings, int lineWidth);

}  // namespace inkband::host
