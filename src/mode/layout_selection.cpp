/*
 * Turns the codes of a print mode into an ink layout and describes that layout's planes. Quality
 * and media codes are reduced to a table row and column, then override rules on these and the ink
 * modes are tried; the table answers only when no rule matches.
 */
#include "mode/layout_selection.h"

namespace inkband {

// Unlisted codes land in row 0, whose table entries are all 0, so only an override rule can still
// give them a layout.
std::int16_t MapQualityRow(std::int16_t qualityCode) {
    switch (qualityCode) {
        case 0: return 4;
        case 5: return 3;
        case 10: return 2;
        case 15: return 1;
        default: return 0;
    }
}

// Class 0 takes unlisted media codes, yet has layouts of its own in rows 1 to 3.
std::int16_t MapMediaClass(std::int16_t mediaCode) {
    switch (mediaCode) {
        case 7: case 8: return 1;
        case 27: return 2;
        case 18: return 3;
        case 15: case 22: case 24: return 4;
        case 16: return 5;
        case 28: return 6;
        case 42: return 7;
        case 31: case 32: return 8;
        case 36: return 9;
        case 40: return 10;
        case 41: return 11;
        case 51: return 12;
        case 50: return 13;
        case 53: return 14;
        case 54: return 15;
        case 56: return 16;
        default: return 0;
    }
}

const std::uint8_t LayoutTable[kQualityRows][kMediaClasses] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 5, 4, 0, 8, 4, 4, 8, 4, 4, 0, 0, 8, 8, 8, 8, 5},
    {3, 5, 4, 4, 8, 4, 4, 8, 4, 0, 8, 8, 8, 8, 8, 8, 5},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0},
};

// The position is the layout code, so entries cannot be reordered.
const LayoutFacts kLayoutFacts[kLayoutCount] = {
    {0, 0, -1, -1},  // 0: no layout
    {1, 1, 0, -1},   // 1: K
    {3, 3, -1, -1},  // 2: CMY
    {4, 4, 3, -1},   // 3: CMYK
    {4, 4, -1, 3},   // 4: CMYk
    {5, 5, 3, 4},    // 5: CMYKk
    {6, 6, -1, 5},   // 6: CMYcmk
    {10, 5, -1, 3},  // 7: CMYkH twice
    {5, 5, -1, 3},   // 8: CMYkH
    {6, 6, -1, 3},   // 9: cmYkHh
    {10, 5, -1, 3},  // 10: as 7
};

const LayoutFacts& FactsOfLayout(std::int16_t layoutCode) {
    if (layoutCode < 0 || layoutCode >= kLayoutCount) return kLayoutFacts[0];
    return kLayoutFacts[layoutCode];
}

// No two rules match the same mode: they differ in class, inkModeB or inkModeC. Rules 1 and 4
// ignore the quality row.
int MatchOverrideRule(const PrintMode& mode) {
    const int row = MapQualityRow(mode.qualityCode);
    const int cls = MapMediaClass(mode.mediaCode);
    const bool blackOnlyClass = cls == 0 || cls == 1 || cls == 16;
    if (blackOnlyClass && mode.inkModeA == 1 && mode.inkModeB != 1 && mode.inkModeC == 0) return 1;
    if (cls == 0 && row == 2 && mode.inkModeB == 1) return 2;
    if ((cls == 1 || cls == 16) && (row == 2 || row == 3) && mode.inkModeB == 1) return 3;
    if ((cls == 7 || cls == 10 || cls == 11 || cls == 12 || cls == 13) && mode.inkModeA == 1) return 4;
    if (cls != 0) return 0;
    if ((row == 2 || row == 3) && mode.inkModeB != 1 && (mode.inkModeC == 1 || mode.inkModeC == 2)) return 6;
    return 0;
}

// Quality 10 with media 42 is row 2, class 7: the table holds 8, but inkModeA 1 matches rule 4 and
// gives 10.
std::int16_t SelectLayout(const PrintMode& mode) {
    switch (MatchOverrideRule(mode)) {
        case 1: return 1;
        case 2: case 3: return 4;
        case 4: return 10;
        case 6: return 5;
        default:
            return LayoutTable[MapQualityRow(mode.qualityCode)][MapMediaClass(mode.mediaCode)];
    }
}

}  // namespace inkband
