// Whole jobs of random pages through the exports, decoded again by the stream
// decoder: every stream must be well formed, every decoded plane row must be
// what an independent pixel model says the host's line should give, and every
// band must be sent under the plane list its inked planes call for.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "decode/stream_decoder.h"
#include "interface/output_context.h"
#include "platform/allocation.h"
#include "support/job_driver.h"
#include "support/plane_row_model.h"

namespace inkband::testing {
namespace {

// Every layout the print-mode codes can select, with the depth and packing of
// each input plane that goes with the codes.
struct ModeProfile {
    const char* name;
    ModeCodes codes;
    int layout;
    std::vector<int> bitsPerPixel;  // per input plane
    std::vector<bool> threeLevel;   // per input plane: packed five pixels to a byte
};

const std::vector<ModeProfile> kModes = {
    {"Layout1", {.quality = 10, .inkA = 1}, 1, {1}, {false}},
    {"Layout3OneBit", {.quality = 15}, 3, {1, 1, 1, 1}, {false, false, false, false}},
    {"Layout3ThreeLevel", {.quality = 10}, 3, {2, 2, 1, 1}, {true, true, false, false}},
    {"Layout3Deep", {.quality = 5}, 3, {4, 4, 2, 1}, {false, false, false, false}},
    {"Layout4ThreeLevel", {.quality = 10, .inkB = 1}, 4, {2, 2, 1, 2}, {true, true, false, true}},
    {"Layout4Deep", {.quality = 10, .media = 27}, 4, {4, 4, 2, 2}, {false, false, false, false}},
    {"Layout5", {.quality = 10, .media = 7}, 5, {2, 2, 1, 1, 2}, {true, true, false, false, true}},
    {"Layout5ByInkModeC", {.quality = 10, .inkC = 1}, 5, {2, 2, 1, 1, 2}, {true, true, false, false, true}},
    {"Layout7", {.quality = 0, .media = 51}, 7, {4, 4, 4, 4, 4}, {false, false, false, false, false}},
    {"Layout8", {.quality = 10, .media = 15}, 8, {4, 4, 2, 2, 4}, {false, false, false, false, false}},
    {"Layout10", {.quality = 20, .media = 42, .inkA = 1}, 10, {4, 4, 4, 4, 4}, {false, false, false, false, false}},
};

bool IsSplit(int layout) { return layout == 7 || layout == 10; }

// The letter of every output plane, and which planes are K and k (-1: none).
struct LayoutLetters {
    Bytes letters;
    int kPlane;
    int lightKPlane;
};

LayoutLetters LettersOf(int layout) {
    switch (layout) {
        case 1: return {{'K'}, 0, -1};
        case 3: return {{'C', 'M', 'Y', 'K'}, 3, -1};
        case 4: return {{'C', 'M', 'Y', 'k'}, -1, 3};
        case 5: return {{'C', 'M', 'Y', 'K', 'k'}, 3, 4};
        case 8: return {{'C', 'M', 'Y', 'k', 'H'}, -1, 3};
        default: return {{'C', 'M', 'Y', 'k', 'H', 0xC3, 0xCD, 0xD9, 0xEB, 0xC8}, -1, 3};
    }
}

// The letters a band is sent under, from its inked output planes.
Bytes ListFor(const std::set<int>& inked, const LayoutLetters& layout) {
    bool other = false;
    for (const int plane : inked) {
        if (plane != layout.kPlane && plane != layout.lightKPlane) other = true;
    }
    if (other) return layout.letters;
    Bytes list;
    if (inked.count(layout.kPlane) != 0) list.push_back('K');
    if (inked.count(layout.lightKPlane) != 0) list.push_back('k');
    return list;
}

// A small deterministic generator, the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Next()); }

private:
    std::uint64_t state_;
};

// Pixel content that the plane's kind of line calls for.
std::uint8_t RandomPixelByte(Random& random, int bitsPerPixel, bool threeLevel, bool split) {
    if (!threeLevel && !split) return random.Byte();
    std::uint8_t byte = 0;
    for (int shift = 8 - bitsPerPixel; shift >= 0; shift -= bitsPerPixel) {
        int level = 0;
        if (threeLevel) {
            level = random.Chance(3) ? 3 : random.Below(3);
        } else {
            level = random.Chance(10) ? 10 + random.Below(6) : random.Below(10);
        }
        byte = static_cast<std::uint8_t>(byte | (level << shift));
    }
    return byte;
}

HostLine RandomLine(Random& random, int lineWidth, int bitsPerPixel, bool threeLevel, bool split) {
    HostLine line;
    const int lineBytes = (lineWidth * bitsPerPixel + 7) / 8;
    const int kind = random.Below(100);
    if (kind < 12) {  // no line: null data, whatever the range says
        line.right = static_cast<std::int16_t>(random.Below(lineWidth + 1));
        line.left = static_cast<std::int16_t>(random.Below(lineWidth + 1));
        return line;
    }
    line.null = false;
    line.data.assign(static_cast<std::size_t>(lineBytes), 0);
    if (kind < 20) {
        // all zero
    } else if (kind < 40) {  // sparse: a few inked bytes
        for (int n = 1 + random.Below(3); n > 0; --n) {
            line.data[static_cast<std::size_t>(random.Below(lineBytes))] = RandomPixelByte(random, bitsPerPixel, threeLevel, split);
        }
    } else if (kind < 65) {  // runs of equal bytes, short and long
        for (std::size_t at = 0; at < line.data.size();) {
            const std::uint8_t value = random.Chance(30) ? 0 : RandomPixelByte(random, bitsPerPixel, threeLevel, split);
            const int length = random.Chance(20) ? 100 + random.Below(300) : 1 + random.Below(6);
            for (int i = 0; i < length && at < line.data.size(); ++i) line.data[at++] = value;
        }
    } else {  // noise
        for (std::uint8_t& byte : line.data) byte = RandomPixelByte(random, bitsPerPixel, threeLevel, split);
    }

    const int range = random.Below(100);
    if (range < 60) {  // the whole line
        line.right = static_cast<std::int16_t>(lineWidth);
    } else if (range < 70) {  // left = right: blank whatever the bytes hold
        line.right = line.left = static_cast<std::int16_t>(random.Below(lineWidth + 1));
    } else {  // part of the line, possibly cut away entirely by the trim
        const int left = random.Below(lineWidth + 1);
        const int right = left + random.Below(lineWidth - left + 1);
        line.left = static_cast<std::int16_t>(left);
        line.right = static_cast<std::int16_t>(right);
        line.trim = static_cast<std::int16_t>(random.Below(right - left + 3));
    }
    return line;
}

// Expected rows of one page: output plane -> row -> bytes (rows with ink only).
using PageRows = std::map<int, std::map<std::int64_t, Bytes>>;

void AddExpectedRows(const ModeProfile& mode, std::int32_t row, const std::vector<HostLine>& lines, PageRows& page) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int plane = static_cast<int>(i);
        if (IsSplit(mode.layout)) {
            const std::array<Bytes, 2> split = ExpectedSplitRows(mode.layout, plane, lines[i]);
            if (!split[0].empty()) page[plane][row] = split[0];
            if (!split[1].empty()) page[plane + 5][row] = split[1];
            continue;
        }
        const Bytes expected = mode.threeLevel[i] ? ExpectedThreeLevelRow(lines[i])
                                                  : ExpectedOrdinaryRow(lines[i], mode.bitsPerPixel[i]);
        if (!expected.empty()) page[plane][row] = expected;
    }
}

std::string HexOf(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
        text += ' ';
    }
    return text;
}

// Empty when the decoded rows of a plane equal the expected ones, else the
// first difference.
std::string FirstRowDifference(const std::map<std::int64_t, Bytes>& expected, const decode::PlaneRows& decoded) {
    std::set<std::int64_t> rows;
    for (const auto& [row, bytes] : expected) rows.insert(row);
    for (const auto& [row, bytes] : decoded) rows.insert(row);
    for (const std::int64_t row : rows) {
        const auto want = expected.find(row);
        const auto got = decoded.find(row);
        const Bytes wanted = want == expected.end() ? Bytes{} : want->second;
        const Bytes received = got == decoded.end() ? Bytes{} : got->second;
        if (wanted != received) {
            return "row " + std::to_string(row) + ": expected [" + HexOf(wanted) + "] decoded [" + HexOf(received) + "]";
        }
    }
    return "";
}

struct JobShape {
    const ModeProfile* mode;
    int bandLines;
    std::uint64_t seed;
};

std::int16_t ResolutionFor(int bandLines) {
    switch (bandLines) {
        case 8: return 300;
        case 16: return 600;
        default: return 360;
    }
}

// The next row: mostly the next one, sometimes a skip inside the band, across
// a few bands, or across tens of thousands of bands.
std::int32_t NextRow(Random& random, std::int32_t row, int bandLines) {
    const int step = random.Below(100);
    std::int64_t next = row + 1;
    if (step >= 55 && step < 75) {
        next = row + 1 + random.Below(bandLines);
    } else if (step >= 75 && step < 97) {
        next = row + static_cast<std::int64_t>(bandLines) * (1 + random.Below(5)) + random.Below(bandLines);
    } else if (step >= 97) {
        next = row + static_cast<std::int64_t>(bandLines) * (30000 + random.Below(40000));
    }
    // Stay well inside the bands a page can reach.
    if (next / bandLines > 1'000'000) next = row + 1;
    return static_cast<std::int32_t>(next);
}

std::int32_t FirstRow(Random& random, int bandLines) {
    const int start = random.Below(100);
    if (start < 40) return 0;
    if (start < 70) return random.Below(bandLines);
    return bandLines * (1 + random.Below(6)) + random.Below(bandLines);  // beyond band 0
}

// Runs one job of random pages; returns the stream and the expected rows of
// every page.
void RunJob(const JobShape& shape, Bytes& stream, std::vector<PageRows>& pages) {
    Random random(shape.seed);
    const ModeProfile& mode = *shape.mode;
    const int lineWidth = random.Chance(15) ? 1 + random.Below(9) : 10 + random.Below(600);
    const SetupBlock setup = MakeSetup(mode.codes, ResolutionFor(shape.bandLines), static_cast<std::int16_t>(lineWidth));
    Job job;
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    const int pageCount = 1 + random.Below(3);
    for (int p = 0; p < pageCount; ++p) {
        ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
        ASSERT_EQ(job.context()->layoutCode, mode.layout) << "the mode codes select another layout";
        PageRows expected;
        const int rowCount = random.Below(25);
        std::int32_t row = FirstRow(random, shape.bandLines);
        for (int r = 0; r < rowCount; ++r) {
            // Half the rows give lines to a few planes only, so that bands
            // select every kind of plane list.
            const bool fewPlanes = random.Chance(50);
            std::vector<HostLine> lines;
            for (std::size_t i = 0; i < mode.bitsPerPixel.size(); ++i) {
                if (fewPlanes && !random.Chance(35)) {
                    lines.emplace_back();
                    continue;
                }
                lines.push_back(RandomLine(random, lineWidth, mode.bitsPerPixel[i], mode.threeLevel[i], IsSplit(mode.layout)));
            }
            // Worked out before the call: the module may rewrite the rows in place.
            AddExpectedRows(mode, row, lines, expected);
            RasterLine line{};
            line.row = row;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                HostLine& host = lines[i];
                line.planeLines[i] = {host.null ? nullptr : host.data.data(), host.right, host.left, host.trim, 0};
            }
            ASSERT_EQ(job.SendRow(line, stream), OUTPUT_OK) << "row " << row;
            if (random.Chance(10)) {  // a call that moves the call order without a row
                ASSERT_EQ(OutputProduce(job.handle()), OUTPUT_OK);
                ASSERT_EQ(job.Complete(), OUTPUT_OK);
            }
            row = NextRow(random, row, shape.bandLines);
        }
        ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
        pages.push_back(std::move(expected));
    }
}

void CheckPage(const decode::DecodedPage& page, const PageRows& expected, const JobShape& shape) {
    EXPECT_EQ(page.rowsPerBand, shape.bandLines);
    const LayoutLetters layout = LettersOf(shape.mode->layout);
    const std::map<std::int64_t, Bytes> kNone;
    const decode::PlaneRows kNoRows;
    for (std::size_t plane = 0; plane < layout.letters.size(); ++plane) {
        const auto want = expected.find(static_cast<int>(plane));
        const auto got = page.planes.find(layout.letters[plane]);
        EXPECT_EQ(FirstRowDifference(want == expected.end() ? kNone : want->second,
                                     got == page.planes.end() ? kNoRows : got->second),
                  "")
            << "output plane " << plane;
    }

    // Every band with ink goes out, in order, under the list its inked planes
    // call for; the list is sent only when it changes.
    std::map<std::int64_t, std::set<int>> inkedPlanes;
    for (const auto& [plane, rows] : expected) {
        for (const auto& [row, bytes] : rows) inkedPlanes[row / shape.bandLines].insert(plane);
    }
    std::vector<std::pair<std::int64_t, Bytes>> wantedBands;
    std::size_t wantedLists = 0;
    Bytes lastList;
    for (const auto& [band, planes] : inkedPlanes) {
        const Bytes list = ListFor(planes, layout);
        if (list != lastList) ++wantedLists;
        lastList = list;
        wantedBands.emplace_back(band, list);
    }
    std::vector<std::pair<std::int64_t, Bytes>> sentBands;
    for (const decode::BandRecord& band : page.bands) sentBands.emplace_back(band.band, band.letters);
    EXPECT_EQ(sentBands, wantedBands);
    EXPECT_EQ(page.planeLists.size(), wantedLists);
}

class PageRoundTrip : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(PageRoundTrip, DecodedPagesHoldEveryRowTheHostSent) {
    const ModeProfile& mode = kModes[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const int bandLines = std::get<1>(GetParam());
    constexpr int kJobs = 6;
    for (int j = 0; j < kJobs; ++j) {
        const JobShape shape{&mode, bandLines,
                             0x1234'5678ull * static_cast<std::uint64_t>(std::get<0>(GetParam()) + 1) +
                                 977ull * static_cast<std::uint64_t>(bandLines) + static_cast<std::uint64_t>(j)};
        SCOPED_TRACE("job " + std::to_string(j) + ", seed " + std::to_string(shape.seed));
        Bytes stream;
        std::vector<PageRows> pages;
        RunJob(shape, stream, pages);
        if (HasFatalFailure()) return;
        EXPECT_EQ(LiveBlocks(), 0) << "blocks left after OutputClose";

        const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
        ASSERT_TRUE(decoded.ok()) << decoded.fault->message << " at " << decoded.fault->offset;
        ASSERT_EQ(decoded.pages.size(), pages.size());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            CheckPage(decoded.pages[p], pages[p], shape);
        }
    }
}

std::string RoundTripName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(kModes[static_cast<std::size_t>(std::get<0>(info.param))].name) + "_" +
           std::to_string(std::get<1>(info.param)) + "RowsPerBand";
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, PageRoundTrip,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(kModes.size())),
                                            ::testing::Values(1, 8, 16)),
                         RoundTripName);

// The model itself against worked cases, so that a disagreement above points
// at the module and not at the model.
TEST(PlaneRowModel, AgreesWithWorkedLines) {
    HostLine ordinary{false, {0xFF, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}, 100, 10, 20};
    EXPECT_EQ(ExpectedOrdinaryRow(ordinary, 1), (Bytes{0, 0, 0, 0, 0x81}));
    HostLine edge{false, {0xFF, 0xC0}, 16, 2, 0};
    EXPECT_EQ(ExpectedOrdinaryRow(edge, 1), (Bytes{0xFF, 0xC0}));

    HostLine packed{false, {0x92, 0x40, 0x1A, 0xA9, 0x00}, 20, 0, 0};
    EXPECT_EQ(ExpectedThreeLevelRow(packed), (Bytes{0xC4, 0x01, 0xF2, 0x51}));
    HostLine withThree{false, {0x00, 0x03, 0x05, 0x54, 0x00}, 20, 0, 0};
    EXPECT_EQ(ExpectedThreeLevelRow(withThree), (Bytes{0x00, 0x00, 0x79}));
    HostLine single{false, {0x55}, 4, 0, 0};
    EXPECT_EQ(ExpectedThreeLevelRow(single), (Bytes{0x78}));

    HostLine cyan{false, {0x90, 0x12, 0x73}, 6, 0, 0};
    EXPECT_EQ(ExpectedSplitRows(7, 0, cyan), (std::array<Bytes, 2>{Bytes{0x90, 0x01, 0x43}, Bytes{0xB0, 0x11, 0x91}}));
    EXPECT_EQ(ExpectedSplitRows(10, 0, cyan), (std::array<Bytes, 2>{Bytes{0x00, 0x11, 0x01}, Bytes{0x00, 0x01, 0x02}}));
    EXPECT_EQ(ExpectedSplitRows(10, 4, cyan), (std::array<Bytes, 2>{Bytes{0x90, 0x11, 0x81}, Bytes{0x80, 0x01, 0x32}}));
    HostLine yellow{false, {0x70, 0x39, 0x51}, 6, 0, 0};
    EXPECT_EQ(ExpectedSplitRows(7, 2, yellow), (std::array<Bytes, 2>{Bytes{0xC8, 0xD0}, Bytes{0xC4, 0x40}}));
    HostLine black{false, {0x41, 0x50}, 3, 0, 0};
    EXPECT_EQ(ExpectedSplitRows(7, 3, black), (std::array<Bytes, 2>{Bytes{0x90}, Bytes{0x80}}));
    // Edge pixels outside the inked span are cleared before the split.
    HostLine magenta{false, {0x77, 0x35}, 4, 1, 1};
    EXPECT_EQ(ExpectedSplitRows(7, 1, magenta), (std::array<Bytes, 2>{Bytes{0x09, 0x10}, Bytes{0x04, 0x30}}));
}

}  // namespace
}  // namespace inkband::testing
