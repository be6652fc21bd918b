// Which ink layout a print mode gets: the quality and media mappings, the
// base table cell by cell, and every override rule at its edges.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mode/layout_selection.h"

namespace inkband {
namespace {

// Runs the mapping and selection functions over ranges of codes and compares the results with
// tables written out in the tests. Two tests sweep raw codes to fix the row or class each one maps
// to, with 0 for whatever is not listed. The SelectLayout tests pass raw codes rather than rows
// and classes, so a wrong mapping can fail them too; they cover the base table, then single
// override cases, then the set of results over a wide sweep. The plane counts are checked
// separately, by layout code. The tests share no state, so their order does not matter.
TEST(MapQualityRow, KnownCodesAndEverythingElse) {
    const std::map<std::int16_t, std::int16_t> known = {{0, 4}, {5, 3}, {10, 2}, {15, 1}};
    // The sweep runs past both ends of the listed codes and through the gaps between them, so a
    // neighbour such as 4 or 6 must give row 0 while 5 gives row 3.
    for (int code = -40; code <= 40; ++code) {
        const auto it = known.find(static_cast<std::int16_t>(code));
        EXPECT_EQ(MapQualityRow(static_cast<std::int16_t>(code)), it != known.end() ? it->second : 0)
            << "qualityCode " << code;
    }
    // The ends of the type lie far outside the sweep and must still fall back to row 0.
    EXPECT_EQ(MapQualityRow(INT16_MIN), 0);
    EXPECT_EQ(MapQualityRow(INT16_MAX), 0);
}

TEST(MapMediaClass, KnownCodesAndEverythingElse) {
    // Several codes may share a class: 15, 22 and 24 all give class 4. Class numbers do not follow
    // code order either, as 51 gives 12 but 50 gives 13.
    const std::map<std::int16_t, std::int16_t> known = {
        {7, 1},   {8, 1},   {27, 2},  {18, 3},  {15, 4},  {22, 4},  {24, 4},  {16, 5},  {28, 6},
        {42, 7},  {31, 8},  {32, 8},  {36, 9},  {40, 10}, {41, 11}, {51, 12}, {50, 13}, {53, 14},
        {54, 15}, {56, 16},
    };
    for (int code = -20; code <= 80; ++code) {
        const auto it = known.find(static_cast<std::int16_t>(code));
        EXPECT_EQ(MapMediaClass(static_cast<std::int16_t>(code)), it != known.end() ? it->second : 0)
            << "mediaCode " << code;
    }
    EXPECT_EQ(MapMediaClass(INT16_MIN), 0);
    EXPECT_EQ(MapMediaClass(INT16_MAX), 0);
}

// With all three ink modes 0 no override applies: every cell is its base layout.
TEST(SelectLayout, BaseLayoutOfEveryCell) {
    // Quality codes of each row (row 0: any code that is not listed).
    const std::vector<std::vector<std::int16_t>> qualityCodesOfRow = {{20, -1, 1}, {15}, {10}, {5}, {0}};
    // Media codes of each class (class 0: 0 and any code that is not listed).
    const std::vector<std::vector<std::int16_t>> mediaCodesOfClass = {
        {0, 9, -7}, {7, 8}, {27}, {18}, {15, 22, 24}, {16}, {28}, {42}, {31, 32},
        {36},       {40},   {41}, {51}, {50},         {53}, {54}, {56},
    };
    // Indexed by quality row, then media class. For example, quality 5 is row 3 and media 36 is
    // class 9, so the cell is 0, while quality 10 moves to row 2 and gives 4.
    const std::int16_t expected[5][17] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {3, 5, 4, 0, 8, 4, 4, 8, 4, 4, 0, 0, 8, 8, 8, 8, 5},
        {3, 5, 4, 4, 8, 4, 4, 8, 4, 0, 8, 8, 8, 8, 8, 8, 5},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0},
    };
    for (int row = 0; row < 5; ++row) {
        for (int cls = 0; cls < 17; ++cls) {
            for (std::int16_t quality : qualityCodesOfRow[static_cast<std::size_t>(row)]) {
                for (std::int16_t media : mediaCodesOfClass[static_cast<std::size_t>(cls)]) {
                    // The last three values are the ink modes A, B and C. Zeros keep the rules
                    // out, since each override needs inkModeA 1, inkModeB 1, or inkModeC 1 or 2.
                    EXPECT_EQ(SelectLayout({quality, media, 0, 0, 0}), expected[row][cls])
                        << "row " << row << ", class " << cls << " (qualityCode " << quality << ", mediaCode "
                        << media << ")";
                }
            }
        }
    }
}

// One mode and the layout it must get. The mode is filled by position, so reordering the fields of
// PrintMode would silently change what the cases mean.
struct OverrideCase {
    const char* why;
    PrintMode mode;  // qualityCode, mediaCode, inkModeA, inkModeB, inkModeC
    std::int16_t layout;
};

TEST(SelectLayout, OverrideRulesAndTheirEdges) {
    // Cases that meet a rule sit beside near misses that change an input or two. A near miss
    // proves something only where the fallback differs from the rule's own layout: {10, 15, 0, 1,
    // 0} must give the base 8, whereas rule 3 would give 4.
    const OverrideCase cases[] = {
        // Rule 1: classes 0, 1, 16 with inkModeA 1, inkModeB not 1, inkModeC 0, in any row.
        {"rule 1, class 0, row 2", {10, 0, 1, 0, 0}, 1},
        {"rule 1, class 1, row 1 (base 0)", {15, 8, 1, 0, 0}, 1},
        {"rule 1, class 16, row 3", {5, 56, 1, 0, 0}, 1},
        {"rule 1, row 0", {20, 0, 1, 0, 0}, 1},
        {"rule 1, row 4", {0, 7, 1, 0, 0}, 1},
        {"rule 1 with inkModeB 2", {10, 0, 1, 2, 0}, 1},
        {"rule 1 with inkModeB -1", {10, 7, 1, -1, 0}, 1},
        {"no rule 1 with inkModeB 1: rule 2", {10, 0, 1, 1, 0}, 4},
        {"no rule 1 with inkModeC 2: rule 6", {10, 0, 1, 0, 2}, 5},
        {"no rule 1 with inkModeC 3: base", {10, 0, 1, 0, 3}, 3},
        {"no rule 1 with inkModeA 2: base", {10, 0, 2, 0, 0}, 3},
        {"no rule 1 outside classes 0, 1, 16", {10, 27, 1, 0, 0}, 4},
        {"no rule 1 in class 1 with inkModeC 1, row 1", {15, 8, 1, 0, 1}, 0},
        {"unlisted media code as class 0", {10, 9, 1, 0, 0}, 1},
        // Rule 2: class 0, row 2, inkModeB 1.
        {"rule 2", {10, 0, 0, 1, 0}, 4},
        {"rule 2 before rule 6", {10, 0, 0, 1, 1}, 4},
        {"no rule 2 in row 3: base", {5, 0, 0, 1, 0}, 3},
        {"no rule 2 in row 3, nor rule 6 with inkModeB 1", {5, 0, 0, 1, 2}, 3},
        {"no rule 2 in row 1: base", {15, 0, 0, 1, 0}, 3},
        {"no rule 2 in row 4: base", {0, 0, 0, 1, 0}, 0},
        {"unlisted media code, rule 2", {10, 9, 0, 1, 0}, 4},
        // Rule 3: classes 1 and 16, rows 2 and 3, inkModeB 1.
        {"rule 3, class 1, row 2", {10, 7, 0, 1, 0}, 4},
        {"rule 3, class 1, row 3", {5, 8, 0, 1, 0}, 4},
        {"rule 3, class 16, row 2", {10, 56, 0, 1, 0}, 4},
        {"rule 3, class 16, row 3", {5, 56, 1, 1, 0}, 4},
        {"no rule 3 in row 1: base", {15, 56, 0, 1, 0}, 0},
        {"no rule 3 in row 4: base", {0, 7, 0, 1, 0}, 0},
        {"no rule 3 in class 4: base", {10, 15, 0, 1, 0}, 8},
        {"no rule 3 with inkModeB 2: base", {10, 7, 0, 2, 0}, 5},
        // Rule 4: classes 7, 10, 11, 12, 13 with inkModeA 1, in any row.
        {"rule 4, class 7, row 0", {20, 42, 1, 0, 0}, 10},
        {"rule 4, class 10, row 2 (base 0)", {10, 40, 1, 0, 0}, 10},
        {"rule 4, class 11, row 3", {5, 41, 1, 0, 0}, 10},
        {"rule 4, class 12, row 4 (base 7)", {0, 51, 1, 0, 0}, 10},
        {"rule 4, class 13, row 1", {15, 50, 1, 1, 2}, 10},
        {"no rule 4 in class 14: base", {10, 53, 1, 0, 0}, 8},
        {"no rule 4 in class 9: base", {10, 36, 1, 0, 0}, 4},
        {"no rule 4 with inkModeA 2: base", {0, 51, 2, 0, 0}, 7},
        {"row 4, class 12: base 7", {0, 51, 0, 0, 0}, 7},
        {"row 4, class 13: base 0", {0, 50, 0, 0, 0}, 0},
        // Rule 5: any other class takes its base, whatever inkModeC says.
        {"class 1 ignores inkModeC", {10, 7, 0, 0, 1}, 5},
        {"class 4 ignores inkModeC", {5, 15, 0, 0, 2}, 8},
        // Rule 6: class 0, rows 2 and 3, inkModeB not 1, inkModeC 1 or 2.
        {"rule 6, row 2, inkModeC 1", {10, 0, 0, 0, 1}, 5},
        {"rule 6, row 2, inkModeC 2", {10, 0, 0, 0, 2}, 5},
        {"rule 6, row 3, inkModeC 1", {5, 0, 0, 0, 1}, 5},
        {"rule 6, row 3, inkModeB 2", {5, 0, 0, 2, 2}, 5},
        {"rule 6 with inkModeA 1 (no rule 1: inkModeC)", {5, 0, 1, 0, 1}, 5},
        {"no rule 6 with inkModeC 3: base", {10, 0, 0, 0, 3}, 3},
        {"no rule 6 with inkModeC 0: base", {5, 0, 0, 0, 0}, 3},
        {"no rule 6 with inkModeC -1: base", {10, 0, 0, 0, -1}, 3},
        {"no rule 6 in row 1: base", {15, 0, 0, 0, 1}, 3},
        {"no rule 6 in row 4: base", {0, 0, 0, 0, 2}, 0},
        {"no rule 6 in row 0: base", {20, 0, 0, 0, 1}, 0},
        // Rule 7: the base.
        {"row 0 without override", {20, 42, 0, 0, 0}, 0},
        {"row 1, class 1: base 0", {15, 8, 0, 0, 0}, 0},
    };
    for (const OverrideCase& c : cases) {
        // The message carries the whole mode because many cases share one loop and the
        // expectation's line alone would not tell them apart.
        EXPECT_EQ(SelectLayout(c.mode), c.layout)
            << c.why << ": qualityCode " << c.mode.qualityCode << ", mediaCode " << c.mode.mediaCode
            << ", inkModes " << c.mode.inkModeA << " " << c.mode.inkModeB << " " << c.mode.inkModeC;
    }
}

// Only these codes can result; 2, 6 and 9 are never chosen.
TEST(SelectLayout, ChoosesOnlyTheReachableCodes) {
    // One code for each quality row; 20 is unlisted and stands for row 0.
    const std::int16_t qualities[] = {0, 5, 10, 15, 20};
    std::map<std::int16_t, int> seen;
    for (std::int16_t quality : qualities) {
        // Reaches past 56, the highest listed media code, so every class is visited, along with
        // unlisted codes that act as class 0.
        for (std::int16_t media = 0; media <= 60; ++media) {
            for (std::int16_t a = 0; a <= 2; ++a) {
                for (std::int16_t b = 0; b <= 2; ++b) {
                    // Runs to 3 so that inkModeC also takes a value that rule 6 does not accept.
                    // The map entry is created on first use, so its keys become the set of layouts
                    // seen.
                    for (std::int16_t c = 0; c <= 3; ++c) ++seen[SelectLayout({quality, media, a, b, c})];
                }
            }
        }
    }
    std::vector<std::int16_t> codes;
    // A std::map iterates in ascending key order, so the list comes out sorted and free of
    // duplicates.
    for (const auto& [code, count] : seen) codes.push_back(code);
    // Equality works both ways: an unexpected layout fails, and so does one that is no longer
    // reached. Layout 7 hangs on a single cell, row 4 with class 12, when inkModeA is not 1.
    EXPECT_EQ(codes, (std::vector<std::int16_t>{0, 1, 3, 4, 5, 7, 8, 10}));
}

// Covers layouts 2, 6 and 9 as well, though the selection never returns them. Input and output
// counts differ only for layouts 7 and 10, where 5 input planes become 10 output planes.
TEST(LayoutFacts, PlaneCountsOfEveryLayout) {
    const std::int16_t outPlanes[11] = {0, 1, 3, 4, 4, 5, 6, 10, 5, 6, 10};
    const std::int16_t inPlanes[11] = {0, 1, 3, 4, 4, 5, 6, 5, 5, 6, 5};
    for (std::int16_t layout = 0; layout <= 10; ++layout) {
        EXPECT_EQ(FactsOfLayout(layout).outPlaneCount, outPlanes[layout]) << "layout " << layout;
        EXPECT_EQ(FactsOfLayout(layout).inPlaneCount, inPlanes[layout]) << "layout " << layout;
    }
}

}  // namespace
}  // namespace inkband
