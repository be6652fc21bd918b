// Which ink layout a print mode gets, and what each layout is made of.
#pragma once

#include <cstdint>

namespace inkband {

// The five codes of the setup block that describe the print mode.
struct PrintMode {
    std::int16_t qualityCode;
    std::int16_t mediaCode;
    std::int16_t inkModeA;
    std::int16_t inkModeB;
    std::int16_t inkModeC;
};

constexpr int kQualityRows = 5;
constexpr int kMediaClasses = 17;
constexpr int kLayoutCount = 11;

std::int16_t MapQualityRow(std::int16_t qualityCode);
std::int16_t MapMediaClass(std::int16_t mediaCode);

// Base layout per quality row and media class; 0: the mode has no layout.
extern const std::uint8_t LayoutTable[kQualityRows][kMediaClasses];

// The layout code 0 to 10 for a print mode.
std::int16_t SelectLayout(const PrintMode& mode);

// Which override rule decides a mode; 0 when the tables decide. The depth and
// packing selection follow the same rules in the same order.
int MatchOverrideRule(const PrintMode& mode);

struct LayoutFacts {
    std::int16_t outPlaneCount;
    std::int16_t inPlaneCount;
    std::int8_t kPlane;      // output plane of the K letter, -1 for none
    std::int8_t lightKPlane;  // output plane of the k letter, -1 for none
};

extern const LayoutFacts kLayoutFacts[kLayoutCount];

// Facts of a layout code; layout 0's (no planes) for a code out of range.
const LayoutFacts& FactsOfLayout(std::int16_t layoutCode);

// Layouts whose five 4-bit input planes are split into ten output planes.
inline bool IsSplitLayout(std::int16_t layoutCode) { return layoutCode == 7 || layoutCode == 10; }

}  // namespace inkband
