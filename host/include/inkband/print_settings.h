// What a print job is asked for: the print mode, the resolution, the variant
// flag and the halftoning. Part of the host library's public interface
// (inkband/host.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace inkband::host {

// The five print-mode codes of the module's setup block. The module chooses
// the ink layout, the planes and their depths from them; some combinations
// select no layout and cannot print.
struct ModeCodes {
    std::int16_t quality = 10;
    std::int16_t media = 0;
    std::int16_t inkA = 0;
    std::int16_t inkB = 0;
    std::int16_t inkC = 0;

    bool operator==(const ModeCodes&) const = default;
};

enum class DitherKind {
    Diffusion,  // Floyd-Steinberg error diffusion, serpentine
    Ordered,    // 8 x 8 Bayer threshold matrix
};

// "diffusion" or "ordered"; false for any other name.
bool ParseDitherKind(std::string_view name, DitherKind& kind);

struct PrintSettings {
    ModeCodes codes;
    int resolution = 600;  // 300: 8 rows per band, 600: 16, otherwise 1
    bool variant = false;  // the setup block's variant flag; a variant job takes no rows
    DitherKind dither = DitherKind::Diffusion;
    // Threads that separate and halftone rows, each plane on one thread at a
    // time: 1 does everything on the caller's thread as rows are fed; 0 (or
    // less) takes one per core. The stream is the same for any count; see
    // inkband/host.h for when rows are written with more than one.
    int threads = 1;
};

// The resolution pages are laid out at: the settings' own, 600 dpi when
// they name none.
inline int LayoutDpi(const PrintSettings& settings) { return settings.resolution > 0 ? settings.resolution : 600; }

// The codes of a preset, a named mode such as "normal" or "fine"; there is
// one for every layout and plane profile the module can choose, and
// `inkband modes` lists them. Throws HostError (kExitBadMode) for a name that
// is not a preset; the message lists the presets.
ModeCodes PresetCodes(std::string_view name);

}  // namespace inkband::host
