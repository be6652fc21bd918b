// The command line end to end: a tiny image printed and inspected, its
// preview read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rgb_image.h"
#include "inkband/host_error.h"
#include "run_inkband.h"
#include "test_images.h"

namespace inkband::cli::testing {
namespace {

using host::testing::EncodePpm;
using host::testing::ScratchDirectory;
using host::testing::WriteFile;

// Full colours print as solid ink at the top level, so the preview gives them
// back exactly. The right column and the bottom row carry ink, so the preview
// has the image's size.
const std::vector<std::uint8_t> kTinyPixels = {
    255, 255, 255, /**/ 0, 0, 0,   /**/ 0, 255, 255, /**/ 255, 0, 0,    // white, black, cyan, red
    255, 0, 255,   /**/ 255, 255, 0, /**/ 0, 255, 0, /**/ 0, 0, 255,    // magenta, yellow, green, blue
};

host::testing::RgbImage TinyImage() {
    host::testing::RgbImage image(4, 2);
    image.pixels = kTinyPixels;
    return image;
}

class ColourPreview : public ::testing::TestWithParam<const char*> {};

TEST_P(ColourPreview, ShowsTheImagesColoursAtItsSize) {
    ScratchDirectory directory;
    WriteFile(directory.File("tiny.ppm"), EncodePpm(TinyImage()));
    const std::string mode = GetParam();
    ASSERT_EQ(RunInkband({"print", directory.File("tiny.ppm"), "-o", directory.File("tiny.prn"), "--mode", mode, "-q"}), host::kExitOk);
    ASSERT_EQ(RunInkband({"inspect", directory.File("tiny.prn"), "--png", directory.File("preview.png"), "--mode", mode, "-q"}),
              host::kExitOk);

    const host::testing::RgbImage preview = host::testing::ReadPngImage(directory.File("preview.png"));
    EXPECT_EQ(preview.width, 4);
    EXPECT_EQ(preview.height, 2);
    EXPECT_EQ(preview.pixels, kTinyPixels);
}

INSTANTIATE_TEST_SUITE_P(ColourModes, ColourPreview,
                         ::testing::Values("draft", "normal", "fine", "normal-k", "fine-k", "normal-kk", "fine-h",
                                           "levels-10", "levels-5"),
                         [](const auto& paramInfo) {
                             std::string name = paramInfo.param;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

TEST(PlanePreview, ShowsOnePlaneInGrey) {
    ScratchDirectory directory;
    WriteFile(directory.File("tiny.ppm"), EncodePpm(TinyImage()));
    ASSERT_EQ(RunInkband({"print", directory.File("tiny.ppm"), "-o", directory.File("tiny.prn"), "-q"}), host::kExitOk);

    // Plane 3 of the default mode is K: only the black pixel; plane 0 is C:
    // black is under-colour removed, so cyan, green and blue. (The stream of
    // the default mode fits other modes too, so its preview needs the mode.)
    struct Case {
        const char* plane;
        std::vector<std::uint8_t> grey;
    };
    for (const Case& test : {Case{"3", {255, 0, 255, 255, 255, 255, 255, 255}},
                             Case{"0", {255, 255, 0, 255, 255, 255, 0, 0}}}) {
        SCOPED_TRACE(test.plane);
        ASSERT_EQ(RunInkband({"inspect", directory.File("tiny.prn"), "--png", directory.File("plane.png"), "--plane",
                       test.plane, "--width", "4", "--height", "2", "--mode", "normal", "-q"}),
                  host::kExitOk);
        const host::testing::RgbImage preview = host::testing::ReadPngImage(directory.File("plane.png"));
        ASSERT_EQ(preview.width, 4);
        ASSERT_EQ(preview.height, 2);
        std::vector<std::uint8_t> grey;
        for (std::size_t p = 0; p < preview.pixels.size(); p += 3) grey.push_back(preview.pixels[p]);
        EXPECT_EQ(grey, test.grey);
    }
}

TEST(PlanePreview, CanvasOptionsCropAndExtendThePage) {
    ScratchDirectory directory;
    WriteFile(directory.File("tiny.ppm"), EncodePpm(TinyImage()));
    ASSERT_EQ(RunInkband({"print", directory.File("tiny.ppm"), "-o", directory.File("tiny.prn"), "-q"}), host::kExitOk);
    ASSERT_EQ(RunInkband({"inspect", directory.File("tiny.prn"), "--png", directory.File("big.png"), "--width", "6", "--height",
                   "3", "--mode", "normal", "-q"}),
              host::kExitOk);
    const host::testing::RgbImage preview = host::testing::ReadPngImage(directory.File("big.png"));
    ASSERT_EQ(preview.width, 6);
    ASSERT_EQ(preview.height, 3);
    // The black pixel where it was; paper white beyond the image.
    EXPECT_EQ(preview.pixels[3], 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            if (x < 4 && y < 2) continue;
            const std::size_t at = static_cast<std::size_t>(y * 6 + x) * 3;
            EXPECT_EQ(preview.pixels[at] & preview.pixels[at + 1] & preview.pixels[at + 2], 255) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace inkband::cli::testing
