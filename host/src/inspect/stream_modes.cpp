/*
 * Finds the presets a decoded stream can have come from, and groups those that would print it the
 * same way. Each preset is expanded to its full mode and tested against the stream, first by plane
 * letters and then page by page; the first failure becomes its misfit reason. Presets that pass
 * are compared by a print signature built over the inked planes only, and equal signatures share
 * one candidate. Nothing is kept between calls.
 */
#include "inkband/stream_inspection.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <tuple>

#include "inkband/plane_reconstruction.h"
#include "print/ink_model.h"

namespace inkband::host {
namespace {

std::string PageName(std::size_t index) { return "page " + std::to_string(index + 1); }

// Every letter a plane list or a raster block names.
std::set<std::uint8_t> SentLetters(const decode::StreamDecodeResult& stream) {
    // The set removes repeats and sorts the letters, so the misfit text names each one once, in
    // ascending order.
    std::set<std::uint8_t> letters;
    for (const decode::DecodedPage& page : stream.pages) {
        for (const decode::PlaneListRecord& list : page.planeLists) letters.insert(list.letters.begin(), list.letters.end());
        for (const auto& entry : page.planes) letters.insert(entry.first);
    }
    return letters;
}

// The letters of planes with ink on some page.
std::set<std::uint8_t> InkedLetters(const decode::StreamDecodeResult& stream) {
    std::set<std::uint8_t> letters;
    for (const decode::DecodedPage& page : stream.pages) {
        for (const auto& [letter, rows] : page.planes) {
            // A plane can have an entry without rows: it was sent but carries no ink, so it cannot
            // tell two modes apart.
            if (!rows.empty()) letters.insert(letter);
        }
    }
    return letters;
}

// How a mode prints the plane of one letter: its depth, packing and codes,
// its input plane's level count and ink, and the letters that plane feeds.
using PlanePrint = std::tuple<int, bool, std::vector<std::uint8_t>, int, int, int, int, std::vector<std::uint8_t>>;

// Builds the signature by which presets are compared: one entry per letter, in the ascending order
// of the set. Two results are comparable only when made from the same letters, because an entry
// does not hold the letter it was made for.
std::vector<PlanePrint> HowItPrints(const ModeDescription& mode, const std::set<std::uint8_t>& letters) {
    // The roles are indexed by input plane below, so they have to stay in the order of
    // mode.inputs.
    const std::vector<InkRole> roles = InkRolesOf(InputLetters(mode));
    std::vector<PlanePrint> prints;
    for (const std::uint8_t letter : letters) {
        const auto output = std::find_if(mode.outputs.begin(), mode.outputs.end(),
                                         [letter](const OutputPlane& plane) { return plane.letter == letter; });
        if (output == mode.outputs.end()) continue;
        const auto input = static_cast<std::size_t>(output->inputPlane);
        // Holds the plane's own letter and those of all other outputs with the same input, inked
        // or not. An input printed through two planes thus never equals one printed through a
        // single plane.
        std::vector<std::uint8_t> fed;
        for (const OutputPlane& plane : mode.outputs) {
            if (plane.inputPlane == output->inputPlane) fed.push_back(plane.letter);
        }
        // The plane's strength, (tier + 1) / tiers, as a fraction in lowest terms.
        const int divisor = std::gcd(roles[input].tier + 1, roles[input].tiers);
        prints.emplace_back(output->bits, output->packed, output->levelCodes, mode.inputs[input].levels,
                            static_cast<int>(roles[input].channel), (roles[input].tier + 1) / divisor,
                            roles[input].tiers / divisor, fed);
    }
    return prints;
}

}  // namespace

std::optional<ModeMisfit> FindForeignPlanes(const decode::StreamDecodeResult& stream, const ModeDescription& mode) {
    std::set<std::uint8_t> foreign;
    // Sent letters count, not just inked ones: a plane that is listed but stays blank still rules
    // out a mode without it.
    for (const std::uint8_t letter : SentLetters(stream)) {
        const bool known = std::any_of(mode.outputs.begin(), mode.outputs.end(),
                                       [letter](const OutputPlane& plane) { return plane.letter == letter; });
        if (!known) foreign.insert(letter);
    }
    if (foreign.empty()) return std::nullopt;
    return ModeMisfit{ModeMisfit::Kind::ForeignPlanes, "the stream sends planes " + LetterNames({foreign.begin(), foreign.end()}) + " that layout " +
                                                           std::to_string(mode.layout) + " (planes " +
                                                           OutputLetterList(mode) + ") does not have"};
}

// Stops at the first reason, so later pages and checks go unreported. The letters come first
// because they concern the whole stream; the other checks run page by page and depend on the
// mode's depths and codes.
std::optional<ModeMisfit> FindMisfit(const decode::StreamDecodeResult& stream, const ModeDescription& mode) {
    if (std::optional<ModeMisfit> foreign = FindForeignPlanes(stream, mode)) return foreign;
    for (std::size_t p = 0; p < stream.pages.size(); ++p) {
        const decode::DecodedPage& page = stream.pages[p];
        const InkExtent extent = PageInkExtent(page, mode);
        // This comes before the reconstruction below, which is given the same extent, so no strip
        // is wider than a line can be.
        if (extent.width > kWidestStreamLine) {
            return ModeMisfit{ModeMisfit::Kind::TooWide, PageName(p) + " would reach pixel " + std::to_string(extent.width) +
                                                             " at these depths, past the widest line (" +
                                                             std::to_string(kWidestStreamLine) + " pixels)"};
        }
        if (const std::size_t invalid = InvalidPackedBytes(page, mode); invalid != 0) {
            return ModeMisfit{ModeMisfit::Kind::PackedBytes, PageName(p) + " holds " + std::to_string(invalid) +
                                                                 " bytes on three-level planes that no five pixels make"};
        }
        if (mode.split) {
            std::size_t unmatched = 0;
            // Works strip by strip and keeps just the running count, so the whole page need not be
            // collected here. The count covers one page, as the message names the page.
            ReconstructInStrips(page, mode, extent.width, extent.height,
                                [&unmatched](const ReconstructedPage& strip) { unmatched += strip.unmatchedCodePairs; });
            if (unmatched != 0) {
                return ModeMisfit{ModeMisfit::Kind::CodePairs, PageName(p) + " has " + std::to_string(unmatched) +
                                                                   " pixels whose two codes no level of layout " +
                                                                   std::to_string(mode.layout) + " gives"};
            }
        }
    }
    return std::nullopt;
}

StreamModes FindStreamModes(const decode::StreamDecodeResult& stream) {
    StreamModes found;
    const std::set<std::uint8_t> inked = InkedLetters(stream);
    std::vector<std::vector<PlanePrint>> prints;  // of each candidate
    for (const ModePreset& preset : ModePresets()) {
        // Every preset ends up in exactly one place: among the misfits, as a new candidate, or
        // added to an existing one.
        const ModeDescription mode = DescribeMode(preset.codes);
        if (const std::optional<ModeMisfit> misfit = FindMisfit(stream, mode)) {
            found.misfits.emplace_back(&preset, misfit->reason);
            continue;
        }
        // A mode that passed FindMisfit has all the inked letters, so every signature has the same
        // length and lines up letter by letter. A stream without ink gives empty signatures, which
        // are equal, so all fitting presets then fall into one candidate.
        const std::vector<PlanePrint> print = HowItPrints(mode, inked);
        const auto same = std::find(prints.begin(), prints.end(), print);
        if (same == prints.end()) {
            // Both vectors must grow together: the position of a signature in prints is used below
            // as the index of its candidate.
            prints.push_back(print);
            found.candidates.push_back({mode, {&preset}});
            continue;
        }
        ModeCandidate& candidate = found.candidates[static_cast<std::size_t>(same - prints.begin())];
        candidate.presets.push_back(&preset);
        // The strict comparison keeps the earlier preset when plane counts are equal. Only the
        // mode is replaced; the list of presets stays in preset order, so the mode need not belong
        // to its first entry.
        if (mode.outputs.size() < candidate.mode.outputs.size()) candidate.mode = mode;
    }
    return found;
}

std::string DescribeCandidate(const ModeCandidate& candidate) {
    std::string name;
    std::vector<std::string> alike;
    for (const ModePreset* preset : candidate.presets) {
        // The preset whose codes the candidate's mode carries gives the leading name, wherever it
        // stands in the list. The others, including a later one with the same codes, go to the
        // list of those alike.
        if (name.empty() && preset->codes == candidate.mode.codes) {
            name = preset->name;
        } else {
            alike.emplace_back(preset->name);
        }
    }
    std::string text = name + " (layout " + std::to_string(candidate.mode.layout) + ", planes " +
                       OutputLetterList(candidate.mode) + ", " + DescribeInputPlanes(candidate.mode);
    for (std::size_t i = 0; i < alike.size(); ++i) {
        // Names a, b and c become "; a, b and c". The test for the first name comes before the one
        // for the last, so a single name gets the semicolon and not "and".
        text += (i == 0 ? "; " : i + 1 == alike.size() ? " and " : ", ") + alike[i];
    }
    if (!alike.empty()) text += alike.size() == 1 ? " prints this stream alike" : " print this stream alike";
    return text + ")";
}

}  // namespace inkband::host
