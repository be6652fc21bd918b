// The print mode of a job, from the standard attributes a client sends
// (colour mode, quality, media type, content) or the app's own
// `inkband-mode` attribute naming a preset of `inkband modes`.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "inkband/print_settings.h"

namespace inkband::printer_app {

enum class JobQuality { Draft, Normal, High };

// What a job asks for, as PAPPL resolved it ("auto" colour already decided
// from the document).
struct JobChoices {
    bool monochrome = false;
    JobQuality quality = JobQuality::Normal;
    std::string mediaType = "stationery";  // media-col's media-type keyword
    bool photo = false;                    // print-content-optimize=photo
    std::string mode = "auto";             // inkband-mode: "auto" or a preset name
};

// The value of `inkband-mode` that leaves the choice to the standard attributes.
inline constexpr std::string_view kAutoMode = "auto";

// The media-type keywords the printer offers, plain paper first.
std::span<const char* const> MediaTypes();

// The mode codes and halftoning for the job; the resolution is set per page.
// A preset named by `mode` replaces the codes the other choices select.
// Throws host::HostError (kExitBadMode) for an unknown preset.
host::PrintSettings SettingsForJob(const JobChoices& choices);

}  // namespace inkband::printer_app
