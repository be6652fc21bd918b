// Which print modes a decoded stream can have been printed in. The stream
// names its planes but not their depths, so a mode fits when the stream could
// be its output: its planes are the mode's, no line is wider than a line can
// be at the mode's depths, packed planes hold only bytes that five
// three-level pixels make, and every pixel of layouts 7 and 10 carries a pair
// of codes that a level gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inkband/decode/decoded_stream.h"
#include "modes/mode_presets.h"
#include "modes/print_mode.h"

namespace inkband::host {

struct ModeMisfit {
    enum class Kind { ForeignPlanes, TooWide, PackedBytes, CodePairs };
    Kind kind;
    // "the stream sends planes k that layout 3 (planes C M Y K) does not have"
    std::string reason;
};

// The first reason the stream cannot come from `mode`, or nothing when it can.
std::optional<ModeMisfit> FindMisfit(const decode::StreamDecodeResult& stream, const ModeDescription& mode);

// The same for the planes alone: the letters of the stream's plane lists and
// raster blocks that are not the mode's (ModeMisfit::Kind::ForeignPlanes).
std::optional<ModeMisfit> FindForeignPlanes(const decode::StreamDecodeResult& stream, const ModeDescription& mode);

// Presets that fit a stream and print it alike: for every plane the stream
// inks, the same depth, packing, codes, level count and ink, so that they
// give the same preview and the same coverage on those planes.
struct ModeCandidate {
    ModeDescription mode;                     // the one of them with the fewest planes
    std::vector<const ModePreset*> presets;   // all of them, in preset order
};

struct StreamModes {
    std::vector<ModeCandidate> candidates;  // each prints the stream differently
    // Presets that do not fit, each with its reason.
    std::vector<std::pair<const ModePreset*, std::string>> misfits;
};

// Tries every preset (there is one for every layout and plane profile).
StreamModes FindStreamModes(const decode::StreamDecodeResult& stream);

// "fine (layout 3, planes C M Y K, depths 4 4 2 1, nothing packed)", with
// every preset of the candidate named.
std::string DescribeCandidate(const ModeCandidate& candidate);

}  // namespace inkband::host
