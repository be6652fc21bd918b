// A print mode as the host sees it: the five codes of the setup block and
// what the module makes of them: layout, planes, depths, packing and levels;
// the named presets, so that users need not know the codes; and the text of
// `inkband modes`.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inkband/print_settings.h"

namespace inkband::host {

// A plane the host hands to the module.
struct InputPlane {
    std::uint8_t letter = 0;  // letter of the output plane it feeds first
    int depth = 0;            // bits per pixel in the host's row
    bool packed = false;      // three levels, packed five to a byte by the module
    int levels = 0;           // pixel values 0 .. levels - 1 that the host may send
};

// A plane the printer receives.
struct OutputPlane {
    std::uint8_t letter = 0;
    int bits = 0;              // bits per pixel in the stream (packed: five pixels per byte)
    bool packed = false;
    int inputPlane = 0;        // the input plane that feeds it
    // Layouts 7 and 10: the code the plane carries for each input level.
    std::vector<std::uint8_t> levelCodes;
};

struct ModeDescription {
    ModeCodes codes;
    int layout = 0;  // 0: the mode has no layout
    bool split = false;
    std::vector<InputPlane> inputs;
    std::vector<OutputPlane> outputs;
};

// Asks the module's mode functions what the codes select.
ModeDescription DescribeMode(const ModeCodes& codes);

// What the codes select, for printing: throws HostError (kExitBadMode) when
// they select no layout.
ModeDescription PrintableMode(const ModeCodes& codes);

// The letters of the input planes, in plane order.
std::vector<std::uint8_t> InputLetters(const ModeDescription& mode);

// The level count of each input plane, in plane order.
std::vector<int> InputLevels(const ModeDescription& mode);

// A printable name for a plane letter: bytes with bit 7 set (the second five
// planes of layouts 7 and 10) are shown as the letter followed by '.
std::string LetterName(std::uint8_t letter);

// "C M Y K": the letters' names, separated by spaces.
std::string LetterNames(const std::vector<std::uint8_t>& letters);

// "C M Y K" for the output planes.
std::string OutputLetterList(const ModeDescription& mode);

// "quality 10, media 0, ink-a 0, ink-b 0, ink-c 0"
std::string DescribeCodes(const ModeCodes& codes);

// Depths, packed planes and (layouts 7 and 10) level counts of the input planes.
std::string DescribeInputPlanes(const ModeDescription& mode);

// Named print modes, so that users need not know the setup block's codes.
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

// The text of `inkband modes`: every layout the module can choose, the codes
// that select it, its planes, depths and packing, and the presets.
std::string ListModes();

}  // namespace inkband::host
