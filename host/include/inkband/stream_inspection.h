// What `inkband inspect` learns of a decoded stream, and its report.
//
// Which print modes the stream can have been printed in. The stream names
// its planes but not their depths, so a mode fits when the stream could be
// its output: its planes are the mode's, no line is wider than a line can
// be at the mode's depths, packed planes hold only bytes that five
// three-level pixels make, and every pixel of layouts 7 and 10 carries a pair
// of codes that a level gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inkband/decode/decoded_stream.h"
#include "inkband/ink_coverage.h"
#include "inkband/print_modes.h"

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

// What `inkband inspect` learns of a stream beyond its commands: the mode it
// was printed in (given, or found from the stream) and the ink coverage.
enum class ModeSource {
    NotSought,   // a malformed stream: its pages are cut short
    Given,       // by the user
    FromStream,  // the one candidate that fits
    Ambiguous,   // several candidates fit, which print the stream differently
    NoneFits,    // no preset fits
};

// What the coverage is of: each page as far as its ink reaches, a size
// given, or the whole sheet.
enum class CanvasKind { InkExtent, GivenSize, Paper };

struct StreamFindings {
    ModeSource source = ModeSource::NotSought;
    std::optional<ModeDescription> mode;  // Given and FromStream
    StreamModes modes;                    // what was tried, unless Given or NotSought
    CanvasKind canvas = CanvasKind::InkExtent;
    std::string paper;                    // CanvasKind::Paper: its name as given
    std::optional<JobCoverage> coverage;  // when the mode is known
};

// The mode in words: "fine (layout 3, ...), found from the stream"; or, a
// line each, the candidates or every preset with the reason it does not fit,
// after `next`, what the user may do ("give --mode").
std::string DescribeModeFinding(const StreamFindings& findings, const std::string& next);

// The report of `inkband inspect`, as text for people: pages, bands, plane
// lists, skips, bytes per plane and compression ratio; then the mode and,
// when it is known, the ink coverage of every page and of the job.
std::string FormatSummary(const decode::StreamDecodeResult& result, const std::string& name,
                          const StreamFindings& findings = {});

// The same as one JSON object, for scripts (keys in docs/cli.md).
std::string FormatSummaryJson(const decode::StreamDecodeResult& result, const std::string& name,
                              const StreamFindings& findings);

// "malformed stream at byte 1234 (0x4D2): TruncatedCommand: <why>"
std::string FormatFault(const decode::Fault& fault);

}  // namespace inkband::host
