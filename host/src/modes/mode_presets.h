// Named print modes, so that users need not know the setup block's codes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "modes/print_mode.h"

namespace inkband::host {

struct ModePreset {
    const char* name;
    ModeCodes codes;
    const char* purpose;
};

// One preset for every layout and plane profile the module can choose.
std::span<const ModePreset> ModePresets();

// The preset of that name, or null.
const ModePreset* FindPreset(std::string_view name);

// The mode used when no preset and no code is given.
inline constexpr const char* kDefaultPreset = "normal";

// "mono, draft, ..." for messages.
std::string PresetNames();

}  // namespace inkband::host
