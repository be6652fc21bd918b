// What the readers did with a page's colours: the embedded profile they
// honoured, the rendering intent they converted with, and why a profile was
// ignored. Pixels leave the readers in sRGB (the pipeline's working space);
// a page without a profile is taken to be sRGB already, CMYK without one as
// plain ink amounts.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inkband::host {

// How colours outside sRGB's gamut, or the whole range, are brought into it
// (IPP's print-rendering-intent values).
enum class RenderingIntent {
    Perceptual,   // the whole gamut compressed, relations kept: photos
    Relative,     // colours kept where sRGB has them, the rest clipped; white to white: documents
    RelativeBpc,  // as Relative, black points matched as well
    Saturation,   // vivid colours kept vivid: charts
    Absolute,     // as Relative, the source's white kept (a proof of its paper)
};

// Each intent's IPP keyword, in the enum's order.
inline constexpr const char* kIntentNames[] = {"perceptual", "relative", "relative-bpc", "saturation", "absolute"};
static_assert(std::size(kIntentNames) == static_cast<std::size_t>(RenderingIntent::Absolute) + 1);

// "perceptual", "relative", "relative-bpc", "saturation", "absolute".
constexpr const char* IntentName(RenderingIntent intent) { return kIntentNames[static_cast<int>(intent)]; }

// The largest embedded profile the readers parse. Camera and scanner
// profiles take a few kilobytes, the richest printer profiles about 2 MiB;
// anything larger is refused before it is parsed (the page then prints as
// sRGB, with a warning), so that a profile cannot make a page take more
// memory or time than its pixels.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{4} << 20;

struct PageColour {
    // The description of the profile the page's samples were converted
    // from; empty when none was (no profile: taken as sRGB).
    std::string profile;
    // The intent the conversion used; unset without a conversion.
    std::optional<RenderingIntent> intent;
    // Why an embedded profile was not used (damaged, too large, not of the
    // samples' colours): the page prints as sRGB, never fails for it.
    std::vector<std::string> warnings;
};

// One line on what a page's colours went through, for dry runs and
// previews: "Adobe RGB (1998), converted to sRGB perceptual", "no profile:
// sRGB", or for a PDF page (`documentPage`) poppler's handling.
std::string PageColourText(const PageColour& colour, bool documentPage);

}  // namespace inkband::host
