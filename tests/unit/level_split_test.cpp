// Layouts 7 and 10: five 4-bit input planes split into ten output planes of
// 4-bit and 2-bit codes in the line buffers, with the host's lines cleaned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "context/output_context.h"
#include "bands/plane_lines.h"
#include "raster/level_split.h"
#include "raster/run_length.h"
#include "raster/line_kernels.h"
#include "support/hex_bytes.h"
#include "support/job_driver.h"
#include "support/raster_node.h"
#include "support/line_kernels_under_test.h"

namespace inkband::testing {
namespace {

using test::HexBytes;

// A draw in [0, bound) for a positive bound, as an int like the ranges it
// picks. Plain modulo rather than a distribution: the seeded cases come out
// the same with every standard library.
int Below(std::mt19937& random, int bound) {
    return static_cast<int>(random() % static_cast<unsigned>(bound));
}

constexpr ModeCodes kLayout7Mode{.quality = 0, .media = 51};
constexpr ModeCodes kLayout10Mode{.quality = 10, .media = 42, .inkA = 1};
constexpr std::int16_t kLineWidth = 64;
constexpr std::uint8_t kStale = 0xEE;  // line buffer bytes from an earlier row

// The codes of every output plane for levels 0, 1, 2, ...; a level past the
// end of its plane's list gives code 0.
struct PlaneCodes {
    std::vector<int> codes;
    int bits;
};

const PlaneCodes kLayout7Codes[10] = {
    {{0, 0, 1, 3, 3, 6, 6, 4, 9, 9}, 4}, {{0, 1, 1, 1, 3, 3, 6, 9, 8, 11}, 4}, {{0, 1, 2, 2, 2, 3, 3, 3}, 2},
    {{0, 1, 2, 2, 2}, 2},                {{0, 1, 1, 1, 3, 3, 6, 9, 8, 11}, 4}, {{0, 1, 1, 1, 3, 3, 6, 9, 8, 11}, 4},
    {{0, 0, 1, 3, 3, 6, 6, 4, 9, 9}, 4}, {{0, 0, 0, 1, 2, 1, 2, 3}, 2},        {{0, 0, 0, 1, 2}, 2},
    {{0, 0, 1, 3, 3, 6, 6, 4, 9, 9}, 4},
};

const PlaneCodes kLayout10Codes[10] = {
    {{0, 1, 1, 1, 2}, 4}, {{0, 1, 1, 1, 2}, 4}, {{0, 1, 2, 2, 2}, 2}, {{0, 1, 2, 2, 2}, 2},
    {{0, 1, 1, 1, 2, 2, 5, 8, 7, 9}, 4},
    {{0, 0, 1, 2, 2}, 4}, {{0, 0, 1, 2, 2}, 4}, {{0, 0, 0, 1, 2}, 2}, {{0, 0, 0, 1, 2}, 2},
    {{0, 0, 1, 2, 2, 5, 5, 3, 8, 8}, 4},
};

const PlaneCodes& CodesOf(int layout, int plane) {
    return layout == 7 ? kLayout7Codes[plane] : kLayout10Codes[plane];
}

// Adds the code of `level` at pixel `pixel` of an output line of the plane.
void PutPixel(Bytes& out, const PlaneCodes& plane, int pixel, int level) {
    const int perByte = 8 / plane.bits;
    const int code = level < static_cast<int>(plane.codes.size()) ? plane.codes[static_cast<std::size_t>(level)] : 0;
    out[static_cast<std::size_t>(pixel / perByte)] |=
        static_cast<std::uint8_t>(code << (plane.bits * (perByte - 1 - pixel % perByte)));
}

int LevelAt(const Bytes& bytes, int pixel) {
    const int byte = bytes[static_cast<std::size_t>(pixel / 2)];
    return pixel % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

// A job whose page is set up for layout 7 or 10, with every output plane's
// work line pointed at its line buffer as a producing call does first.
class SplitJob {
public:
    explicit SplitJob(int layout, std::int16_t lineWidth = kLineWidth) : layout_(layout), lineWidth_(lineWidth) {
        const SetupBlock setup = MakeSetup(layout == 7 ? kLayout7Mode : kLayout10Mode, 300, lineWidth);
        EXPECT_EQ(job_.InitTwo(setup), OUTPUT_OK);
        EXPECT_EQ(job_.InitPart(setup), OUTPUT_OK);
        context = job_.context();
        EXPECT_EQ(context->layoutCode, layout);
        EXPECT_EQ(context->inPlaneCount, 5);
        EXPECT_EQ(context->outPlaneCount, 10);
        for (int j = 0; j < 10; ++j) context->workLines[j].data = context->lineBuffers[j];
    }

    void Split(RasterLine& line) { SplitLevels(*context, line); }

    int PixelsPerByte(int plane) const { return 1 << OutShiftTable[plane]; }

    // Size of the plane's line buffer as page setup made it.
    std::size_t BufferBytes(int plane) const {
        return static_cast<std::size_t>(lineWidth_ / PixelsPerByte(plane) + 1);
    }

    void FillBuffers(std::uint8_t value) {
        for (int j = 0; j < 10; ++j) std::fill_n(context->lineBuffers[j], BufferBytes(j), value);
    }

    Bytes Buffer(int plane) const {
        return {context->lineBuffers[plane], context->lineBuffers[plane] + BufferBytes(plane)};
    }

    // The output line as declared: bytes 0 .. right / pixels per byte - 1.
    Bytes OutputLine(int plane) const {
        const int bytes = context->workLines[plane].right / PixelsPerByte(plane);
        return {context->lineBuffers[plane], context->lineBuffers[plane] + bytes};
    }

    Job& job() { return job_; }
    int layout() const { return layout_; }

    OutputContext* context = nullptr;

private:
    Job job_;
    int layout_;
    std::int16_t lineWidth_;
};

// Expects the plane's declared output line as the coder sees it: the width,
// the extent measured on the expected bytes, and the bytes within the extent
// (the coder reads no others, so the rest of the line buffer is not looked at).
void ExpectOutput(const SplitJob& split, int plane, const Bytes& bytes) {
    SCOPED_TRACE("output plane " + std::to_string(plane));
    const PlaneLine& work = split.context->workLines[plane];
    EXPECT_EQ(work.data, split.context->lineBuffers[plane]);
    EXPECT_EQ(work.left, 0);
    EXPECT_EQ(work.trim, 0);
    EXPECT_EQ(work.right, static_cast<int>(bytes.size()) * split.PixelsPerByte(plane));
    const auto inked = [](std::uint8_t b) { return b != 0; };
    const auto first = std::find_if(bytes.begin(), bytes.end(), inked);
    const LineExtent& current = split.context->planes[plane].current;
    if (first == bytes.end()) {
        EXPECT_EQ(current.blank, kNoInk);
        EXPECT_EQ(current.first, 0);
        EXPECT_EQ(current.last, 0);
        return;
    }
    const auto last = std::find_if(bytes.rbegin(), bytes.rend(), inked);
    EXPECT_EQ(current.blank, kInk);
    EXPECT_EQ(current.first, first - bytes.begin());
    EXPECT_EQ(current.last, bytes.rend() - last - 1);
    const Bytes written = split.OutputLine(plane);
    if (current.first < 0 || current.last < current.first || current.last >= static_cast<int>(written.size())) return;
    EXPECT_EQ(Bytes(written.begin() + current.first, written.begin() + current.last + 1),
              Bytes(first, last.base()));
}

// ---------------------------------------------------------------------------
// Worked lines: one input plane, both of its output planes.

struct SplitCase {
    const char* name;
    int layout;
    int input;
    const char* bytes;
    std::int16_t right;
    std::int16_t trim;
    const char* low;   // output plane `input`
    const char* high;  // output plane `input` + 5
};

const SplitCase kSplitCases[] = {
    {"layout7_cyan", 7, 0, "90 12 73", 6, 0, "90 01 43", "B0 11 91"},
    // A level at or past the level count gives code 0.
    {"layout7_yellow_two_bit", 7, 2, "70 39 51", 6, 0, "C8 D0", "C4 40"},
    {"layout7_black_two_bit", 7, 3, "41 50", 3, 0, "90 00", "80 00"},
    {"layout10_cyan", 10, 0, "90 12 73", 6, 0, "00 11 01", "00 01 02"},
    {"layout10_h", 10, 4, "90 12 73", 6, 0, "90 11 81", "80 01 32"},
    {"layout10_level_7_gives_no_ink", 10, 0, "77 77 77", 6, 0, "00 00 00", "00 00 00"},
    {"layout7_level_1_inks_only_the_high_plane", 7, 0, "11 11 11", 6, 0, "00 00 00", "11 11 11"},
    // An odd right adds a zero byte to the declared 4-bit line.
    {"odd_right_on_four_bits", 7, 0, "11 11 10", 5, 0, "00 00 00 00", "11 11 10 00"},
    // m = 10 pixels: three 2-bit bytes; the pixels past m are not converted.
    {"trim_on_two_bits", 7, 2, "55 55 55 55 55 77 77 77", 16, 6, "FF FF F0", "55 55 50"},
    // A zero input byte moves the output on by two pixels.
    {"zero_byte_on_four_bits", 7, 0, "55 00 55", 6, 0, "66 00 66", "33 00 33"},
    {"zero_byte_on_two_bits", 7, 2, "55 00 55", 6, 0, "F0 F0", "50 50"},
};

class SplitLevelsTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLevelsTable, FillsBothOutputPlanesAndTheirExtents) {
    const SplitCase& c = GetParam();
    SplitJob split(c.layout);
    split.FillBuffers(kStale);
    Bytes host = HexBytes(c.bytes);
    RasterLine line{};
    line.row = 21;
    line.planeLines[c.input] = {host.data(), c.right, 0, c.trim, 0};
    split.Split(line);

    ExpectOutput(split, c.input, HexBytes(c.low));
    ExpectOutput(split, c.input + 5, HexBytes(c.high));
    for (const int j : {c.input, c.input + 5}) {
        const LineExtent& current = split.context->planes[j].current;
        EXPECT_EQ(current.band, 2);
        EXPECT_EQ(current.bandSlot, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitLevelsTable, ::testing::ValuesIn(kSplitCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Every level 0..15 through every output plane of both layouts: the codes,
// the level counts, the depths and the pixel order within a byte.
TEST(SplitLevels, EveryLevelOnEveryOutputPlane) {
    for (const int layout : {7, 10}) {
        SplitJob split(layout);
        Bytes hosts[5];
        RasterLine line{};
        for (int i = 0; i < 5; ++i) {
            hosts[i] = HexBytes("01 23 45 67 89 AB CD EF");
            line.planeLines[i] = {hosts[i].data(), 16, 0, 0, 0};
        }
        split.Split(line);
        for (int j = 0; j < 10; ++j) {
            SCOPED_TRACE("layout " + std::to_string(layout));
            const PlaneCodes& plane = CodesOf(layout, j);
            Bytes want(static_cast<std::size_t>(16 * plane.bits / 8), 0);
            for (int level = 0; level < 16; ++level) PutPixel(want, plane, level, level);
            ExpectOutput(split, j, want);
        }
    }
}

TEST(SplitLevels, BlankInputPlaneGivesTwoBlankOutputPlanesAndTouchesNoBytes) {
    SplitJob split(7);
    split.FillBuffers(kStale);
    Bytes host = HexBytes("99 99 99 99");
    const Bytes hostBefore = host;
    RasterLine line{};
    line.row = 9;
    line.planeLines[1] = {nullptr, 10, 0, 2, 0};
    line.planeLines[3] = {host.data(), 6, 6, 1, 0};  // left = right
    for (int j = 0; j < 10; ++j) split.context->planes[j].current = {3, 4, 0, 0, kInk};
    split.Split(line);

    EXPECT_EQ(host, hostBefore);
    for (const int j : {1, 6, 3, 8}) {
        SCOPED_TRACE("output plane " + std::to_string(j));
        const PlaneLine& given = line.planeLines[j % 5];
        const PlaneLine& work = split.context->workLines[j];
        EXPECT_EQ(work.data, split.context->lineBuffers[j]);
        EXPECT_EQ(work.right, given.right);
        EXPECT_EQ(work.left, given.left);
        EXPECT_EQ(work.trim, given.trim);
        const LineExtent& current = split.context->planes[j].current;
        EXPECT_EQ(current.blank, kNoInk);
        EXPECT_EQ(current.first, 0);
        EXPECT_EQ(current.last, 0);
        EXPECT_EQ(current.bandSlot, 1);
        EXPECT_EQ(current.band, 1);
        // The line buffer keeps the last line written into it.
        EXPECT_EQ(split.Buffer(j), Bytes(split.BufferBytes(j), kStale));
    }
}

// ---------------------------------------------------------------------------
// Cleaning the host's line before the split.

struct CleanCase {
    const char* name;
    const char* bytes;
    std::int16_t left;
    std::int16_t right;
    std::int16_t trim;
    const char* cleaned;  // the host's line afterwards
    const char* cyan;     // layout 7 output plane 0
};

const CleanCase kCleanCases[] = {
    // Bytes 0 and 1 cleared; pixel 4 shares byte 2 with the first inked pixel 5.
    {"first_ink_at_left_clears_the_pixel_before", "11 11 33 44", 5, 8, 0, "00 00 03 44", "00 00 03 33"},
    // Pixel 5 is blank, so byte 2 keeps pixel 4 as the host gave it.
    {"first_ink_after_left_keeps_the_byte", "11 11 30 44", 5, 8, 0, "00 00 30 44", "00 00 30 33"},
    {"pixel_after_right_is_cleared", "12 34", 0, 3, 0, "12 30", "01 30 00"},
    {"pixel_after_trim_is_cleared", "12 34 56", 0, 6, 1, "12 34 50", "01 33 60 00"},
    {"range_without_ink_clears_only_bytes_before_left", "77 00 00", 2, 5, 0, "00 00 00", "00 00 00 00"},
    // A trim past the range leaves no pixels: m = 2 here, left is 4.
    {"trim_past_the_range_clears_only_bytes_before_left", "12 34 56", 4, 6, 4, "00 00 56", "00"},
};

class SplitCleaning : public ::testing::TestWithParam<CleanCase> {};

TEST_P(SplitCleaning, ClearsPixelsOutsideTheInkedSpanBeforeConverting) {
    const CleanCase& c = GetParam();
    SplitJob split(7);
    Bytes host = HexBytes(c.bytes);
    RasterLine line{};
    line.planeLines[0] = {host.data(), c.right, c.left, c.trim, 0};
    split.Split(line);
    EXPECT_EQ(host, HexBytes(c.cleaned));
    ExpectOutput(split, 0, HexBytes(c.cyan));
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitCleaning, ::testing::ValuesIn(kCleanCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---------------------------------------------------------------------------
// Random rows against the definition, with guard bytes around the host's row
// and stale bytes in the line buffers: the split writes the host's row only
// within bytes 0 .. u - 1 and each line buffer only within its declared width.

struct Expected {
    Bytes cleaned;  // the host's row bytes 0 .. u - 1
    Bytes outputs[10];
};

Expected SplitByDefinition(int layout, int input, const Bytes& host, int left, int pixels) {
    const int inputBytes = (pixels - 1) / 2 + 1;
    Expected want;
    want.cleaned.assign(host.begin(), host.begin() + inputBytes);
    int first = -1;
    int last = -1;
    for (int p = left; p < pixels; ++p) {
        if (LevelAt(host, p) == 0) continue;
        if (first < 0) first = p;
        last = p;
    }
    auto clearPixel = [&](int p) {
        want.cleaned[static_cast<std::size_t>(p / 2)] &= static_cast<std::uint8_t>(p % 2 == 0 ? 0x0F : 0xF0);
    };
    if (first >= 0) {
        if (first % 2 == 1) clearPixel(first - 1);
        if (last % 2 == 0) clearPixel(last + 1);
    }
    for (int b = 0; b < left / 2; ++b) want.cleaned[static_cast<std::size_t>(b)] = 0;

    for (const int j : {input, input + 5}) {
        const PlaneCodes& plane = CodesOf(layout, j);
        const int perByte = 8 / plane.bits;
        int outBytes = inputBytes / (perByte / 2);
        if (pixels % perByte != 0) ++outBytes;
        Bytes& out = want.outputs[j];
        out.assign(static_cast<std::size_t>(outBytes), 0);
        for (int p = 0; p < inputBytes * 2; ++p) PutPixel(out, plane, p, LevelAt(want.cleaned, p));
    }
    return want;
}

// Lines as wide as a page take the vector paths; blank and sparse rows leave
// ink, if any, only in a few bytes, maybe just in the pixels outside the range.
TEST(SplitLevels, RandomRowsMatchTheDefinitionAndWriteOnlyTheirBytes) {
    std::mt19937 random(1234);
    constexpr int kGuard = 8;
    for (const std::int16_t width : {kLineWidth, std::int16_t{1200}}) {
        const int rowBytes = width / 2;
        for (const int layout : {7, 10}) {
            SplitJob split(layout, width);
            for (int trial = 0; trial < 300; ++trial) {
                SCOPED_TRACE("width " + std::to_string(width) + " layout " + std::to_string(layout) + " trial " +
                             std::to_string(trial));
                split.FillBuffers(kStale);
                Bytes buffers[5];
                RasterLine line{};
                line.row = trial;
                Expected want[5];
                for (int i = 0; i < 5; ++i) {
                    Bytes& buffer = buffers[i];
                    buffer.assign(static_cast<std::size_t>(rowBytes + 2 * kGuard), 0xA5);
                    std::uint8_t* row = buffer.data() + kGuard;
                    // Zero bytes, bytes with one blank pixel, and bytes of two
                    // levels: everywhere, in a few places, or nowhere.
                    const unsigned shape = random() % 4;
                    for (int b = 0; b < rowBytes; ++b) {
                        const unsigned roll = random() % 8;
                        const unsigned level = random() % 16;
                        const unsigned both = random() % 256;
                        row[b] = static_cast<std::uint8_t>(roll < 3 ? 0 : roll < 4 ? level : roll < 5 ? level << 4 : both);
                        if (shape == 1 && random() % 64 != 0) row[b] = 0;
                        if (shape == 2) row[b] = 0;
                    }
                    const auto left = static_cast<std::int16_t>(Below(random, width));
                    const auto right = static_cast<std::int16_t>(left + 1 + Below(random, width - left));
                    const auto trim = static_cast<std::int16_t>(Below(random, right - left));
                    line.planeLines[i] = {row, right, left, trim, 0};
                    want[i] = SplitByDefinition(layout, i, Bytes(row, row + rowBytes), left, right - trim);
                }
                const Bytes before[5] = {buffers[0], buffers[1], buffers[2], buffers[3], buffers[4]};
                split.Split(line);

                for (int i = 0; i < 5; ++i) {
                    SCOPED_TRACE("input plane " + std::to_string(i));
                    const std::size_t inputBytes = want[i].cleaned.size();
                    const Bytes& buffer = buffers[i];
                    ASSERT_EQ(Bytes(buffer.begin() + kGuard, buffer.begin() + kGuard + static_cast<std::ptrdiff_t>(inputBytes)),
                              want[i].cleaned);
                    for (std::size_t b = 0; b < buffer.size(); ++b) {
                        if (b >= kGuard && b < kGuard + inputBytes) continue;
                        ASSERT_EQ(buffer[b], before[i][b]) << "host byte " << static_cast<int>(b) - kGuard;
                    }
                    for (const int j : {i, i + 5}) {
                        ExpectOutput(split, j, want[i].outputs[j]);
                        const Bytes lineBuffer = split.Buffer(j);
                        for (std::size_t b = want[i].outputs[j].size(); b < lineBuffer.size(); ++b) {
                            ASSERT_EQ(lineBuffer[b], kStale) << "output plane " << j << " byte " << b;
                        }
                    }
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The conversion on every path this machine runs, for spans of every length
// and both parities at each end: byte by byte at first, then in vectors with
// a partial block at the end. The input holds ink outside the span, which
// must not show; the buffers end with the span, so the sanitizer build
// catches a read or write past it, and output bytes before it must stay.

void ExpectPathsConvert(int layout, const Bytes& input, int first, int last) {
    const std::vector<VectorPath> paths = PathsThisMachineRuns();
    const Bytes source(input.begin(), input.begin() + last + 1);
    for (int j = 0; j < 10; ++j) {
        const PlaneCodes& plane = CodesOf(layout, j);
        const int inputPerOutput = plane.bits == 4 ? 1 : 2;
        const int outFirst = first / inputPerOutput;
        const int outEnd = first > last ? outFirst : last / inputPerOutput + 1;
        Bytes want(static_cast<std::size_t>(outEnd), 0);
        for (int p = 2 * first; p <= 2 * last + 1; ++p) PutPixel(want, plane, p, LevelAt(source, p));
        int inkFirst = 0, inkLast = -1;
        for (int k = outEnd - 1; k >= outFirst; --k) {
            if (want[static_cast<std::size_t>(k)] == 0) continue;
            if (inkLast < 0) inkLast = k;
            inkFirst = k;
        }
        std::fill_n(want.begin(), outFirst, kStale);
        for (const VectorPath path : paths) {
            Bytes output(want.size(), kStale);
            const ConvertedInk ink = ConvertLevels(KernelsFor(path), static_cast<std::int16_t>(layout), j,
                                                   source.data(), first, last, output.data());
            ASSERT_EQ(output, want) << NameOf(path) << ", layout " << layout << ", output plane " << j << ", bytes "
                                    << first << ".." << last;
            ASSERT_EQ(std::make_pair(ink.first, ink.last), std::make_pair(inkFirst, inkLast))
                << "the ink noted, " << NameOf(path) << ", layout " << layout << ", output plane " << j << ", bytes "
                << first << ".." << last;
        }
    }
}

TEST(SplitLevels, ConversionPathsAgreeWithTheCodes) {
    std::mt19937 random(77);
    Bytes input(2600);
    for (std::uint8_t& b : input) {
        const unsigned roll = random() % 4;
        const unsigned level = random() % 16;
        b = static_cast<std::uint8_t>(roll == 0 ? 0 : roll == 1 ? level : roll == 2 ? level << 4 : random() % 256);
    }
    for (const int layout : {7, 10}) {
        for (int first = 0; first < 4; ++first) {
            for (int length = 0; length <= 160; ++length) ExpectPathsConvert(layout, input, first, first + length - 1);
            for (const int length : {1000, 2481}) ExpectPathsConvert(layout, input, first, first + length - 1);
            if (HasFailure()) return;
        }
    }
}

// ---------------------------------------------------------------------------
// A row of layout 7 through the producing call: the split lines are what the
// band buffers receive.

TEST(SplitLevels, ProducingCallEncodesTheSplitLines) {
    SplitJob split(7);
    Bytes cyan = HexBytes("90 12 73");
    Bytes yellow = HexBytes("70 39 51");
    RasterLine line{};
    line.row = 0;
    line.planeLines[0] = {cyan.data(), 6, 0, 0, 0};
    line.planeLines[2] = {yellow.data(), 6, 0, 0, 0};
    ASSERT_EQ(split.job().Produce(line), OUTPUT_OK);

    const char* payloads[10] = {"02 90 01 43 80", "80", "01 C8 D0 80", "80", "80",
                                "02 B0 11 91 80", "80", "01 C4 40 80", "80", "80"};
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(PayloadOf(split.context->planes[j].chain), HexBytes(payloads[j])) << "output plane " << j;
        EXPECT_EQ(split.context->workLines[j].data, split.context->lineBuffers[j]);
    }
}

}  // namespace
}  // namespace inkband::testing
