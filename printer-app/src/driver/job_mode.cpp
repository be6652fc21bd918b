#include "driver/job_mode.h"

#include <cstdint>
#include <string>

#include "inkband/host_error.h"

namespace inkband::printer_app {
namespace {

// Media codes: plain paper keeps the four-colour layouts; each photo paper
// selects a layout with light ink, the glossy and matte ones with more
// levels per pixel. The photo layouts carry no draft quality.
struct MediaChoice {
    const char* keyword;
    std::int16_t code;
    bool hasDraft;
};

constexpr MediaChoice kMedia[] = {
    {"stationery", 0, true},             // CMYK (the draft, normal and fine presets)
    {"photographic", 7, false},          // CMYKk: black and light black
    {"photographic-matte", 27, false},   // CMYk, multi-level (as preset fine-k)
    {"photographic-glossy", 15, false},  // CMYkH, multi-level (as preset fine-h)
};

constexpr const char* kMediaKeywords[] = {kMedia[0].keyword, kMedia[1].keyword, kMedia[2].keyword,
                                          kMedia[3].keyword};

const MediaChoice& FindMedia(const std::string& keyword) {
    for (const MediaChoice& media : kMedia) {
        if (keyword == media.keyword) return media;
    }
    return kMedia[0];  // any other paper prints as plain paper
}

std::int16_t QualityCode(JobQuality quality) {
    switch (quality) {
        case JobQuality::Draft: return 15;
        case JobQuality::High: return 5;
        case JobQuality::Normal: break;
    }
    return 10;
}

}  // namespace

std::span<const char* const> MediaTypes() { return kMediaKeywords; }

host::PrintSettings SettingsForJob(const JobChoices& choices) {
    host::PrintSettings settings;
    settings.dither = choices.photo ? host::DitherKind::Diffusion : host::DitherKind::Ordered;
    if (!choices.mode.empty() && choices.mode != kAutoMode) {
        settings.codes = host::PresetCodes(choices.mode);
        return settings;
    }
    if (choices.monochrome) {
        // Black ink alone, whatever the paper: the mono layout takes plain media.
        settings.codes = host::PresetCodes("mono");
        settings.codes.quality = QualityCode(choices.quality);
        return settings;
    }
    const MediaChoice& media = FindMedia(choices.mediaType);
    JobQuality quality = choices.quality;
    if (quality == JobQuality::Draft && !media.hasDraft) quality = JobQuality::Normal;
    settings.codes.quality = QualityCode(quality);
    settings.codes.media = media.code;
    return settings;
}

}  // namespace inkband::printer_app
