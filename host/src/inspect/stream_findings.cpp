/*
 * Puts the outcome of the mode search into words for the report. The source selects the wording
 * and also which parts of the findings are read: the given mode, the candidates or the misfits. A
 * caller must therefore fill the part that belongs to the source it sets.
 */
#include "inkband/stream_inspection.h"

#include "inkband/print_modes.h"

namespace inkband::host {
namespace {

// The preset with the mode's codes, or the codes themselves.
std::string DescribeGivenMode(const ModeDescription& mode) {
    // Stays in use when no preset has these codes; otherwise the first match replaces it.
    std::string name = DescribeCodes(mode.codes);
    for (const ModePreset& preset : ModePresets()) {
        if (preset.codes == mode.codes) {
            name = preset.name;
            break;
        }
    }
    return name + " (layout " + std::to_string(mode.layout) + ", planes " + OutputLetterList(mode) + ", " +
           DescribeInputPlanes(mode) + ")";
}

}  // namespace

std::string DescribeModeFinding(const StreamFindings& findings, const std::string& next) {
    const StreamModes& modes = findings.modes;
    switch (findings.source) {
        case ModeSource::NotSought:
            return "";
        case ModeSource::Given:
            // Needs findings.mode to be set, as the optional is dereferenced unchecked.
            return DescribeGivenMode(*findings.mode) + ", as given";
        case ModeSource::FromStream:
            // Needs at least one candidate, since front() of an empty vector is undefined.
            return DescribeCandidate(modes.candidates.front()) + ", found from the stream";
        case ModeSource::Ambiguous: {
            std::string text = "the stream fits " + std::to_string(modes.candidates.size()) +
                               " modes that print it differently; " + next + ":";
            for (const ModeCandidate& candidate : modes.candidates) text += "\n  " + DescribeCandidate(candidate);
            return text;
        }
        case ModeSource::NoneFits: {
            std::string text = "no preset fits the stream; " + next + ":";
            for (const auto& [preset, reason] : modes.misfits) text += "\n  " + std::string(preset->name) + ": " + reason;
            return text;
        }
    }
    return "";
}

}  // namespace inkband::host
