// Preparing the plane lines of an ordinary layout: three-level planes are
// packed in the host's row before the search, and every row is placed in its
// band.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "context/output_context.h"
#include "bands/plane_lines.h"
#include "support/hex_bytes.h"
#include "support/line_kernels_under_test.h"

namespace inkband {
namespace {

using test::HexBytes;
using Bytes = std::vector<std::uint8_t>;

// Builds a two-plane context by hand, sends single raster lines through PrepareLines and reads the
// outcome from the host's row, the work line and the plane's current extent. Pixels have 2 bits,
// so a plain byte holds four of them. A packed byte holds five as base-3 digits, yet left and
// right still count it as four pixels. Plane 1 packs and plane 0 does not, unless a test changes
// that.
constexpr std::int16_t kTwoBits = 2;

struct PreparedRow {
    OutputContext context{};

    PreparedRow() {
        context.inPlaneCount = 2;
        context.outPlaneCount = 2;
        context.bandLines = 8;
        for (int i = 0; i < 2; ++i) context.planes[i].pixelShift = kTwoBits;
        context.planes[1].packThree = true;
        // No job is opened here, so the kernel table has to be put in place before PrepareLines is
        // called.
        context.kernels = &ModuleKernels();
    }
};

TEST(PrepareLines, PackedPlaneIsMeasuredInPackedBytes) {
    PreparedRow prepared;
    // As pixels in groups of five this reads 00000, 00300, 11111, 00000. The third group packs to
    // 81 + 27 + 9 + 3 + 1 = 121 = 0x79; the group with a 3, which is no valid level, packs to 0.
    Bytes packedRow = HexBytes("00 03 05 54 00");
    Bytes plainRow = HexBytes("00 03 05 54 00");
    RasterLine line{};
    line.row = 21;
    line.planeLines[0] = {plainRow.data(), 20, 0, 0, 0};
    line.planeLines[1] = {packedRow.data(), 20, 0, 0, 0};
    PrepareLines(prepared.context, line);

    EXPECT_EQ(packedRow, HexBytes("00 00 79 00 00"));  // the host's row holds the packed bytes
    const PlaneLine& work = prepared.context.workLines[1];
    EXPECT_EQ(work.data, packedRow.data());
    // The 20 pixels became 4 packed bytes, and 4 << 2 = 16.
    EXPECT_EQ(work.right, 16);
    // The first packed byte with ink is byte 2, and 2 << 2 = 8.
    EXPECT_EQ(work.left, 8);
    EXPECT_EQ(work.trim, 0);
    const LineExtent& packed = prepared.context.planes[1].current;
    EXPECT_EQ(packed.blank, kInk);
    EXPECT_EQ(packed.first, 2);
    EXPECT_EQ(packed.last, 2);
    EXPECT_EQ(packed.bandSlot, 5);
    EXPECT_EQ(packed.band, 2);

    // The plane without packing is searched as the host gave it.
    EXPECT_EQ(plainRow, HexBytes("00 03 05 54 00"));
    // The same bytes unpacked have ink in bytes 1 to 3, so the 3 that packing drops still counts
    // here.
    const LineExtent& plain = prepared.context.planes[0].current;
    EXPECT_EQ(plain.blank, kInk);
    EXPECT_EQ(plain.first, 1);
    EXPECT_EQ(plain.last, 3);
}

TEST(PrepareLines, BlankPackedPlanesAreNotPacked) {
    PreparedRow prepared;
    Bytes row = HexBytes("AA AA AA AA AA");
    // Five pixels of level 2 would pack to 242, so packing would visibly change these AA bytes.
    const Bytes before = row;
    RasterLine line{};
    line.row = 3;
    line.planeLines[0] = {nullptr, 20, 0, 0, 0};
    line.planeLines[1] = {row.data(), 8, 8, 0, 0};  // left = right
    prepared.context.planes[0].packThree = true;
    // Leftovers of an earlier row: a blank line must overwrite them, or the plane would still
    // appear to have ink.
    prepared.context.planes[1].current = {7, 9, 0, 0, kInk};
    PrepareLines(prepared.context, line);

    EXPECT_EQ(row, before);
    for (int i = 0; i < 2; ++i) {
        const LineExtent& current = prepared.context.planes[i].current;
        EXPECT_EQ(current.blank, kNoInk) << "plane " << i;
        EXPECT_EQ(current.first, 0) << "plane " << i;
        EXPECT_EQ(current.last, 0) << "plane " << i;
        // Blank planes are placed too: row 3 is slot 3 of its band.
        EXPECT_EQ(current.bandSlot, 3) << "plane " << i;
    }
}

// Whether a packed plane is blank is decided after packing, not from the host's bytes, which are
// all nonzero here.
TEST(PrepareLines, LineWhosePackedBytesAreAllZeroIsBlank) {
    PreparedRow prepared;
    Bytes row = HexBytes("C0 30 0C 03 C0");  // a 3 in every group of five
    RasterLine line{};
    line.planeLines[1] = {row.data(), 20, 0, 0, 0};
    PrepareLines(prepared.context, line);
    EXPECT_EQ(prepared.context.workLines[1].left, prepared.context.workLines[1].right);
    EXPECT_EQ(prepared.context.planes[1].current.blank, kNoInk);
    EXPECT_EQ(prepared.context.planes[1].current.first, 0);
    EXPECT_EQ(prepared.context.planes[1].current.last, 0);
}

TEST(PrepareLines, PlacesTheRowInItsBand) {
    struct Placement {
        std::int16_t bandLines;
        std::int32_t row;
        std::int32_t band;
        std::int16_t slot;
    };
    // Band and slot are quotient and remainder: row 21 at 8 lines is 2 * 8 + 5. Rows 15 and 16
    // straddle a band edge, and with one line per band the slot stays 0.
    const Placement placements[] = {{8, 21, 2, 5}, {16, 15, 0, 15}, {16, 16, 1, 0}, {1, 7, 7, 0}, {8, 0, 0, 0}};
    for (const Placement& p : placements) {
        PreparedRow prepared;
        prepared.context.bandLines = p.bandLines;
        Bytes row = HexBytes("01");
        RasterLine line{};
        line.row = p.row;
        line.planeLines[0] = {row.data(), 4, 0, 0, 0};  // plane 1 stays blank
        PrepareLines(prepared.context, line);
        for (int i = 0; i < 2; ++i) {
            const LineExtent& current = prepared.context.planes[i].current;
            EXPECT_EQ(current.band, p.band) << "row " << p.row << " plane " << i;
            EXPECT_EQ(current.bandSlot, p.slot) << "row " << p.row << " plane " << i;
        }
    }
}

}  // namespace
}  // namespace inkband
