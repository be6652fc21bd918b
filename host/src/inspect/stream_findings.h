// What `inkband inspect` learns of a stream beyond its commands: the mode it
// was printed in (given, or found from the stream) and the ink coverage.
#pragma once

#include <optional>
#include <string>

#include "inkband/ink_coverage.h"
#include "inspect/stream_modes.h"
#include "modes/print_mode.h"

namespace inkband::host {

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

}  // namespace inkband::host
