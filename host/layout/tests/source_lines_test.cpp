/*
 * Checks which source rows or columns a page row draws on, at scale one and for the four quarter
 * turns. Placements are built by hand from one crop, and the table pairs page rows at the
 * destination's edges, and just outside them, with the expected half-open range of lines.
 */
#include <gtest/gtest.h>

#include "layout/placement.h"
#include "layout/source_lines.h"

namespace inkband::host::testing {
namespace {

TEST(SourceLinesForPageRow, RowsUprightOrUpsideDownColumnsWhenTurnedAQuarter) {
    // Pixel for pixel: 30 x 20 content, source rows 5.. and columns 2.. land at (10, 40).
    Placement upright;
    upright.page = {100, 100};
    upright.content = {30, 20};
    upright.destination = {10, 40, 20, 10};
    upright.source = {2, 5, 20, 10};
    Placement turned = upright;
    turned.rotation = 90;
    // The 20 source columns now run down the page, so the destination becomes 10 wide and 20 high
    // to keep scale one.
    turned.destination = {10, 40, 10, 20};
    // Half a turn further: the same lines, the page's rows taken from the other end.
    Placement upsideDown = upright;
    upsideDown.rotation = 180;
    Placement clockwise = turned;
    clockwise.rotation = 270;

    struct Case {
        // The cases refer to the local placements above, which outlive the table.
        const Placement& placement;
        int pageRow;
        SourceLineKind kind;
        int first;
        int end;
    };
    // Lines are numbered in the whole content, not the crop. Upright, page row 49 gives 5 + 9 =
    // 14. At 90 degrees, row 40 starts from the crop's last column, 2 + 20 - 1 = 21. Rows 39, 50
    // and 60 lie outside their destinations and give the empty range 0, 0.
    const Case cases[] = {
        {upright, 39, SourceLineKind::Rows, 0, 0},      {upright, 40, SourceLineKind::Rows, 5, 6},
        {upright, 49, SourceLineKind::Rows, 14, 15},    {upright, 50, SourceLineKind::Rows, 0, 0},
        {turned, 40, SourceLineKind::Columns, 21, 22},  {turned, 59, SourceLineKind::Columns, 2, 3},
        {turned, 60, SourceLineKind::Columns, 0, 0},
        {upsideDown, 40, SourceLineKind::Rows, 14, 15}, {upsideDown, 49, SourceLineKind::Rows, 5, 6},
        {upsideDown, 50, SourceLineKind::Rows, 0, 0},   {clockwise, 40, SourceLineKind::Columns, 2, 3},
        {clockwise, 59, SourceLineKind::Columns, 21, 22}, {clockwise, 39, SourceLineKind::Columns, 0, 0},
    };
    for (const Case& test : cases) {
        const SourceLines lines = SourceLinesForPageRow(test.placement, test.pageRow);
        // The kind follows the turn even for a margin row with no lines.
        EXPECT_EQ(lines.kind, test.kind) << test.placement.rotation << " " << test.pageRow;
        EXPECT_EQ(lines.first, test.first) << test.placement.rotation << " " << test.pageRow;
        EXPECT_EQ(lines.end, test.end) << test.placement.rotation << " " << test.pageRow;
    }
}

}  // namespace
}  // namespace inkband::host::testing
