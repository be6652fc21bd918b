#include "raster/level_split.h"

#include <array>

#include "raster/ink_search.h"
#include "raster/row_placement.h"

namespace inkband {

namespace {

// Layout 7 shares four code sequences among its ten planes; the k planes use
// the first five entries of the Y planes' sequences.
constexpr LevelTable kLayout7[kSplitOutputPlanes] = {
    {{0, 0, 1, 3, 3, 6, 6, 4, 9, 9}, 10}, {{0, 1, 1, 1, 3, 3, 6, 9, 8, 11}, 10},
    {{0, 1, 2, 2, 2, 3, 3, 3}, 8},        {{0, 1, 2, 2, 2}, 5},
    {{0, 1, 1, 1, 3, 3, 6, 9, 8, 11}, 10}, {{0, 1, 1, 1, 3, 3, 6, 9, 8, 11}, 10},
    {{0, 0, 1, 3, 3, 6, 6, 4, 9, 9}, 10}, {{0, 0, 0, 1, 2, 1, 2, 3}, 8},
    {{0, 0, 0, 1, 2}, 5},                 {{0, 0, 1, 3, 3, 6, 6, 4, 9, 9}, 10},
};

constexpr LevelTable kLayout10[kSplitOutputPlanes] = {
    {{0, 1, 1, 1, 2}, 5},  {{0, 1, 1, 1, 2}, 5}, {{0, 1, 2, 2, 2}, 5}, {{0, 1, 2, 2, 2}, 5},
    {{0, 1, 1, 1, 2, 2, 5, 8, 7, 9}, 10},
    {{0, 0, 1, 2, 2}, 5},  {{0, 0, 1, 2, 2}, 5}, {{0, 0, 0, 1, 2}, 5}, {{0, 0, 0, 1, 2}, 5},
    {{0, 0, 1, 2, 2, 5, 5, 3, 8, 8}, 10},
};

// The code of a 4-bit level on one output plane, masked to the plane's depth.
constexpr std::uint8_t CodeOf(const LevelTable& table, int level, int codeBits) {
    const int code = level < table.levelCount ? table.codes[level] : table.codes[0];
    return static_cast<std::uint8_t>(code & ((1 << codeBits) - 1));
}

// For every input byte (two 4-bit pixels), the output bits of its two pixels:
// a whole byte on a 4-bit plane, the top nibble's worth (two 2-bit codes, in
// the low four bits) on a 2-bit plane.
using ByteCodes = std::array<std::array<std::uint8_t, 256>, kSplitOutputPlanes>;

constexpr ByteCodes BuildByteCodes(const LevelTable (&tables)[kSplitOutputPlanes]) {
    ByteCodes codes{};
    for (int plane = 0; plane < kSplitOutputPlanes; ++plane) {
        const int bits = 8 >> OutShiftTable[plane];
        for (int byte = 0; byte < 256; ++byte) {
            const int high = CodeOf(tables[plane], byte >> 4, bits);
            const int low = CodeOf(tables[plane], byte & 0x0F, bits);
            codes[static_cast<std::size_t>(plane)][static_cast<std::size_t>(byte)] =
                static_cast<std::uint8_t>((high << bits) | low);
        }
    }
    return codes;
}

constexpr ByteCodes kLayout7Bytes = BuildByteCodes(kLayout7);
constexpr ByteCodes kLayout10Bytes = BuildByteCodes(kLayout10);

constexpr std::int16_t kInputShift = 1;  // both split layouts take 4-bit input planes

// Converts input bytes [0, inputBytes) into the output line at 2^outShift
// pixels per byte; output pixels stay exactly as far from the line start.
void ConvertLine(const std::uint8_t* input, std::int32_t inputBytes, std::uint8_t* output,
                 const std::array<std::uint8_t, 256>& byteCodes, std::int16_t outShift) {
    if (outShift == kInputShift) {
        for (std::int32_t i = 0; i < inputBytes; ++i) {
            if (input[i] != 0) output[i] = byteCodes[input[i]];
        }
        return;
    }
    // 2-bit output: two input bytes fill one output byte, the even one its top half.
    for (std::int32_t i = 0; i < inputBytes; ++i) {
        if (input[i] == 0) continue;
        const std::uint8_t nibble = byteCodes[input[i]];
        output[i >> 1] |= static_cast<std::uint8_t>((i & 1) == 0 ? nibble << 4 : nibble);
    }
}

// Clears the pixels outside the inked span in its two edge bytes, and the
// whole bytes before the one holding `left`.
void CleanInputLine(PlaneLine& in) {
    const std::int16_t bits = 8 >> kInputShift;
    std::int16_t spanLeft = in.left;
    std::int16_t spanCount = static_cast<std::int16_t>(in.right - in.trim - in.left);
    std::uint8_t edge[2];
    const std::int16_t found = MaskEdgeBytes(in.data, bits, &spanLeft, &spanCount, edge);
    if (found == 0 && edge[0] != 0) in.data[spanLeft] = edge[0];
    if (found == 0 && edge[1] != 0) in.data[spanLeft + spanCount + 1] = edge[1];
    ZeroBytes(in.data, static_cast<std::int32_t>(in.left) >> kInputShift);
}

}  // namespace

const LevelTable& LevelTableOf(std::int16_t layoutCode, int plane) {
    return layoutCode == 7 ? kLayout7[plane] : kLayout10[plane];
}

void SplitLevels(OutputContext& context, RasterLine& line) {
    const ByteCodes& byteCodes = context.layoutCode == 7 ? kLayout7Bytes : kLayout10Bytes;
    for (int input = 0; input < context.inPlaneCount && input < kSplitInputPlanes; ++input) {
        PlaneLine& in = line.planeLines[input];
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
        CleanInputLine(in);

        const std::int32_t pixels = static_cast<std::int32_t>(in.right) - in.trim;
        const std::int32_t inputBytes = ((pixels - 1) >> kInputShift) + 1;
        for (const int j : outputs) {
            PlaneLine& work = context.workLines[j];
            LineExtent& current = context.planes[j].current;
            const std::int16_t outShift = context.planes[j].outPixelShift;
            const std::int32_t pixelsPerByte = 1 << outShift;
            std::int32_t outBytes = inputBytes >> (outShift - kInputShift);
            if (pixels % pixelsPerByte != 0) ++outBytes;
            ZeroBytes(work.data, outBytes);
            if (work.data != nullptr) {
                ConvertLine(in.data, inputBytes, work.data, byteCodes[static_cast<std::size_t>(j)], outShift);
            }
            work.left = 0;
            work.trim = 0;
            // The declared width can pass 32767 only by the always-zero byte
            // that rounding adds, so capping it drops no ink.
            const std::int32_t declared = outBytes * pixelsPerByte;
            work.right = static_cast<std::int16_t>(declared > 32767 ? 32767 : declared);
            current.blank = FindInkBytes(work, outShift, current.first, current.last);
            PlaceRow(context, current, line.row);
        }
    }
}

}  // namespace inkband
