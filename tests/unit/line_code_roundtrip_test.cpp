// Line codes decode back to the line they were made from, for random lines
// built to reach the literal and repeat limits of the coder.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "inkband/decode/line_code_decoder.h"
#include "context/output_context.h"
#include "bands/band_rows.h"
#include "raster/run_length.h"
#include "support/raster_node.h"
#include "support/line_kernels_under_test.h"

namespace inkband::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using decode::DecodeLineCode;

// A draw in [0, bound) for a positive bound, as an int like the ranges it
// picks. Plain modulo rather than a distribution: the seeded cases come out
// the same with every standard library.
int Below(std::mt19937& random, int bound) {
    return static_cast<int>(random() % static_cast<unsigned>(bound));
}

// A line made of pieces that meet the coder's limits: long and short runs,
// pairs, bursts of distinct singles of about one literal's length, noise over
// a small alphabet (so that pairs and runs of 3 turn up by chance), and
// stretches of zero bytes.
Bytes RandomLine(std::mt19937& random, int size) {
    Bytes line;
    auto next = [&]() { return static_cast<std::uint8_t>(random()); };
    while (static_cast<int>(line.size()) < size) {
        switch (random() % 6) {
            case 0: {  // a run, often past 128
                const int n = 1 + static_cast<int>(random() % 300);
                line.insert(line.end(), static_cast<std::size_t>(n), next());
                break;
            }
            case 1:
                line.insert(line.end(), 2, next());
                break;
            case 2: {  // distinct singles, 120..135 of them, then perhaps a pair
                const int n = 120 + static_cast<int>(random() % 16);
                std::uint8_t v = next();
                for (int k = 0; k < n; ++k) line.push_back(v += static_cast<std::uint8_t>(1 + random() % 200));
                if (random() % 2 == 0) line.insert(line.end(), 2, static_cast<std::uint8_t>(v + 1));
                break;
            }
            case 3: {
                const int n = 1 + static_cast<int>(random() % 40);
                for (int k = 0; k < n; ++k) line.push_back(static_cast<std::uint8_t>(random() % 3));
                break;
            }
            case 4: {
                const int n = 1 + static_cast<int>(random() % 20);
                for (int k = 0; k < n; ++k) line.push_back(next());
                break;
            }
            default:
                line.insert(line.end(), static_cast<std::size_t>(1 + random() % 200), 0);
                break;
        }
    }
    line.resize(static_cast<std::size_t>(size));
    return line;
}

// The coder's own rules, read back from the runs of a span:
// - runs of 3 or more equal bytes never sit inside a literal;
// - a repeat follows a repeat of the same byte only when the first is full;
// - after a literal that is not full, a single or a pair never starts a run
//   of its own, except a pair after a literal of 126 or 127 bytes, which
//   opens a new literal.
void ExpectCanonicalRuns(const Bytes& code, std::size_t end) {
    std::size_t at = 0;
    int repeatBefore = -1;   // value of the repeat just before, unless it was full
    int literalBefore = -1;  // control byte of the literal just before
    while (at < end) {
        const std::uint8_t control = code[at];
        ASSERT_NE(control, 0x80) << "end code inside the runs at " << at;
        const bool openLiteralBefore = literalBefore >= 0 && literalBefore < 0x7F;
        if (control < 0x80) {
            const std::size_t count = std::size_t{control} + 1;
            for (std::size_t k = 2; k < count; ++k) {
                ASSERT_FALSE(code[at + 1 + k] == code[at + k] && code[at + k] == code[at + k - 1])
                    << "three equal bytes inside the literal at " << at;
            }
            if (openLiteralBefore) {
                const bool pairOpensIt = literalBefore >= 0x7D && count >= 2 && code[at + 1] == code[at + 2];
                ASSERT_TRUE(pairOpensIt) << "a literal that could have joined the one before, at " << at;
            }
            at += 1 + count;
            literalBefore = control;
            repeatBefore = -1;
        } else {
            const std::uint8_t value = code[at + 1];
            ASSERT_NE(repeatBefore, value) << "a short repeat followed by the same byte at " << at;
            ASSERT_FALSE(control == 0xFF && openLiteralBefore) << "a pair outside an open literal at " << at;
            repeatBefore = control == 0x81 ? -1 : value;
            literalBefore = -1;
            at += 2;
        }
    }
    ASSERT_EQ(at, end);
}

TEST(LineCodeRoundTrip, RandomLinesDecodeToTheirBytes) {
    std::mt19937 random(0x5EED);
    RasterNode raster(70000);
    for (int trial = 0; trial < 3000; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const int size = 1 + static_cast<int>(random() % (trial % 10 == 0 ? 3000 : 400));
        const Bytes line = RandomLine(random, size);
        const std::int32_t first = random() % 4 == 0 ? 0 : Below(random, size);
        const std::int32_t last = first + Below(random, size - first);
        // Exactly bytes 0 .. last: the coder must read nothing after them.
        const Bytes data(line.begin(), line.begin() + last + 1);

        if (raster.Length() > 60000) raster.FillPayload(0);
        const std::int32_t lengthBefore = raster.Length();
        std::uint8_t* const cursorBefore = raster.node.cursor;
        ASSERT_TRUE(EncodeLine(ModuleKernels(), {first, last, 0, 0, kInk}, raster.node, data.data(), 0));
        const auto written = static_cast<std::int32_t>(raster.node.cursor - cursorBefore);
        ASSERT_EQ(raster.Length(), lengthBefore + written);

        const Bytes code(cursorBefore, raster.node.cursor);
        const auto decoded = DecodeLineCode(code);
        ASSERT_TRUE(decoded.ok()) << decoded.fault->message;
        ASSERT_EQ(decoded.consumed, code.size()) << "the end code is not the code's last byte";
        Bytes want(data.begin(), data.end());
        std::fill(want.begin(), want.begin() + first, 0);
        ASSERT_EQ(decoded.bytes, want);

        // The span alone: within the bound and in the coder's canonical form.
        const auto n = last - first + 1;
        Bytes runs(static_cast<std::size_t>(2 * n + 16), 0);  // room to see an overrun of the bound
        const auto packed = PackRuns(ModuleKernels(), runs.data(), nullptr, data.data() + first, n);
        ASSERT_LE(packed, n + (n + 125) / 126);
        ExpectCanonicalRuns(runs, static_cast<std::size_t>(packed));
        if (HasFailure()) return;
    }
}

// Lines of singles and pairs only, in the mixes that fill literals to 125,
// 126 and 127 bytes before a pair: the worst case for the size of the code.
TEST(LineCodeRoundTrip, LiteralBoundariesStayWithinTheBound) {
    std::mt19937 random(99);
    for (int trial = 0; trial < 2000; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        Bytes span;
        std::uint8_t v = 0;
        const int size = 1 + static_cast<int>(random() % 2000);
        while (static_cast<int>(span.size()) < size) {
            const int singles = random() % 3 == 0 ? static_cast<int>(random() % 4) : 123 + static_cast<int>(random() % 6);
            for (int k = 0; k < singles; ++k) span.push_back(++v);
            span.insert(span.end(), 2, ++v);
            ++v;
        }
        const auto n = static_cast<std::int32_t>(span.size());
        Bytes code(static_cast<std::size_t>(2 * n + 16), 0);
        const auto packed = PackRuns(ModuleKernels(), code.data(), nullptr, span.data(), n);
        ASSERT_LE(packed, n + (n + 125) / 126);
        code[static_cast<std::size_t>(packed)] = 0x80;
        const auto decoded = DecodeLineCode(Bytes(code.begin(), code.begin() + packed + 1));
        ASSERT_TRUE(decoded.ok()) << decoded.fault->message;
        ASSERT_EQ(decoded.bytes, span);
        ExpectCanonicalRuns(code, static_cast<std::size_t>(packed));
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace inkband::testing
