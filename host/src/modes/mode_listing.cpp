/*
 * Builds the text that lists the print modes by layout, found by trying representative codes
 * rather than from a written table. ListModes runs each combination of quality, media class and
 * ink choices through DescribeMode and collects the results by profile. For each profile it then
 * regroups the combinations in two passes, so that those sharing qualities and media merge, and
 * DescribeInks words the ink choices left in each group. The representative values must cover each
 * case the selection tells apart, or the listing misses modes.
 */
#include "inkband/print_modes.h"

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "mode/layout_selection.h"

namespace inkband::host {
namespace {

// One value stands for every code that the selection treats alike.
struct CodeChoice {
    std::int16_t value;
    const char* label;
};

// The value goes into DescribeMode and the label into the text, so 20 is printed as "other". The
// order here is also the order in which qualities are printed.
constexpr std::array<CodeChoice, 5> kQualities = {{{15, "15"}, {10, "10"}, {5, "5"}, {0, "0"}, {20, "other"}}};
constexpr std::array<std::int16_t, 2> kInkAB = {1, 0};      // 1, and any other value
constexpr std::array<std::int16_t, 3> kInkC = {0, 1, 3};    // 0, 1 or 2, and any other value
constexpr int kMediaCodeScan = 128;                          // the mapped media codes lie below

using InkChoice = std::tuple<std::int16_t, std::int16_t, std::int16_t>;
using InkSet = std::set<InkChoice>;

// Media codes of each media class; class 0 is every code that is not mapped.
std::vector<std::string> MediaLabels() {
    std::vector<std::string> labels(kMediaClasses);
    for (int code = 1; code < kMediaCodeScan; ++code) {
        const auto mediaClass = static_cast<std::size_t>(MapMediaClass(static_cast<std::int16_t>(code)));
        // Codes of one class are joined by spaces: if 3 and 7 map to the same class, its label is
        // "3 7".
        if (mediaClass != 0) labels[mediaClass] += (labels[mediaClass].empty() ? "" : " ") + std::to_string(code);
    }
    labels[0] = "other";
    return labels;
}

std::int16_t RepresentativeMedia(int mediaClass) {
    for (int code = 0; code < kMediaCodeScan; ++code) {
        // The lowest code of the class stands for the whole class.
        if (MapMediaClass(static_cast<std::int16_t>(code)) == mediaClass) return static_cast<std::int16_t>(code);
    }
    return 0;
}

std::string InkABLabel(const char* name, const std::set<std::int16_t>& values) {
    // With both values present the code makes no difference, and the empty label is left out of
    // the line. The set must not be empty, as its first element is read below.
    if (values.size() == kInkAB.size()) return "";
    return std::string(name) + (*values.begin() == 1 ? " 1" : " not 1");
}

std::string InkCLabel(const std::set<std::int16_t>& values) {
    if (values.size() == kInkC.size()) return "";
    if (values == std::set<std::int16_t>{0}) return "ink-c 0";
    if (values == std::set<std::int16_t>{1}) return "ink-c 1 or 2";
    if (values == std::set<std::int16_t>{3}) return "ink-c other than 0, 1, 2";
    if (values == std::set<std::int16_t>{0, 1}) return "ink-c 0, 1 or 2";
    if (values == std::set<std::int16_t>{0, 3}) return "ink-c not 1 or 2";
    // Only {1, 3} is left here.
    return "ink-c not 0";
}

// Describes a set of ink code choices as lines of conditions, splitting it
// until each part is every combination of its per-code values.
void DescribeInks(const InkSet& inks, std::vector<std::string>& lines) {
    std::set<std::int16_t> a, b, c;
    for (const auto& [inkA, inkB, inkC] : inks) {
        a.insert(inkA);
        b.insert(inkB);
        c.insert(inkC);
    }
    // The set is always part of the product of its per-code values, so equal counts mean that it
    // is the whole product and one line describes it exactly.
    if (a.size() * b.size() * c.size() == inks.size()) {
        std::string line;
        for (const std::string& part : {InkABLabel("ink-a", a), InkABLabel("ink-b", b), InkCLabel(c)}) {
            if (!part.empty()) line += (line.empty() ? "" : ", ") + part;
        }
        lines.push_back(line.empty() ? "any ink codes" : line);
        return;
    }
    // Splitting on ink-c is never needed: once ink-a and ink-b have one value each, the count test
    // above holds. For example, (1,0,0), (1,0,1) and (0,0,0) give 2 * 1 * 2 = 4 against 3 choices,
    // so they split on ink-a into "ink-a not 1, ink-b not 1, ink-c 0" and "ink-a 1, ink-b not 1,
    // ink-c 0, 1 or 2".
    const bool splitOnA = a.size() > 1;
    for (const std::int16_t value : splitOnA ? a : b) {
        InkSet part;
        for (const InkChoice& ink : inks) {
            if ((splitOnA ? std::get<0>(ink) : std::get<1>(ink)) == value) part.insert(ink);
        }
        DescribeInks(part, lines);
    }
}

struct Profile {
    int layout;
    std::string letters;
    std::string planes;
    // Compares all three fields, since profiles that compare equal would share one map entry.
    // Layout comes first, which lists the layouts in ascending order.
    bool operator<(const Profile& other) const {
        return std::tie(layout, planes, letters) < std::tie(other.layout, other.planes, other.letters);
    }
};

}  // namespace

std::string ListModes() {
    const std::vector<std::string> mediaLabels = MediaLabels();

    // profile -> (quality index, ink choice) -> media classes
    std::map<Profile, std::map<std::pair<std::size_t, InkChoice>, std::set<int>>> cells;
    for (std::size_t q = 0; q < kQualities.size(); ++q) {
        for (int mediaClass = 0; mediaClass < kMediaClasses; ++mediaClass) {
            for (const std::int16_t inkA : kInkAB) {
                for (const std::int16_t inkB : kInkAB) {
                    for (const std::int16_t inkC : kInkC) {
                        const ModeCodes codes{kQualities[q].value, RepresentativeMedia(mediaClass), inkA, inkB, inkC};
                        const ModeDescription mode = DescribeMode(codes);
                        // Combinations that give layout 0 are left out of the listing.
                        if (mode.layout == 0) continue;
                        const Profile profile{mode.layout, OutputLetterList(mode), DescribeInputPlanes(mode)};
                        // Keyed by the index of the quality, not its value, to keep the order of
                        // kQualities.
                        cells[profile][{q, InkChoice{inkA, inkB, inkC}}].insert(mediaClass);
                    }
                }
            }
        }
    }

    std::ostringstream out;
    out << "Print modes by layout. A mode is five codes: --quality, --media, --ink-a, --ink-b, --ink-c;\n"
           "'other' stands for every value not named. Presets (--mode NAME) are listed with their layout.\n";
    for (const auto& [profile, byQualityAndInk] : cells) {
        out << "\nlayout " << profile.layout << ": planes " << profile.letters << "\n  " << profile.planes << "\n";
        for (const ModePreset& preset : ModePresets()) {
            const ModeDescription mode = DescribeMode(preset.codes);
            if (mode.layout == profile.layout && DescribeInputPlanes(mode) == profile.planes) {
                out << "  preset " << preset.name << " (" << DescribeCodes(preset.codes) << "): " << preset.purpose
                    << "\n";
            }
        }
        // (media classes, ink choice) -> qualities, then (qualities, media) -> inks
        std::map<std::pair<std::set<int>, InkChoice>, std::set<std::size_t>> qualitiesOf;
        // Merges qualities first: if 15 and 10 accept the same media classes with the same ink
        // choice, they end up in one entry.
        for (const auto& [key, classes] : byQualityAndInk) qualitiesOf[{classes, key.second}].insert(key.first);
        std::map<std::pair<std::set<std::size_t>, std::set<int>>, InkSet> inksOf;
        // Then merges ink choices whose qualities and media classes are both identical. Each
        // combination lands in exactly one group, so no two lines of a profile overlap.
        for (const auto& [key, qualities] : qualitiesOf) inksOf[{qualities, key.first}].insert(key.second);

        out << "  selected by:\n";
        for (const auto& [key, inks] : inksOf) {
            std::string quality;
            for (const std::size_t q : key.first) quality += (quality.empty() ? "" : " ") + std::string(kQualities[q].label);
            std::string media;
            for (const int mediaClass : key.second) {
                media += (media.empty() ? "" : " ") + mediaLabels[static_cast<std::size_t>(mediaClass)];
            }
            std::vector<std::string> inkLines;
            DescribeInks(inks, inkLines);
            // An ink set that had to be split repeats its quality and media on each line, so every
            // line can be read alone.
            for (const std::string& inkLine : inkLines) {
                out << "    quality " << quality << "; media " << media << "; " << inkLine << "\n";
            }
        }
    }
    return out.str();
}

}  // namespace inkband::host
