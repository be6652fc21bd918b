/*
 * Turns one raster row into per-plane work lines and `current` extents, which record where the ink
 * lies and which band slot the row takes. One routine maps each input plane to one output, the
 * other maps it to two. Blank lines are placed as well, so a plane's band position advances even
 * without ink. CompleteCall later copies `current` to `pending`, once the host is done with a row.
 */
#include "bands/plane_lines.h"

#include "bands/row_placement.h"
#include "raster/ink_search.h"
#include "raster/level_split.h"
#include "raster/three_level.h"

namespace inkband {

void PrepareLines(OutputContext& context, RasterLine& line) {
    const LineKernels& kernels = *context.kernels;
    for (int i = 0; i < context.inPlaneCount; ++i) {
        PlaneState& plane = context.planes[i];
        PlaneLine& work = context.workLines[i];
        const PlaneLine& given = line.planeLines[i];
        work.data = given.data;
        work.right = given.right;
        work.left = given.left;
        work.trim = given.trim;
        if (work.data != nullptr && work.left != work.right) {
            // Packing must come before the search, so that the extent is measured on the packed
            // line.
            if (plane.packThree) PackThreeLevel(kernels, work, plane.pixelShift);
            plane.current.blank =
                FindInkBytes(kernels, work, plane.pixelShift, plane.current.first, plane.current.last);
            // With 24 lines per band, row 50 lands in band 2, slot 2.
            PlaceRow(context, plane.current, line.row);
        } else {
            PlaceBlankLine(context, plane.current, line.row);
        }
    }
}

void SplitLevels(OutputContext& context, RasterLine& line) {
    const LineKernels& kernels = *context.kernels;
    for (int input = 0; input < context.inPlaneCount && input < kSplitInputPlanes; ++input) {
        PlaneLine& in = line.planeLines[input];
        // Each input feeds its own plane number and the one kSplitInputPlanes higher; the loop
        // bound keeps the two groups from overlapping.
        const int outputs[2] = {input, input + kSplitInputPlanes};
        for (const int j : outputs) {
            context.workLines[j].right = in.right;
            context.workLines[j].left = in.left;
            context.workLines[j].trim = in.trim;
        }
        if (in.data == nullptr || in.left == in.right) {
            for (const int j : outputs) PlaceBlankLine(context, context.planes[j].current, line.row);
            continue;
        }
        SplitLineInk ink[2];
        SplitInputLine(kernels, context.layoutCode, input, in, context.workLines[outputs[0]],
                       context.workLines[outputs[1]], ink);
        for (int k = 0; k < 2; ++k) {
            LineExtent& current = context.planes[outputs[k]].current;
            current.blank = ink[k].blank;
            current.first = ink[k].first;
            current.last = ink[k].last;
            PlaceRow(context, current, line.row);
        }
    }
}

}  // namespace inkband
