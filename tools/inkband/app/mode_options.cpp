/*
 * Turns the print-mode flags into one set of codes: a preset is the base, and each code given by
 * itself replaces that one field. Codes are kept as optionals, so a code of 0 still counts as
 * given, and a caller for whom no flag means something else asks ModeGiven first.
 */
#include "app/mode_options.h"

#include <CLI/CLI.hpp>

#include "inkband/print_modes.h"
#include "inkband/print_settings.h"

namespace inkband::cli {

void AddModeOptions(CLI::App& command, ModeOptions& options, const std::string& fallback) {
    // ResolveModeCodes casts each code to a signed 16-bit integer, so the range is enforced at
    // parsing; without it 40000 would wrap to -25536.
    const auto code = CLI::Range(-32768, 32767);
    command.add_option("--mode", options.preset, "Named print mode (see 'inkband modes'); " + fallback)
        ->group("Print mode");
    command.add_option("--quality", options.quality, "Quality code of the setup block")->check(code)->group("Print mode");
    command.add_option("--media", options.media, "Media code")->check(code)->group("Print mode");
    command.add_option("--ink-a", options.inkA, "Ink mode code A")->check(code)->group("Print mode");
    command.add_option("--ink-b", options.inkB, "Ink mode code B")->check(code)->group("Print mode");
    command.add_option("--ink-c", options.inkC, "Ink mode code C")->check(code)->group("Print mode");
}

bool ModeGiven(const ModeOptions& options) {
    return !options.preset.empty() || options.quality || options.media || options.inkA || options.inkB || options.inkC;
}

host::ModeCodes ResolveModeCodes(const ModeOptions& options) {
    // An empty preset name is what an absent --mode leaves behind, so a lone --media is laid over
    // the default preset.
    host::ModeCodes codes = host::PresetCodes(options.preset.empty() ? host::kDefaultPreset : options.preset);
    if (options.quality) codes.quality = static_cast<std::int16_t>(*options.quality);
    if (options.media) codes.media = static_cast<std::int16_t>(*options.media);
    if (options.inkA) codes.inkA = static_cast<std::int16_t>(*options.inkA);
    if (options.inkB) codes.inkB = static_cast<std::int16_t>(*options.inkB);
    if (options.inkC) codes.inkC = static_cast<std::int16_t>(*options.inkC);
    return codes;
}

}  // namespace inkband::cli
