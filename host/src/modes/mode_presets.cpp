/*
 * Holds a constant table of named modes and answers lookups by name. PresetCodes goes through
 * FindPreset and turns its null into a HostError that lists the valid names, so its caller gets
 * either codes or an exception. The order of the table is the order in which the names are listed.
 */
#include "inkband/print_modes.h"

#include <iterator>
#include <string>

#include "inkband/host_error.h"
#include "inkband/print_settings.h"

namespace inkband::host {
namespace {

// Codes: quality, media, ink-a, ink-b, ink-c.
constexpr ModePreset kPresets[] = {
    {"mono", {10, 0, 1, 0, 0}, "black only, one bit per pixel"},
    {"draft", {15, 0, 0, 0, 0}, "four colours, one bit per pixel"},
    {"normal", {10, 0, 0, 0, 0}, "four colours, three-level cyan and magenta"},
    {"fine", {5, 0, 0, 0, 0}, "four colours, 16-level cyan and magenta"},
    {"normal-k", {10, 0, 0, 1, 0}, "cyan, magenta, yellow and light black, three-level"},
    {"fine-k", {10, 27, 0, 0, 0}, "cyan, magenta, yellow and light black, multi-level"},
    {"normal-kk", {10, 0, 0, 0, 1}, "five inks: black and light black"},
    {"fine-h", {10, 15, 0, 0, 0}, "five inks: light black and H, multi-level"},
    {"levels-10", {0, 51, 0, 0, 0}, "five inks at up to ten levels, sent as ten planes"},
    {"levels-5", {20, 42, 1, 0, 0}, "five inks at up to five levels (H ten), sent as ten planes"},
};

}  // namespace

std::span<const ModePreset> ModePresets() { return kPresets; }

// Compares names exactly, case included. The pointer leads into the static table, so it stays
// valid for the whole run.
const ModePreset* FindPreset(std::string_view name) {
    for (const ModePreset& preset : kPresets) {
        if (name == preset.name) return &preset;
    }
    return nullptr;
}

ModeCodes PresetCodes(std::string_view name) {
    const ModePreset* preset = FindPreset(name);
    if (preset == nullptr) {
        throw HostError(kExitBadMode, "unknown mode '" + std::string(name) + "'; the modes are: " + PresetNames());
    }
    return preset->codes;
}

std::string PresetNames() {
    std::string names;
    // The separator goes before a name once the list has one, so the result starts "mono, draft"
    // with no comma at either end.
    for (const ModePreset& preset : kPresets) names += (names.empty() ? "" : ", ") + std::string(preset.name);
    return names;
}

}  // namespace inkband::host
