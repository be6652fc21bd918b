// Which modes a stream fits: the mode it was printed in always does, modes
// the stream tells apart are told apart, and modes that print the stream
// alike count as one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "inkband/print_modes.h"
#include "inkband/stream_inspection.h"
#include "print_images.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

decode::StreamDecodeResult PrintAndDecode(const std::string& preset, const std::vector<RgbImage>& pages,
                                          int resolution = 600) {
    PrintSettings settings;
    settings.codes = PresetCodes(preset);
    settings.resolution = resolution;
    std::vector<std::uint8_t> stream;
    PrintImages(settings, pages, [&stream](const std::uint8_t* data, std::size_t length) {
        stream.insert(stream.end(), data, data + length);
    });
    return decode::DecodeStream(stream);
}

// The candidates' presets: "draft | normal normal-kk | fine".
std::string CandidateNames(const StreamModes& modes) {
    std::string text;
    for (const ModeCandidate& candidate : modes.candidates) {
        std::string names;
        for (const ModePreset* preset : candidate.presets) names += (names.empty() ? "" : " ") + std::string(preset->name);
        text += (text.empty() ? "" : " | ") + names;
    }
    return text;
}

RgbImage Solid(int width, int height, std::uint8_t grey) {
    RgbImage image(width, height);
    std::fill(image.pixels.begin(), image.pixels.end(), grey);
    return image;
}

// The test page reaches every level of every plane. Depths the stream cannot
// tell apart stay candidates: a plane of 1-bit pixels reads as well as 4-bit
// ones, and three-level bytes as either, unless one is above 242. Planes the
// stream never inks do not count: a layout-4 stream prints alike in layout 8
// where its k is the darker of two blacks and H stays blank.
TEST(StreamModes, EveryPresetsStreamFitsItsOwnModeAndTheOnesItCannotTellApart) {
    const struct {
        const char* preset;
        const char* candidates;
    } cases[] = {
        {"mono", "mono draft normal fine normal-kk"},
        {"draft", "draft | fine"},
        {"normal", "draft | normal normal-kk | fine"},
        {"fine", "draft | fine"},
        {"normal-k", "normal-k | fine-k fine-h | normal-kk"},
        {"fine-k", "fine-k fine-h"},
        {"normal-kk", "normal-kk"},
        {"fine-h", "fine-h"},
        {"levels-10", "levels-10"},
        {"levels-5", "levels-5"},
    };
    ASSERT_EQ(std::size(cases), ModePresets().size());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.preset);
        const StreamModes modes = FindStreamModes(PrintAndDecode(test.preset, {MakeTestPage(61, 53, 1), MakeTestPage(23, 19, 2)}));
        EXPECT_EQ(CandidateNames(modes), test.candidates);
        std::size_t tried = modes.misfits.size();
        for (const ModeCandidate& candidate : modes.candidates) tried += candidate.presets.size();
        EXPECT_EQ(tried, ModePresets().size());
    }
}

// Why a mode does not fit, each kind once: planes it lacks, bytes no five
// three-level pixels make, code pairs no level gives, and a line that would
// be wider than a line can be (a 4-bit line of 9000 pixels read as 1-bit).
TEST(StreamModes, MisfitsSayWhy) {
    const struct {
        const char* printed;
        const char* tried;
        ModeMisfit::Kind kind;
        const char* reason;
        int width;
    } cases[] = {
        {"normal-kk", "normal", ModeMisfit::Kind::ForeignPlanes, "the stream sends planes k that layout 3 (planes C M Y K) does not have", 61},
        {"draft", "normal", ModeMisfit::Kind::PackedBytes, "bytes on three-level planes that no five pixels make", 61},
        {"levels-5", "levels-10", ModeMisfit::Kind::CodePairs, "pixels whose two codes no level of layout 7 gives", 61},
        {"fine", "draft", ModeMisfit::Kind::TooWide, "page 1 would reach pixel 36000 at these depths, past the widest line (32767 pixels)", 9000},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.printed) + " as " + test.tried);
        // Rows of full black and full cyan: the densest bytes.
        RgbImage page = MakeTestPage(test.width, 8, 3);
        for (int x = 0; x < test.width; ++x) {
            std::fill_n(page.Row(0) + x * 3, 3, std::uint8_t{0});
            page.Row(1)[x * 3] = 0;
            page.Row(1)[x * 3 + 1] = page.Row(1)[x * 3 + 2] = 255;
        }
        const std::optional<ModeMisfit> misfit =
            FindMisfit(PrintAndDecode(test.printed, {page}, test.width > 8000 ? 0 : 600), DescribeMode(PresetCodes(test.tried)));
        ASSERT_TRUE(misfit.has_value());
        EXPECT_EQ(misfit->kind, test.kind);
        EXPECT_NE(misfit->reason.find(test.reason), std::string::npos) << misfit->reason;
    }
}

// A page of black alone sends one plane: every mode that prints it as the
// same 1-bit black is one candidate, described by the one with fewest planes.
// A blank job fits every preset alike.
TEST(StreamModes, StreamsThatEveryFittingModePrintsAlikeHaveOneCandidate) {
    const StreamModes black = FindStreamModes(PrintAndDecode("normal", {Solid(40, 20, 0), Solid(9, 3, 128)}));
    ASSERT_EQ(black.candidates.size(), 1U) << CandidateNames(black);
    EXPECT_EQ(CandidateNames(black), "mono draft normal fine normal-kk");
    EXPECT_EQ(black.candidates[0].mode.codes, PresetCodes("mono"));
    EXPECT_EQ(DescribeCandidate(black.candidates[0]),
              "mono (layout 1, planes K, depths 1, nothing packed; draft, normal, fine and normal-kk print this stream alike)");

    const StreamModes blank = FindStreamModes(PrintAndDecode("levels-10", {Solid(40, 20, 255)}));
    ASSERT_EQ(blank.candidates.size(), 1U);
    EXPECT_EQ(blank.candidates[0].presets.size(), ModePresets().size());
    EXPECT_TRUE(blank.misfits.empty());
}

}  // namespace
}  // namespace inkband::host::testing
