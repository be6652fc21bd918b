// The host's pipeline against the decoder: what the printer would receive,
// decoded and mapped back to levels, equals the halftoned levels the host
// handed to the module, for every preset (so every layout and plane profile),
// band height and dither.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "inkband/plane_reconstruction.h"
#include "inkband/print_modes.h"
#include "print_images.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

// Keeps a copy of every plane row before the module may rewrite it.
class LevelRecorder : public PrintObserver {
public:
    // Has to be the mode's number of input planes, since OnPlaneRow uses the plane number as an
    // index into a page's images.
    explicit LevelRecorder(std::size_t planes) : planes_(planes) {}

    void OnPageStart(int /*page*/, int width, int height) override {
        pages.emplace_back(planes_, LevelImage(width, height));
    }
    void OnPlaneRow(int page, int row, int plane, const std::uint8_t* levels, int width) override {
        // Pages count from 1, planes and rows from 0, so page 2 is pages[1]; OnPageStart has to
        // have come first, once for each page in order.
        LevelImage& image = pages[static_cast<std::size_t>(page - 1)][static_cast<std::size_t>(plane)];
        // Rows lie end to end: on the 23-pixel page row 2 starts at value 46. The width has to be
        // the one OnPageStart gave.
        std::copy_n(levels, width, image.values.begin() + static_cast<std::ptrdiff_t>(row) * width);
    }

    std::vector<std::vector<LevelImage>> pages;

private:
    std::size_t planes_;
};

struct RoundTripCase {
    std::string preset;
    int resolution;
    DitherKind dither;
};

// GoogleTest finds this by its name in the parameter's namespace and prints cases with it; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const RoundTripCase& test, std::ostream* out) {
    *out << test.preset << " at resolution " << test.resolution
         << (test.dither == DitherKind::Ordered ? ", ordered" : ", diffusion");
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, and each name once:
// normal-kk at 300 becomes normal_kk_at_300_ordered.
std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info) {
    std::string name = info.param.preset + "_at_" + std::to_string(info.param.resolution) +
                       (info.param.dither == DitherKind::Ordered ? "_ordered" : "_diffusion");
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

std::vector<RoundTripCase> AllCases() {
    std::vector<RoundTripCase> cases;
    for (const ModePreset& preset : ModePresets()) {
        cases.push_back({preset.name, 600, DitherKind::Diffusion});
        cases.push_back({preset.name, 300, DitherKind::Ordered});
        cases.push_back({preset.name, 0, DitherKind::Diffusion});  // one row per band
    }
    return cases;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, DecodedLevelsEqualTheLevelsSent) {
    PrintSettings settings;
    // The preset names come from ModePresets by way of AllCases, so the lookup has an entry to
    // find.
    settings.codes = FindPreset(GetParam().preset)->codes;
    settings.resolution = GetParam().resolution;
    settings.dither = GetParam().dither;
    const ModeDescription mode = DescribeMode(settings.codes);
    // Odd sizes, and a narrower second page in the same job.
    const std::vector<RgbImage> pages = {MakeTestPage(61, 53, 1), MakeTestPage(23, 19, 2)};

    std::vector<std::uint8_t> stream;
    LevelRecorder recorder(mode.inputs.size());
    // The stream may arrive in pieces of any length, so they are joined before decoding; the
    // recorder sees the levels of the same run.
    PrintImages(settings, pages, [&stream](const std::uint8_t* data, std::size_t length) {
        stream.insert(stream.end(), data, data + length);
    }, &recorder);

    const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
    // These assertions stop the test, because the loop below indexes the decoded pages by the
    // pages sent.
    ASSERT_TRUE(decoded.ok()) << decoded.fault->message << " at byte " << decoded.fault->offset;
    ASSERT_EQ(decoded.pages.size(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        // Ink may end short of the page's edge but not beyond it, so the extent is only checked as
        // an upper bound, and the page is rebuilt at the size sent to be compared pixel by pixel.
        const InkExtent ink = PageInkExtent(decoded.pages[p], mode);
        EXPECT_LE(ink.width, pages[p].width);
        EXPECT_LE(ink.height, pages[p].height);
        const ReconstructedPage rebuilt = ReconstructPage(decoded.pages[p], mode, pages[p].width, pages[p].height);
        EXPECT_TRUE(rebuilt.foreignLetters.empty());
        EXPECT_EQ(rebuilt.invalidPackedBytes, 0U);
        EXPECT_EQ(rebuilt.unmatchedCodePairs, 0U);
        ASSERT_EQ(rebuilt.inputs.size(), mode.inputs.size());
        for (std::size_t plane = 0; plane < mode.inputs.size(); ++plane) {
            const LevelImage& sent = recorder.pages[p][plane];
            const LevelImage& received = rebuilt.inputs[plane];
            std::size_t differing = 0;
            int firstX = -1, firstY = -1;
            for (int y = 0; y < sent.height; ++y) {
                for (int x = 0; x < sent.width; ++x) {
                    // The && raises the count only on a mismatch, and testing for 0 before the
                    // increment keeps the first mismatch, in row order, for the message.
                    if (sent.At(x, y) != received.At(x, y) && differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
            EXPECT_EQ(differing, 0U) << "plane " << plane << " first differs at (" << firstX << ", " << firstY << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPreset, RoundTrip, ::testing::ValuesIn(AllCases()), CaseName);

// The levels the host sends stay inside what each plane may carry, and every
// level is reached, so the round trip above covers them all.
TEST(RoundTripCoverage, TestPageReachesEveryLevelOfEveryPlane) {
    for (const ModePreset& preset : ModePresets()) {
        SCOPED_TRACE(preset.name);
        PrintSettings settings;
        settings.codes = preset.codes;
        const ModeDescription mode = DescribeMode(settings.codes);
        LevelRecorder recorder(mode.inputs.size());
        // The stream is thrown away; only the levels the recorder saw matter.
        PrintImages(settings, {MakeTestPage(61, 53, 1)}, [](const std::uint8_t*, std::size_t) {}, &recorder);
        for (std::size_t plane = 0; plane < mode.inputs.size(); ++plane) {
            std::vector<bool> seen(256, false);
            for (const std::uint8_t level : recorder.pages[0][plane].values) seen[level] = true;
            for (int level = 0; level < 256; ++level) {
                // Checks both ways: on a plane of 2 levels, 0 and 1 have to occur and 2 to 255
                // must not.
                EXPECT_EQ(seen[static_cast<std::size_t>(level)], level < mode.inputs[plane].levels)
                    << "plane " << plane << " level " << level;
            }
        }
    }
}

}  // namespace
}  // namespace inkband::host::testing
