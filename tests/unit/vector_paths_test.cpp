// The byte scans and the run coder on every vector path this machine runs
// (portable, SSE2, SSSE3, AVX2, AVX-512), with and without free room past the code: all give
// the bytes of a plain one-run-at-a-time coder and a plain byte loop and read
// nothing outside their span; without room they write nothing past the code,
// with room nothing past the room. Sources are sized exactly, so the
// sanitizer build catches any stray read.
#include <gtest/gtest.h>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#include <cpuid.h>
#endif

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/ink_search.h"
#include "raster/run_length.h"
#include "raster/line_kernels.h"
#include "support/line_kernels_under_test.h"

namespace inkband::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kUntouched = 0xCD;

// The coding rules one maximal run at a time, with nothing clever: the
// yardstick for every path.
Bytes CodeRunByRun(const Bytes& span) {
    Bytes out;
    std::size_t literal = 0;  // index of the open literal's control byte
    bool open = false;
    std::size_t i = 0;
    while (i < span.size()) {
        const std::uint8_t v = span[i];
        std::size_t n = 1;
        while (i + n < span.size() && span[i + n] == v) ++n;
        i += n;
        if (open && n == 1) {
            ++out[literal];
            out.push_back(v);
            open = out[literal] != 0x7F;
            continue;
        }
        if (open && n == 2) {
            if (out[literal] <= 0x7C) {
                out[literal] = static_cast<std::uint8_t>(out[literal] + 2);
            } else {
                literal = out.size();
                out.push_back(0x01);
            }
            out.insert(out.end(), {v, v});
            continue;
        }
        open = false;
        for (; n > 128; n -= 128) out.insert(out.end(), {0x81, v});
        if (n >= 2) {
            out.insert(out.end(), {static_cast<std::uint8_t>(257 - n), v});
        } else {
            literal = out.size();
            out.insert(out.end(), {0x00, v});
            open = true;
        }
    }
    return out;
}

// Codes `span` on every path, without room and with `room` free bytes past
// the code, and checks each against the yardstick.
void ExpectAllPathsCode(const Bytes& span, std::size_t room, const std::string& what) {
    SCOPED_TRACE(what + ", " + std::to_string(span.size()) + " bytes, room " + std::to_string(room));
    const Bytes want = CodeRunByRun(span);
    for (const VectorPath path : PathsThisMachineRuns()) {
        SCOPED_TRACE(NameOf(path));
        for (const bool withRoom : {false, true}) {
            // Exactly the span, on its own: a read past either end is caught.
            const Bytes source(span);
            // Without room the destination ends with the code; with room,
            // guard bytes follow the room, which the coder may use as scratch.
            constexpr std::size_t kGuard = 32;
            const std::size_t end = want.size() + (withRoom ? room : 0);
            Bytes destination(end + (withRoom ? kGuard : 0), kUntouched);
            const std::uint8_t* limit = withRoom ? destination.data() + end : nullptr;
            const std::int32_t written = PackRuns(KernelsFor(path), destination.data(), limit, source.data(),
                                                        static_cast<std::int32_t>(source.size()));
            ASSERT_EQ(written, static_cast<std::int32_t>(want.size())) << (withRoom ? "with room" : "without room");
            ASSERT_EQ(Bytes(destination.begin(), destination.begin() + written), want);
            for (std::size_t k = withRoom ? end : want.size(); k < destination.size(); ++k) {
                ASSERT_EQ(destination[k], kUntouched) << "byte " << k << " past " << (withRoom ? "the room" : "the code");
            }
        }
    }
}

// A span of runs whose lengths come from `length`, each a value other than
// its neighbour's.
template <typename Length>
Bytes RunsOf(std::size_t size, std::mt19937& random, Length length) {
    Bytes span;
    std::uint8_t v = static_cast<std::uint8_t>(random());
    while (span.size() < size) {
        v = static_cast<std::uint8_t>(v + 1 + random() % 255);
        span.insert(span.end(), length(), v);
    }
    span.resize(size);
    return span;
}

TEST(VectorPaths, RunCoderAgreesOnRandomSpansOfEveryLengthTo300) {
    std::mt19937 random(1);
    for (std::size_t size = 0; size <= 300; ++size) {
        // Few values: runs of every length, pairs and triples anywhere.
        Bytes fewValues(size);
        for (std::uint8_t& b : fewValues) b = static_cast<std::uint8_t>(random() % 3);
        ExpectAllPathsCode(fewValues, 64, "three values");
        Bytes noise(size);
        for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
        ExpectAllPathsCode(noise, 64, "noise");
        ExpectAllPathsCode(RunsOf(size, random, [&] { return 1 + random() % 2; }), 64, "singles and pairs");
        ExpectAllPathsCode(RunsOf(size, random, [&] { return random() % 4 == 0 ? 3 + random() % 200 : 1 + random() % 2; }),
                           64, "long runs among singles and pairs");
        if (HasFailure()) return;
    }
}

TEST(VectorPaths, RunCoderAgreesWithARunAtEveryOffset) {
    for (const std::size_t run : {3u, 4u, 16u, 17u, 128u, 129u, 130u, 257u}) {
        for (std::size_t offset = 0; offset <= 150; ++offset) {
            // Singles around the run, so the run closes or starts a literal anywhere in it.
            Bytes span;
            for (std::size_t k = 0; k < offset; ++k) span.push_back(static_cast<std::uint8_t>(k % 200 + 1));
            span.insert(span.end(), run, 0xEE);
            for (std::size_t k = 0; k < 40; ++k) span.push_back(static_cast<std::uint8_t>(k + 1));
            ExpectAllPathsCode(span, 64, "run of " + std::to_string(run) + " at " + std::to_string(offset));
            // And a pair just before the run: a repeat, or literal data.
            if (offset >= 2) {
                span[offset - 2] = span[offset - 1];
                ExpectAllPathsCode(span, 64, "pair before a run of " + std::to_string(run));
            }
            if (HasFailure()) return;
        }
    }
}

TEST(VectorPaths, RunCoderAgreesAtLiteralBoundaries) {
    // 120 to 130 singles, then a single, a pair, a second pair or a triple,
    // then more: literals reach 125, 126, 127 and 128 bytes in every way.
    const std::vector<Bytes> tails = {{0x01}, {0x02, 0x02}, {0x02, 0x02, 0x03, 0x03}, {0x04, 0x04, 0x04}, {}};
    for (std::size_t singles = 120; singles <= 130; ++singles) {
        for (const Bytes& tail : tails) {
            for (const std::size_t after : {0u, 1u, 5u, 200u}) {
                Bytes span;
                for (std::size_t k = 0; k < singles; ++k) span.push_back(static_cast<std::uint8_t>(0x10 + k % 200));
                span.insert(span.end(), tail.begin(), tail.end());
                for (std::size_t k = 0; k < after; ++k) span.push_back(static_cast<std::uint8_t>(0x90 + k % 100));
                ExpectAllPathsCode(span, 64, std::to_string(singles) + " singles");
                // The same after a long run, whose leftover byte opens the literal.
                Bytes afterRun(129 + span.size(), 0x55);
                std::copy(span.begin(), span.end(), afterRun.begin() + 129);
                ExpectAllPathsCode(afterRun, 64, "after a long run, " + std::to_string(singles) + " singles");
            }
        }
        if (HasFailure()) return;
    }
}

TEST(VectorPaths, RunCoderAgreesOnWideLinesAndScarceRoom) {
    std::mt19937 random(7);
    // Lines as wide as a plane gets, and wider than the coder's run masks.
    for (const std::size_t size : {1000u, 2480u, 16383u, 16384u, 16385u, 20000u}) {
        ExpectAllPathsCode(RunsOf(size, random, [&] { return 1 + random() % 4; }), 64, "short runs");
        ExpectAllPathsCode(RunsOf(size, random, [&] { return random() % 8 == 0 ? 100 + random() % 300 : 1 + random() % 2; }),
                           64, "long runs among singles and pairs");
    }
    // Room from none to more than the coder wants for its block copies.
    const Bytes span = RunsOf(600, random, [&] { return 1 + random() % 5; });
    for (std::size_t room = 0; room <= 80; ++room) ExpectAllPathsCode(span, room, "short runs");
}

// Spans built from pieces chosen at random among the shapes the coders treat
// apart: singles, pairs, runs of exactly 3, runs around 128 and its multiples
// (a leftover byte opens a literal), literal stretches around 125-128 bytes,
// and noise; at random lengths, so every piece meets every block boundary.
Bytes RandomPieces(std::mt19937& random, std::size_t size) {
    Bytes span;
    std::uint8_t v = static_cast<std::uint8_t>(random());
    const auto next = [&] {
        v = static_cast<std::uint8_t>(v + 1 + random() % 255);
        return v;
    };
    while (span.size() < size) {
        switch (random() % 7) {
            case 0: span.push_back(next()); break;
            case 1: span.insert(span.end(), 2, next()); break;
            case 2: span.insert(span.end(), 3, next()); break;
            case 3: {
                constexpr std::size_t kAroundCuts[] = {125, 126, 127, 128, 129, 130, 255, 256, 257, 258, 385, 1000};
                span.insert(span.end(), kAroundCuts[random() % std::size(kAroundCuts)], next());
                break;
            }
            case 4: {
                // Singles and pairs, no run of three: one literal of about 120-135 bytes.
                const std::size_t stretch = 120 + random() % 16;
                for (std::size_t k = 0; k < stretch;) {
                    const std::size_t n = random() % 4 == 0 ? 2 : 1;
                    span.insert(span.end(), n, next());
                    k += n;
                }
                break;
            }
            case 5:
                for (std::size_t k = random() % 300; k > 0; --k) span.push_back(static_cast<std::uint8_t>(random()));
                break;
            default:
                for (std::size_t k = random() % 40; k > 0; --k) span.insert(span.end(), 1 + random() % 3, next());
                break;
        }
    }
    span.resize(size);
    return span;
}

TEST(VectorPaths, RunCoderAgreesOnRandomPieceSpans) {
    std::mt19937 random(2026);
    for (int round = 0; round < 1500; ++round) {
        const std::size_t size = round % 3 == 0 ? random() % 300 : 32 + random() % 5000;
        ExpectAllPathsCode(RandomPieces(random, size), random() % 100, "random pieces, round " + std::to_string(round));
        if (HasFailure()) return;
    }
    // Lines past the widest plane line, where the block coder hands over.
    for (const std::size_t size : {16384u, 16385u, 17000u}) {
        ExpectAllPathsCode(RandomPieces(random, size), 64, "random pieces, wide");
    }
}

// ---------------------------------------------------------------------------
// Which paths the comparisons above ran: one test per path, skipped with the
// reason for a path this build or this processor cannot run, so a run (under
// wine, say) names what it did not compare. The processor's own report, read
// here with cpuid and xgetbv apart from the module's detection, must agree:
// a path the processor and the system support is never skipped.

struct ProcessorReport {
    bool ssse3 = false;
    bool avx2 = false;
    bool avx512Coder = false;
};

ProcessorReport ReadProcessor() {
    ProcessorReport report;
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return report;
    report.ssse3 = (c & bit_SSSE3) != 0;
    if ((c & bit_OSXSAVE) == 0) return report;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    const bool ymmState = (low & 0x6) == 0x6;             // the system saves xmm and ymm
    const bool zmmState = ymmState && (low & 0xE0) == 0xE0;  // and the AVX-512 state
    const bool popcnt = (c & bit_POPCNT) != 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return report;
    report.avx2 = ymmState && popcnt && (b & bit_AVX2) != 0 && (b & bit_BMI) != 0;
    report.avx512Coder = report.avx2 && zmmState && (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0 &&
                         (b & bit_BMI2) != 0 && (c & bit_AVX512VBMI) != 0 && (c & bit_AVX512VBMI2) != 0;
#endif
    return report;
}

class PathRunsHere : public ::testing::TestWithParam<VectorPath> {};

TEST_P(PathRunsHere, OrIsSkippedWithTheReason) {
    const VectorPath path = GetParam();
    const ProcessorReport processor = ReadProcessor();
    const bool processorRuns = path == VectorPath::kAvx512 ? processor.avx512Coder
                               : path == VectorPath::kAvx2  ? processor.avx2
                               : path == VectorPath::kSsse3 ? processor.ssse3
                                                            : true;
    if (!VectorPathBuilt(path)) GTEST_SKIP() << NameOf(path) << " not compared: this build leaves it out";
    if (VectorPathAvailable(path)) {
        // The kernels a comparison gets are that path's, not the portable fallback.
        EXPECT_EQ(KernelsFor(path).path, path);
        EXPECT_TRUE(processorRuns) << "the module runs " << NameOf(path) << " where cpuid says it cannot";
        return;
    }
    ASSERT_FALSE(processorRuns) << "cpuid and xgetbv say this processor and system run " << NameOf(path)
                                << ", but the module does not take it";
    GTEST_SKIP() << NameOf(path) << " not compared: this processor (or its system) lacks it";
}

INSTANTIATE_TEST_SUITE_P(VectorPaths, PathRunsHere, ::testing::ValuesIn(kEveryPath),
                         [](const ::testing::TestParamInfo<VectorPath>& tested) { return std::string(NameOf(tested.param)); });

// ---------------------------------------------------------------------------
// The byte scans of the ink search

std::int32_t FirstNonZeroByLoop(const Bytes& data, std::int32_t from, std::int32_t to) {
    std::int32_t i = from;
    while (i <= to && data[static_cast<std::size_t>(i)] == 0) ++i;
    return i;
}

std::int32_t LastNonZeroByLoop(const Bytes& data, std::int32_t from, std::int32_t to) {
    std::int32_t i = to;
    while (i >= from && data[static_cast<std::size_t>(i)] == 0) --i;
    return i;
}

// Bytes outside [from, to] are non-zero: a scan that strays finds them.
void ExpectScansAgree(const Bytes& data, std::int32_t from, std::int32_t to) {
    for (const VectorPath path : PathsThisMachineRuns()) {
        ASSERT_EQ(KernelsFor(path).firstNonZero(data.data(), from, to), FirstNonZeroByLoop(data, from, to))
            << NameOf(path) << " first, range " << from << ".." << to << " of " << data.size();
        ASSERT_EQ(KernelsFor(path).lastNonZero(data.data(), from, to), LastNonZeroByLoop(data, from, to))
            << NameOf(path) << " last, range " << from << ".." << to << " of " << data.size();
    }
}

TEST(VectorPaths, ByteScansAgreeWithInkAtEveryPosition) {
    for (std::int32_t size = 0; size <= 300; ++size) {
        // The range is the whole buffer: a read past its end is caught.
        Bytes blank(static_cast<std::size_t>(size), 0);
        ExpectScansAgree(blank, 0, size - 1);
        for (std::int32_t at = 0; at < size; ++at) {
            Bytes one = blank;
            one[static_cast<std::size_t>(at)] = 0x40;
            ExpectScansAgree(one, 0, size - 1);
            one[static_cast<std::size_t>(size - 1 - at)] = 0x01;  // a second ink byte, mirrored
            ExpectScansAgree(one, 0, size - 1);
        }
        if (HasFailure()) return;
    }
}

TEST(VectorPaths, ByteScansStayInsideTheirRange) {
    // Ink fills everything outside [from, to]; inside, nothing or one byte.
    for (std::int32_t from = 0; from <= 70; from += 7) {
        for (std::int32_t length = 0; length <= 200; ++length) {
            const std::int32_t to = from + length - 1;
            Bytes data(static_cast<std::size_t>(from + length + 40), 0xFF);
            std::fill(data.begin() + from, data.begin() + from + length, 0);
            ExpectScansAgree(data, from, to);
            if (length > 0) {
                data[static_cast<std::size_t>(from + length / 3)] = 0x08;
                ExpectScansAgree(data, from, to);
            }
        }
        if (HasFailure()) return;
    }
    // An empty range, to before from, reads nothing.
    const Bytes data(8, 0xFF);
    ExpectScansAgree(data, 5, 4);
}

}  // namespace
}  // namespace inkband::testing
